// File: item_scan.h
// The searches of the item reader over its read buffer: the plain lines of a
// stretch, where the common item ends, and where a run of ordinary item bytes
// stops. Each has a plain version that says what it finds and vector versions
// that find the same faster.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/vector_width.h"

namespace rt {

// The plain lines at the start of bytes[from, to): the CR of each, as an offset
// from bytes, in ends; how many there are. A plain line ends in CR LF, holds no
// comma and no other byte of 1Ah or below, does not start with a blank or a
// double quote, and has no blank right before its CR; so the line without its
// CR LF is its own item. The lines end at the first one that is not plain, or
// that does not end inside the stretch. Each line takes two bytes at least, so
// ends has room for (to - from) / 2 of them: as many as the stretch can hold.
inline size_t plain_line_ends(const char* bytes, size_t from, size_t to, uint32_t* ends);

// Its versions: one byte at a time, 64 bytes a step in tests of 16 (one byte at
// a time where the processor has no SSE2), and in tests of 32 (only where
// platform::has_avx2).
size_t plain_line_ends_bytewise(const char* bytes, size_t from, size_t to, uint32_t* ends);
size_t plain_line_ends_sse2(const char* bytes, size_t from, size_t to, uint32_t* ends);
#if BBS_AVX2_PATH
size_t plain_line_ends_avx2(const char* bytes, size_t from, size_t to, uint32_t* ends);
#endif

inline size_t plain_line_ends(const char* bytes, size_t from, size_t to, uint32_t* ends) {
#if BBS_AVX2_PATH
  if (platform::has_avx2) return plain_line_ends_avx2(bytes, from, to, ends);
#endif
  return plain_line_ends_sse2(bytes, from, to, ends);
}

// The first comma or byte of 1Ah and below in [p, end), or end: a search that
// finds every stop of an unquoted item (and some other control bytes, which
// send the item the byte rules' way), with two tests per byte instead of five.
// 32 bytes a test where the processor has AVX2, else 16.
inline const char* first_comma_or_low_byte(const char* p, const char* end);

// Its versions: one byte at a time, 16 bytes a test (one byte at a time where
// the processor has no SSE2), and 32 bytes a test (only where platform::has_avx2).
const char* first_comma_or_low_byte_bytewise(const char* p, const char* end);
[[gnu::noinline]] const char* first_comma_or_low_byte_sse2(const char* p, const char* end);
#if BBS_AVX2_PATH
[[gnu::noinline]] const char* first_comma_or_low_byte_avx2(const char* p, const char* end);
#endif

inline const char* first_comma_or_low_byte(const char* p, const char* end) {
#if BBS_AVX2_PATH
  if (platform::has_avx2) return first_comma_or_low_byte_avx2(p, end);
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
