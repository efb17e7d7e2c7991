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

// Whether the line that starts at `start`, whose bytes before `scan` are
// ordinary, ends plain inside [start, to): the first stop byte from scan (found
// by find, a form of first_comma_or_low_byte) is a CR with its LF before `to`
// and no blank right before it, unless the line is empty. Its offset then in cr.
template <typename Find>
[[gnu::always_inline]] inline bool plain_line_end(const char* bytes, size_t start, size_t scan,
                                                  size_t to, Find find, size_t& cr) {
  const char* stop = find(bytes + scan, bytes + to);
  if (bytes + to - stop < 2 || stop[0] != '\r' || stop[1] != '\n') return false;
  if (stop > bytes + start && stop[-1] == ' ') return false;
  cr = size_t(stop - bytes);
  return true;
}

// The bytes a line test looks at from a line's first byte: the 96 its stop
// bits cover, and the CR LF right behind them.
constexpr size_t kLineTestReach = 96 + 2;

// plain_line_ends, a line at a time. stops.first_at_line gives where the first
// stop byte lies among the 96 at a line's first byte (a blank or a double
// quote there stopping too), or 96, without a branch on the line's length:
// that is where the line's CR must be, and a CR LF there with no blank before
// it proves the line plain. A longer line is followed with find from its
// 97th byte. Any other line (the first of the scan, whose byte before is not
// a line end; one the test does not prove plain; the last ones, near `to`) is
// settled from its start. Inline into each vector form, so that stops is too.
template <typename Stops96, typename Find>
[[gnu::always_inline]] inline size_t plain_line_ends_by_lines(const char* bytes, size_t from,
                                                              size_t to, uint32_t* ends,
                                                              size_t room, const Stops96& stops,
                                                              Find find) {
  uint32_t* out = ends;
  uint32_t* const full = ends + room;
  // The last start of a line the test can look at; 0 when there is none (each
  // line tested starts behind the first one's CR LF).
  const size_t last_tested = to >= kLineTestReach ? to - kLineTestReach : 0;
  size_t start = from;  // the first byte of the next line
  size_t cr;
  while (out != full && start < to && starts_plain(bytes[start]) &&
         plain_line_end(bytes, start, start, to, find, cr)) {
    *out++ = uint32_t(cr);
    start = cr + 2;
    if (out == full) break;
    // The byte before each line here is the LF of the one before it.
    while (start <= last_tested) {
      cr = start + stops.first_at_line(bytes + start);
      uint16_t line_end;
      std::memcpy(&line_end, bytes + cr, 2);
      if (line_end != ('\r' | '\n' << 8) || bytes[cr - 1] == ' ') {
        // The bytes before cr are ordinary: a stop there that is no plain end
        // is found again at once, and a longer line is followed from it. A stop
        // at the start may be one of the others that the first byte's test
        // takes: the line is settled from its start.
        if (cr == start || !plain_line_end(bytes, start, cr, to, find, cr)) break;
      }
      *out++ = uint32_t(cr);
      start = cr + 2;
      if (out == full) return room;
    }
  }
  return size_t(out - ends);
}

// Where the first stop lies among 96 bytes, from the bits of their ordinary
// bytes: those of the first 64 plus one, and those of the last 32; 96 when
// there is none. The lowest bit of the sum is the first stop's when the sum is
// not 0 (every one of the 64 ordinary), and the last 32's place is added only
// when it is: a select by a mask, not a branch on the line's length.
inline size_t first_of_96(uint64_t front_plus_one, uint32_t back) {
  const uint64_t front_all = uint64_t{0} - uint64_t{front_plus_one == 0};
  return size_t(std::countr_zero(front_plus_one)) +
         (size_t(std::countr_zero(uint32_t(back + 1))) & size_t(front_all));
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
  // lift for the 16 bytes at a line's first byte: that byte also stops at a
  // blank and a double quote (and at the bytes between 1Ah and them).
  const __m128i line_lift = _mm_sub_epi8(lift, _mm_cvtsi32_si128('"' - kCtrlZ));

  // A bit for each ordinary byte of the 16 at q, by the lift given.
  unsigned ordinary(const char* q, __m128i by) const {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_andnot_si128(_mm_cmpeq_epi8(v, comma), _mm_adds_epu8(v, by))));
  }
  unsigned ordinary(const char* q) const { return ordinary(q, lift); }
  // A bit for each stop byte of the 16 at q.
  unsigned operator()(const char* q) const { return ~ordinary(q) & 0xFFFFu; }
};

// The same, 64 bytes a step.
struct CommaOrLow64Sse2 : CommaOrLow16 {
  uint64_t operator()(const char* q) const {
    return ~(ordinary(q) | ordinary(q + 16) << 16 | uint64_t{ordinary(q + 32)} << 32 |
             uint64_t{ordinary(q + 48)} << 48);
  }
  // Where the first stop byte lies among the 96 at a line's first byte q,
  // which also stops at a blank or a double quote; 96 when there is none.
  size_t first_at_line(const char* q) const {
    const uint64_t front = ordinary(q, line_lift) | ordinary(q + 16) << 16 |
                           uint64_t{ordinary(q + 32)} << 32 | uint64_t{ordinary(q + 48)} << 48;
    return first_of_96(front + 1, ordinary(q + 64) | ordinary(q + 80) << 16);
  }
};

}  // namespace
#endif

size_t plain_line_ends_sse2(const char* bytes, size_t from, size_t to, uint32_t* ends,
                            size_t room) {
#if defined(__SSE2__)
  return plain_line_ends_by_lines(bytes, from, to, ends, room, CommaOrLow64Sse2{},
                                  first_comma_or_low_byte_sse2);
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
  __m256i line_lift;  // as CommaOrLow16's

  BBS_AVX2 CommaOrLow32()
      : lift(_mm256_set1_epi8(0x7F - kCtrlZ)),
        comma(_mm256_set1_epi8(',')),
        line_lift(_mm256_sub_epi8(lift, _mm256_set_epi64x(0, 0, 0, '"' - kCtrlZ))) {}
  // A bit for each ordinary byte of the 32 at q, by the lift given.
  BBS_AVX2 uint32_t ordinary(const char* q, __m256i by) const {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
    return static_cast<uint32_t>(_mm256_movemask_epi8(
        _mm256_andnot_si256(_mm256_cmpeq_epi8(v, comma), _mm256_adds_epu8(v, by))));
  }
  BBS_AVX2 uint32_t ordinary(const char* q) const { return ordinary(q, lift); }
  // A bit for each stop byte of the 32 at q.
  BBS_AVX2 uint32_t operator()(const char* q) const { return ~ordinary(q); }
};

// The same, 64 bytes a step.
struct CommaOrLow64Avx2 : CommaOrLow32 {
  BBS_AVX2 uint64_t operator()(const char* q) const {
    return ~(ordinary(q) | uint64_t{ordinary(q + 32)} << 32);
  }
  // As CommaOrLow64Sse2's. The halves' bits of each 64 are added rather than
  // joined: one step with the one.
  BBS_AVX2 size_t first_at_line(const char* q) const {
    const uint64_t front = (uint64_t{ordinary(q + 32)} << 32) + ordinary(q, line_lift) + 1;
    return first_of_96(front, ordinary(q + 64));
  }
};

}  // namespace

BBS_AVX2 size_t plain_line_ends_avx2(const char* bytes, size_t from, size_t to, uint32_t* ends,
                                     size_t room) {
  return plain_line_ends_by_lines(bytes, from, to, ends, room, CommaOrLow64Avx2{},
                                  first_comma_or_low_byte_avx2);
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
