// File: simd.h
// Wider vector code where the processor has it: the scans that run over every
// byte of a log (the item reader, text_find) take 32 bytes a step on processors
// with AVX2 and 16 elsewhere. The choice is made once, when the program starts.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define BBS_HAVE_AVX2_PATH 1
// For a function that uses AVX2 itself; it is only called when has_avx2 says so.
#define BBS_AVX2 __attribute__((target("avx2,bmi,bmi2")))
#else
#define BBS_HAVE_AVX2_PATH 0
#endif

namespace rt::simd {

// Whether the AVX2 code runs (its bit scans use BMI as well, its shifts by a
// count BMI2's, which take the count in any register). Tests turn it off to
// run the 16-byte code too.
#if BBS_HAVE_AVX2_PATH
inline bool has_avx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("bmi") != 0 &&
         __builtin_cpu_supports("bmi2") != 0;
}();
#else
inline constexpr bool has_avx2 = false;
#endif

}  // namespace rt::simd
