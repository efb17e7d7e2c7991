// File: vector_width.h
// Whether the scans take 32 bytes a step: where the processor has AVX2 (with
// BMI1 for their bit scans and BMI2 for their shifts by a count), the
// runtime's scans over a log and the displays' over a row take their 32-byte
// forms, elsewhere their 16-byte ones. One answer for both, decided once, when
// the program starts.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define BBS_AVX2_PATH 1
// For a function that uses AVX2 itself; it is only called when has_avx2 says so.
#define BBS_AVX2 __attribute__((target("avx2,bmi,bmi2")))
#else
#define BBS_AVX2_PATH 0
#endif

namespace platform {

// Whether the 32-byte forms run. Tests turn it off to run the 16-byte forms too.
#if BBS_AVX2_PATH
inline bool has_avx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("bmi") != 0 &&
         __builtin_cpu_supports("bmi2") != 0;
}();
#else
inline constexpr bool has_avx2 = false;
#endif

}  // namespace platform
