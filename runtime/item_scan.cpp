// File: item_scan.cpp
// The item reader's searches: each in a plain form, which says what it finds,
// and in the vector forms that the reader runs.
#include "runtime/item_scan.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rt {

namespace {

constexpr uint8_t kCtrlZ = 0x1A;

bool is_comma_or_low(char c) {
  return c == ',' || static_cast<uint8_t>(c) <= kCtrlZ;
}

// Whether c is one of Stops.
template <char... Stops>
bool is_stop(char c) {
  return ((c == Stops) || ...);
}

// The first of Stops in [p, end), or end: 16 bytes a test, then one at a time.
template <char... Stops>
const char* first_stop(const char* p, const char* end) {
#if defined(__SSE2__)
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i hit = _mm_setzero_si128();
    ((hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8(Stops)))), ...);
    const int mask = _mm_movemask_epi8(hit);
    if (mask != 0) return p + std::countr_zero(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  while (p < end && !is_stop<Stops...>(*p)) ++p;
  return p;
}

template <char... Stops>
const char* first_stop_bytewise(const char* p, const char* end) {
  while (p < end && !is_stop<Stops...>(*p)) ++p;
  return p;
}

// Whether a plain line may start with c: no blank, no double quote.
bool starts_plain(char c) {
  return c != ' ' && c != '"';
}

// A bit for each of the n bytes at p (n below 64) that is a comma or of 1Ah and
// below. Out of line: the last step of a buffer, which the vector steps do not
// reach.
[[gnu::noinline]] uint64_t comma_or_low_bits(const char* p, size_t n) {
  uint64_t bits = 0;
  for (size_t i = 0; i < n; ++i) bits |= uint64_t{is_comma_or_low(p[i])} << i;
  return bits;
}

// plain_line_ends over the stop bits that bits64 gives for 64 bytes at a time
// (the last, shorter step one byte at a time): every stop bit must be the CR of
// the line that runs from `start`, with its LF behind it; the LF's bit goes
// with it (in the next step when the CR ends this one). The last byte is not
// looked at: a CR there has no LF to prove. Inline into each vector form, so
// that bits64 is too.
template <typename Bits64>
[[gnu::always_inline]] inline size_t plain_line_ends_by_bits(const char* bytes, size_t from,
                                                             size_t to, uint32_t* ends, size_t room,
                                                             const Bits64& bits64) {
  if (room == 0 || to - from < 2 || !starts_plain(bytes[from])) return 0;
  const size_t last = to - 1;
  size_t count = 0;
  size_t start = from;  // the first byte of the next line
  // The lines whose CRs are among the stop bits of the step at `step`; false
  // when a line that is not plain, or the room, ends the scan.
  auto take_lines = [&](size_t step, uint64_t stops) {
    // The LF of a CR that ended the step before: one step in many, so a branch
    // rather than a step of arithmetic for every step.
    if (__builtin_expect(start > step, 0)) stops &= stops - 1;
    for (; stops != 0; stops &= stops - 1, stops &= stops - 1) {  // the CR, then its LF
      const size_t cr = step + size_t(std::countr_zero(stops));
      uint16_t line_end;
      std::memcpy(&line_end, bytes + cr, 2);
      if (line_end != ('\r' | '\n' << 8) || (cr > start && bytes[cr - 1] == ' ')) return false;
      ends[count++] = uint32_t(cr);
      start = cr + 2;
      if (count == room || start == to || !starts_plain(bytes[start])) return false;
    }
    return true;
  };
  size_t step = from;
  for (; step + 64 <= last; step += 64) {
    if (!take_lines(step, bits64(bytes + step))) return count;
  }
  if (step < last) take_lines(step, comma_or_low_bits(bytes + step, last - step));
  return count;
}

}  // namespace

size_t plain_line_ends_bytewise(const char* bytes, size_t from, size_t to, uint32_t* ends,
                                size_t room) {
  size_t count = 0;
  size_t start = from;
  while (count < room && start < to && starts_plain(bytes[start])) {
    size_t cr = start;
    while (cr < to && !is_comma_or_low(bytes[cr])) ++cr;
    if (cr + 1 >= to || bytes[cr] != '\r' || bytes[cr + 1] != '\n') break;
    if (cr > start && bytes[cr - 1] == ' ') break;
    ends[count++] = uint32_t(cr);
    start = cr + 2;
  }
  return count;
}

const char* first_comma_or_low_byte_bytewise(const char* p, const char* end) {
  while (p < end && !is_comma_or_low(*p)) ++p;
  return p;
}

#if defined(__SSE2__)
namespace {

// The commas and the bytes of 1Ah and below, sixteen bytes a test: a byte of
// 1Bh or more keeps its top bit when 65h is added with saturation, and the
// bytes that have it and are no comma are ordinary. Its constants are made
// once, before a scan's loop.
struct CommaOrLow16 {
  const __m128i lift = _mm_set1_epi8(0x7F - kCtrlZ);
  const __m128i comma = _mm_set1_epi8(',');

  // A bit for each ordinary byte of the 16 at q.
  unsigned ordinary(const char* q) const {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_andnot_si128(_mm_cmpeq_epi8(v, comma), _mm_adds_epu8(v, lift))));
  }
  // A bit for each stop byte of the 16 at q.
  unsigned operator()(const char* q) const { return ~ordinary(q) & 0xFFFFu; }
};

// The same, 64 bytes a step.
struct CommaOrLow64Sse2 : CommaOrLow16 {
  uint64_t operator()(const char* q) const {
    return ~(ordinary(q) | ordinary(q + 16) << 16 | uint64_t{ordinary(q + 32)} << 32 |
             uint64_t{ordinary(q + 48)} << 48);
  }
};

}  // namespace
#endif

size_t plain_line_ends_sse2(const char* bytes, size_t from, size_t to, uint32_t* ends,
                            size_t room) {
#if defined(__SSE2__)
  return plain_line_ends_by_bits(bytes, from, to, ends, room, CommaOrLow64Sse2{});
#else
  return plain_line_ends_bytewise(bytes, from, to, ends, room);
#endif
}

const char* first_comma_or_low_byte_sse2(const char* p, const char* end) {
#if defined(__SSE2__)
  // Sixty-four bytes a step: a log line's item end is found in the first, with
  // no branch that depends on the line's length.
  const CommaOrLow64Sse2 stops;
  while (end - p >= 64) {
    const uint64_t mask = stops(p);
    if (mask != 0) return p + std::countr_zero(mask);
    p += 64;
  }
  while (end - p >= 16) {
    const unsigned mask = stops.CommaOrLow16::operator()(p);
    if (mask != 0) return p + std::countr_zero(mask);
    p += 16;
  }
#endif
  while (p < end && !is_comma_or_low(*p)) ++p;
  return p;
}

#if BBS_HAVE_AVX2_PATH
namespace {

// CommaOrLow16's test, 32 bytes at a time.
struct CommaOrLow32 {
  __m256i lift;
  __m256i comma;

  BBS_AVX2 CommaOrLow32() : lift(_mm256_set1_epi8(0x7F - kCtrlZ)), comma(_mm256_set1_epi8(',')) {}
  // A bit for each ordinary byte of the 32 at q.
  BBS_AVX2 uint32_t ordinary(const char* q) const {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
    return static_cast<uint32_t>(_mm256_movemask_epi8(
        _mm256_andnot_si256(_mm256_cmpeq_epi8(v, comma), _mm256_adds_epu8(v, lift))));
  }
  // A bit for each stop byte of the 32 at q.
  BBS_AVX2 uint32_t operator()(const char* q) const { return ~ordinary(q); }
};

// The same, 64 bytes a step.
struct CommaOrLow64Avx2 : CommaOrLow32 {
  BBS_AVX2 uint64_t operator()(const char* q) const {
    return ~(ordinary(q) | uint64_t{ordinary(q + 32)} << 32);
  }
};

}  // namespace

BBS_AVX2 size_t plain_line_ends_avx2(const char* bytes, size_t from, size_t to, uint32_t* ends,
                                     size_t room) {
  return plain_line_ends_by_bits(bytes, from, to, ends, room, CommaOrLow64Avx2{});
}

BBS_AVX2 const char* first_comma_or_low_byte_avx2(const char* p, const char* end) {
  const CommaOrLow64Avx2 stops;
  while (end - p >= 64) {
    const uint64_t mask = stops(p);
    if (mask != 0) return p + std::countr_zero(mask);
    p += 64;
  }
  if (end - p >= 32) {
    if (const uint32_t mask = stops.CommaOrLow32::operator()(p)) return p + std::countr_zero(mask);
    p += 32;
  }
  return first_comma_or_low_byte_sse2(p, end);
}
#endif

// Ctrl-Z stops every run: the byte reader decides whether it ends the file.
const char* first_unquoted_stop(const char* p, const char* end) {
  return first_stop<',', '\r', '\n', '\0', kCtrlZ>(p, end);
}

const char* first_quoted_stop(const char* p, const char* end) {
  return first_stop<'"', '\0', kCtrlZ>(p, end);
}

const char* first_unquoted_stop_bytewise(const char* p, const char* end) {
  return first_stop_bytewise<',', '\r', '\n', '\0', kCtrlZ>(p, end);
}

const char* first_quoted_stop_bytewise(const char* p, const char* end) {
  return first_stop_bytewise<'"', '\0', kCtrlZ>(p, end);
}

}  // namespace rt
