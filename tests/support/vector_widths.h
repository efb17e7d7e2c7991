// File: vector_widths.h
// Runs a check once for each vector width the scans can use on this machine:
// the 16-byte code always, the 32-byte code where the processor has AVX2.
#pragma once

#include <gtest/gtest.h>

#include "runtime/simd.h"

namespace testing_support {

template <typename Check>
void for_each_vector_width(Check check) {
#if BBS_HAVE_AVX2_PATH
  struct Restore {
    bool machine_has_avx2 = rt::simd::has_avx2;
    ~Restore() { rt::simd::has_avx2 = machine_has_avx2; }
  } restore;
  for (bool wide : {false, true}) {
    if (wide && !restore.machine_has_avx2) continue;
    rt::simd::has_avx2 = wide;
    SCOPED_TRACE(wide ? "32-byte scans" : "16-byte scans");
    check();
  }
#else
  check();
#endif
}

}  // namespace testing_support
