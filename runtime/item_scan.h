// File: item_scan.h
// The searches of the item reader over its read buffer: where the common item
// ends, and where a run of ordinary item bytes stops. Each has a plain version
// that says what it finds and vector versions that find the same faster.
#pragma once

#include "runtime/simd.h"

namespace rt {

// The first comma or byte of 1Ah and below in [p, end), or end: a search that
// finds every stop of an unquoted item (and some other control bytes, which
// send the item the byte rules' way), with two tests per byte instead of five.
// 32 bytes a test where the processor has AVX2, else 16.
inline const char* first_comma_or_low_byte(const char* p, const char* end);

// Its versions: one byte at a time, 16 bytes a test (one byte at a time where
// the processor has no SSE2), and 32 bytes a test (only where simd::has_avx2).
const char* first_comma_or_low_byte_bytewise(const char* p, const char* end);
[[gnu::noinline]] const char* first_comma_or_low_byte_sse2(const char* p, const char* end);
#if BBS_HAVE_AVX2_PATH
[[gnu::noinline]] const char* first_comma_or_low_byte_avx2(const char* p, const char* end);
#endif

inline const char* first_comma_or_low_byte(const char* p, const char* end) {
#if BBS_HAVE_AVX2_PATH
  if (simd::has_avx2) return first_comma_or_low_byte_avx2(p, end);
#endif
  return first_comma_or_low_byte_sse2(p, end);
}

// The first byte in [p, end) that stops a run of an unquoted item (a comma,
// CR, LF, NUL or Ctrl-Z), or end.
const char* first_unquoted_stop(const char* p, const char* end);
// The first byte in [p, end) that stops a run of a quoted item (a double
// quote, NUL or Ctrl-Z), or end.
const char* first_quoted_stop(const char* p, const char* end);
// The same two searches one byte at a time.
const char* first_unquoted_stop_bytewise(const char* p, const char* end);
const char* first_quoted_stop_bytewise(const char* p, const char* end);

}  // namespace rt
