// File: item_scan.cpp
// The item reader's searches: each in a plain form, which says what it finds,
// and in the vector forms that the reader runs.
#include "runtime/item_scan.h"

#include <bit>
#include <cstdint>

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

// The CR that ends the line at `line` plain before `end`, or null: the first
// stop byte (found by find, a form of first_comma_or_low_byte) is a CR with its
// LF before `end` and no blank right before it, unless the line is empty.
template <typename Find>
[[gnu::always_inline]] inline const char* plain_line_end(const char* line, const char* end,
                                                         Find find) {
  const char* stop = find(line, end);
  if (end - stop < 2 || stop[0] != '\r' || stop[1] != '\n') return nullptr;
  if (stop > line && stop[-1] == ' ') return nullptr;
  return stop;
}

// What the block scan marks in 64 bytes, a bit for each.
struct LineMarks {
  // No comma and above 1Ah; right behind an LF, where it may start a line,
  // above 22h (no blank, no double quote, and none of the few bytes between,
  // which the line's own test settles).
  uint64_t ordinary;
  uint64_t line_ends;  // a CR with an LF right behind it and no blank right before it
};

// plain_line_ends, a block of 64 bytes at a time from the lines' marks: no
// step waits for where the line before ended, and no branch depends on a
// line's length. Before the first byte of a block that breaks the run (one
// neither ordinary nor a marked line end's CR or LF), every marked line end
// closes a plain line. marks(q) gives the marks of the 64 bytes at q, reading
// q[-1] to q[64]. The line at a break, the first line (whose byte before may be
// anything) and the last ones (whose block would reach beyond `to`) are each
// settled with find, and the blocks go on behind them. The room for the ends
// is never counted: each line takes two bytes at least. Inline into each
// vector form, so that marks is too.
template <typename Marks, typename Find>
[[gnu::always_inline]] inline size_t plain_line_ends_by_blocks(const char* bytes, size_t from,
                                                               size_t to, uint32_t* ends,
                                                               const Marks& marks, Find find) {
  uint32_t* out = ends;
  const char* const end = bytes + to;
  // Where the blocks end: a block starts before it, so that the byte behind
  // the block is before `end`.
  const char* const blocks_end = to > 64 ? end - 64 : bytes;
  const char* line = bytes + from;  // the first byte of the next line
  const char* cr;
  while (line < end && starts_plain(*line) && (cr = plain_line_end(line, end, find)) != nullptr) {
    *out++ = uint32_t(cr - bytes);
    // The blocks behind it, whose byte before is an LF. A line end in a
    // block's last byte marks the next block's first byte as its LF.
    uint64_t end_before = 0;
    for (const char* q = cr + 2; q < blocks_end; q += 64) {
      const LineMarks m = marks(q);
      const uint64_t fine = m.ordinary | m.line_ends | m.line_ends << 1 | end_before;
      end_before = m.line_ends >> 63;
      // The first break's bit (none when every byte is fine), and the line
      // ends before it: the first written at once, and counted only where
      // there is one (a block ends 64 bytes short of the stretch's end, so
      // the slot is within the room either way), any others one by one.
      const uint64_t first_break = ~fine & (fine + 1);
      uint64_t found = m.line_ends & (first_break - 1);
      *out = uint32_t(q + std::countr_zero(found) - bytes);
      out += size_t(found != 0);
      for (found &= found - 1; found != 0; found &= found - 1) {
        *out++ = uint32_t(q + std::countr_zero(found) - bytes);
      }
      if (first_break != 0) break;
    }
    line = bytes + out[-1] + 2;
  }
  return size_t(out - ends);
}

}  // namespace

size_t plain_line_ends_bytewise(const char* bytes, size_t from, size_t to, uint32_t* ends) {
  size_t count = 0;
  size_t start = from;
  while (start < to && starts_plain(bytes[start])) {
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

// The block scan's marks, 16 bytes a test.
struct LineMarks64Sse2 : CommaOrLow16 {
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i blank = _mm_set1_epi8(' ');
  // What lift loses behind an LF, where a byte up to 22h stops.
  const __m128i line_start_drop = _mm_set1_epi8('"' - kCtrlZ);

  // LineMarks' bits of the 16 at q, each in the low 16 bits of its field.
  LineMarks marks16(const char* q) const {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q - 1));
    const __m128i behind = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 1));
    const __m128i by =
        _mm_sub_epi8(lift, _mm_and_si128(_mm_cmpeq_epi8(before, lf), line_start_drop));
    const __m128i ordinary = _mm_andnot_si128(_mm_cmpeq_epi8(v, comma), _mm_adds_epu8(v, by));
    const __m128i crlf = _mm_and_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(behind, lf));
    return {unsigned(_mm_movemask_epi8(ordinary)),
            unsigned(_mm_movemask_epi8(_mm_andnot_si128(_mm_cmpeq_epi8(before, blank), crlf)))};
  }
  LineMarks operator()(const char* q) const {
    LineMarks m{};
    for (int i = 0; i < 4; ++i) {
      const LineMarks part = marks16(q + 16 * i);
      m.ordinary |= part.ordinary << 16 * i;
      m.line_ends |= part.line_ends << 16 * i;
    }
    return m;
  }
};

}  // namespace
#endif

size_t plain_line_ends_sse2(const char* bytes, size_t from, size_t to, uint32_t* ends) {
#if defined(__SSE2__)
  return plain_line_ends_by_blocks(bytes, from, to, ends, LineMarks64Sse2{},
                                   first_comma_or_low_byte_sse2);
#else
  return plain_line_ends_bytewise(bytes, from, to, ends);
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

#if BBS_AVX2_PATH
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

// LineMarks64Sse2's marks, 32 bytes a test. Its constants are made where
// they are used, which the scan's loop makes once: an object holding them
// would have the scan align its stack and give up a register for it.
struct LineMarks64Avx2 {
  // LineMarks' bits of the 32 at q, each in the low 32 bits of its field.
  BBS_AVX2 static LineMarks marks32(const char* q) {
    const __m256i lift = _mm256_set1_epi8(0x7F - kCtrlZ);  // as CommaOrLow16's
    // lift less LineMarks64Sse2's line_start_drop, for the bytes behind an LF.
    const __m256i line_start_lift = _mm256_set1_epi8(0x7F - '"');
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
    const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q - 1));
    const __m256i behind = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 1));
    const __m256i by = _mm256_blendv_epi8(lift, line_start_lift, _mm256_cmpeq_epi8(before, lf));
    const __m256i ordinary =
        _mm256_andnot_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(',')), _mm256_adds_epu8(v, by));
    const __m256i crlf = _mm256_and_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r')),
                                          _mm256_cmpeq_epi8(behind, lf));
    const __m256i after_blank = _mm256_cmpeq_epi8(before, _mm256_set1_epi8(' '));
    return {uint32_t(_mm256_movemask_epi8(ordinary)),
            uint32_t(_mm256_movemask_epi8(_mm256_andnot_si256(after_blank, crlf)))};
  }
  BBS_AVX2 LineMarks operator()(const char* q) const {
    const LineMarks low = marks32(q);
    const LineMarks high = marks32(q + 32);
    return {low.ordinary | high.ordinary << 32, low.line_ends | high.line_ends << 32};
  }
};

}  // namespace

BBS_AVX2 size_t plain_line_ends_avx2(const char* bytes, size_t from, size_t to, uint32_t* ends) {
  return plain_line_ends_by_blocks(bytes, from, to, ends, LineMarks64Avx2{},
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
