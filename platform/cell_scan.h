// File: cell_scan.h
// The scans the displays run over a row's characters: the leading run that
// shows as itself copied out, where a row's text ends, and whether a
// run is all ASCII. Each has a plain form, a byte a step, and faster forms
// that take a 64-bit word or a vector a step; the displays call the scan by
// its plain name, which takes the fastest form the machine runs. And the copy
// of a run of cells that the grid and the transcript share.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/vector_width.h"

namespace platform::scan {

// The cells of a screen row: the most a run of cells holds.
constexpr int kRowCells = 80;

// Copies the leading run of bytes[0, n) that show as themselves (20h up to
// 7Eh, ASCII) to out; returns how long it is. The bytes of out after the run
// and below n may be written over.
int copy_ascii(const uint8_t* bytes, int n, char* out);

// The length of a screen row's text: its kRowCells cells without the blanks
// they end in (20h and 00h, the bytes that show as a blank cell), where the
// cells from reach on are known to be blanks. The vector form reads whole
// blocks of 16 of the row, from the one that holds cell reach - 1 down,
// without the bounds a run of any length needs.
int row_text_length(const uint8_t* row, int reach);

// The cells of a row's front, its first four blocks: GLEANLOG's records and
// most other lines reach no further.
constexpr int kRowFront = 64;

// A row whose cells from kRowFront on are blanks: its first kRowFront cells
// copied to out whole, blanks and all, and the length of its text as
// row_text_length finds it. The vector form tests all four blocks and takes
// the last cell that is not blank from their marks, without a branch on where
// the text ends (a branch that each row leaving the screen would take its own
// way).
int copy_row_front(const uint8_t* row, char* out);

// copy_row_front of a row whose cells from reach on are blanks, reach at most
// kRowFront, for a row whose text ends at or near its reach (a progress line
// cleared, whose last cells written are its counter and the counter's blank):
// the vector form tests the one block that ends at reach (or the first), and
// only a row that holds nothing but blanks there has its end looked for below
// that block.
int copy_row_front_by_reach(const uint8_t* row, int reach, char* out);

// The text of a row as row_text_length finds it: its length goes to end, and
// its leading ASCII run is copied to out as copy_ascii copies it (the return
// value: end for nearly every row). Both scans in one call.
int copy_row_text(const uint8_t* row, int reach, char* out, int& end);

// Copies the n bytes of a run of cells (at most a row) in blocks of 16 that
// overlap at the run's end, by the run's size rather than in a loop: the
// writes that use it stay leaves, without a call for their copy. A run
// shorter than a block is two halves of 8 or 4 bytes that overlap, one
// shorter still its first, middle and last byte. Only to[0, n) is written.
[[gnu::always_inline]] inline void copy_cells(void* to_bytes, const void* from_bytes, int n) {
  constexpr int kBlock = 16;
  static_assert(kRowCells <= 5 * kBlock);
  auto* to = static_cast<uint8_t*>(to_bytes);
  const auto* from = static_cast<const uint8_t*>(from_bytes);
  const auto block = [to, from](int at) { std::memcpy(to + at, from + at, kBlock); };
  if (n >= kBlock) {
    block(0);
    if (n > 2 * kBlock) block(kBlock);
    if (n > 3 * kBlock) block(2 * kBlock);
    if (n > 4 * kBlock) block(3 * kBlock);
    block(n - kBlock);
  } else if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

#if BBS_AVX2_PATH
// copy_cells in blocks of 32 that overlap at the run's end, for processors
// with AVX2: a run of 32 to 64 cells (a record's line) in two, a longer one
// in three, a shorter one as copy_cells copies it. For the writers compiled
// for AVX2. Only to[0, n) is written.
BBS_AVX2 inline void copy_cells_avx2(void* to_bytes, const void* from_bytes, int n) {
  constexpr int kBlock = 32;
  static_assert(kRowCells <= 3 * kBlock);
  if (n < kBlock) {
    copy_cells(to_bytes, from_bytes, n);
    return;
  }
  auto* to = static_cast<uint8_t*>(to_bytes);
  const auto* from = static_cast<const uint8_t*>(from_bytes);
  using Block = __m256i;
  _mm256_storeu_si256(reinterpret_cast<Block*>(to),
                      _mm256_loadu_si256(reinterpret_cast<const Block*>(from)));
  if (n > 2 * kBlock) {
    _mm256_storeu_si256(reinterpret_cast<Block*>(to + kBlock),
                        _mm256_loadu_si256(reinterpret_cast<const Block*>(from + kBlock)));
  }
  _mm256_storeu_si256(reinterpret_cast<Block*>(to + n - kBlock),
                      _mm256_loadu_si256(reinterpret_cast<const Block*>(from + n - kBlock)));
}
#endif

// The forms the scans above choose from, for the test that holds them against
// each other.
int copy_ascii_bytewise(const uint8_t* bytes, int n, char* out);
int copy_ascii_words(const uint8_t* bytes, int n, char* out);
bool all_ascii_bytewise(const uint8_t* bytes, int n);
int row_text_length_bytewise(const uint8_t* row, int reach);
int row_text_length_words(const uint8_t* row, int reach);
int copy_row_front_words(const uint8_t* row, char* out);
int copy_row_front_by_reach_words(const uint8_t* row, int reach, char* out);
#if BBS_AVX2_PATH
// copy_row_front in two blocks of 32, for processors with AVX2: the row
// writers compiled for AVX2 take it inline. Only where has_avx2 says so.
BBS_AVX2 inline int copy_row_front_avx2(const uint8_t* row, char* out) {
  static_assert(kRowFront == 2 * 32, "the front is two blocks of 32");
  // One register for both steps: hidden from the compiler, the constant is
  // made once rather than once in each step's form.
  __m256i space = _mm256_set1_epi8(' ');
  __asm__("" : "+x"(space));
  const __m256i front = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row));
  const __m256i back = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 32));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), front);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), back);
  // 20h and 00h are the only bytes that are 20h with the bit of 20h set.
  const uint32_t front_blanks = static_cast<uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_or_si256(front, space), space)));
  const uint32_t back_blanks = static_cast<uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_or_si256(back, space), space)));
  const uint64_t blanks = uint64_t{front_blanks} | uint64_t{back_blanks} << 32;
  return std::bit_width(~blanks);
}
#endif
#if defined(__SSE2__)
int copy_ascii_sse2(const uint8_t* bytes, int n, char* out);
int row_text_length_sse2(const uint8_t* row, int reach);
int copy_row_front_sse2(const uint8_t* row, char* out);
int copy_row_front_by_reach_sse2(const uint8_t* row, int reach, char* out);

// Every block once, the last where the run ends, for one test of all of them:
// the greatest byte less 20h (ASCII is then 00h up to 5Eh). The blocks of a
// run of at most a row (the screen's texts) are taken by the run's size,
// without a loop. A run shorter than a block is two halves of 8 or of 4 bytes
// that overlap, their other bytes made blanks; one shorter still is taken a
// byte a step. Inline: the screen tests every text it stores, and a call
// would cost its callers the registers they keep.
[[gnu::always_inline]] inline bool all_ascii_sse2(const uint8_t* bytes, int n) {
  const auto less_space = [](__m128i chars) { return _mm_sub_epi8(chars, _mm_set1_epi8(' ')); };
  const auto block = [bytes, less_space](int at) {
    return less_space(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at)));
  };
  const auto ascii_at_most = [](__m128i greatest) {
    const __m128i top = _mm_set1_epi8(0x7E - 0x20);
    return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(greatest, top), top)) == 0xFFFF;
  };
  if (n >= 16) {
    __m128i greatest = _mm_max_epu8(block(0), block(n - 16));
    if (n <= kRowCells) {
      if (n > 32) greatest = _mm_max_epu8(greatest, block(16));
      if (n > 48) greatest = _mm_max_epu8(greatest, block(32));
      if (n > 64) greatest = _mm_max_epu8(greatest, block(48));
    } else {
      for (int at = 16; at + 16 < n; at += 16) greatest = _mm_max_epu8(greatest, block(at));
    }
    return ascii_at_most(greatest);
  }
  uint64_t front = 0x2020202020202020ull, back = front;
  if (n >= 8) {
    std::memcpy(&front, bytes, 8);
    std::memcpy(&back, bytes + n - 8, 8);
  } else if (n >= 4) {
    uint32_t front4, back4;
    std::memcpy(&front4, bytes, 4);
    std::memcpy(&back4, bytes + n - 4, 4);
    front = (front & ~0xFFFFFFFFull) | front4;
    back = (back & ~0xFFFFFFFFull) | back4;
  } else {
    return all_ascii_bytewise(bytes, n);
  }
  const __m128i both = _mm_set_epi64x(static_cast<long long>(back), static_cast<long long>(front));
  return ascii_at_most(less_space(both));
}
#endif

#if BBS_AVX2_PATH
// all_ascii_sse2 in blocks of 32, for processors with AVX2: a text of 32 to 80
// bytes (a record's line, a screen row at most) in two or three blocks that
// overlap, the last where the text ends; any other as all_ascii_sse2. For
// the screen's writers compiled for AVX2, which take it inline.
BBS_AVX2 inline bool all_ascii_avx2(const uint8_t* bytes, int n) {
  constexpr int kBlock = 32;
  if (n < kBlock || n > kRowCells) return all_ascii_sse2(bytes, n);
  using Block = __m256i;
  const Block lift = _mm256_set1_epi8(' ');
  Block greatest = _mm256_max_epu8(
      _mm256_sub_epi8(_mm256_loadu_si256(reinterpret_cast<const Block*>(bytes)), lift),
      _mm256_sub_epi8(_mm256_loadu_si256(reinterpret_cast<const Block*>(bytes + n - kBlock)),
                      lift));
  if (n > 2 * kBlock) {
    greatest = _mm256_max_epu8(
        greatest,
        _mm256_sub_epi8(_mm256_loadu_si256(reinterpret_cast<const Block*>(bytes + kBlock)), lift));
  }
  // Less 20h, ASCII is 00h up to 5Eh.
  const Block top = _mm256_set1_epi8(0x7E - 0x20);
  return _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(greatest, top), top)) == -1;
}
#endif

// Whether bytes[0, n) are all ASCII (20h up to 7Eh): what the screen learns
// of a text before it stores it, so that the row's text need not be looked at
// again for glyphs when it is written out. Sixteen bytes a step where there is
// SSE2, else a byte a step.
[[gnu::always_inline]] inline bool all_ascii(const uint8_t* bytes, int n) {
#if defined(__SSE2__)
  return all_ascii_sse2(bytes, n);
#else
  return all_ascii_bytewise(bytes, n);
#endif
}

}  // namespace platform::scan
