// File: cell_scan.cpp
// The displays' row scans in each of their forms, and the choice among them.
// The vector forms take a row's last block where it ends, overlapping the block
// before it, rather than finishing a byte at a time: rows and records are
// seldom a multiple of 16 long.
#include "platform/cell_scan.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::scan {

namespace {

// Takes up the run of ASCII bytes at byte i, a byte a step; returns where it ends.
int copy_ascii_from(const uint8_t* bytes, int i, int n, char* out) {
  for (; i < n && bytes[i] >= 0x20 && bytes[i] < 0x7F; ++i) out[i] = static_cast<char>(bytes[i]);
  return i;
}

bool is_blank(uint8_t ch) {
  return ch == ' ' || ch == 0;
}

#if defined(__SSE2__)
// A bit for each of the 16 characters that shows as itself (20h up to 7Eh).
unsigned ascii_bits(__m128i chars) {
  // Signed compares: bytes of 80h and above are negative and fail the first.
  const __m128i ascii = _mm_and_si128(_mm_cmpgt_epi8(chars, _mm_set1_epi8(0x1F)),
                                      _mm_cmplt_epi8(chars, _mm_set1_epi8(0x7F)));
  return static_cast<unsigned>(_mm_movemask_epi8(ascii));
}

// Sixteen bytes to out; a byte of all ones for each that is not ASCII.
__m128i copy16_marks(const uint8_t* bytes, char* out) {
  const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), sixteen);
  // Moved by 60h, 20h to 7Eh are the signed bytes -128 to -34, and only they.
  return _mm_cmpgt_epi8(_mm_add_epi8(sixteen, _mm_set1_epi8(0x60)), _mm_set1_epi8(-34));
}

// Sixteen bytes to out; a bit for each that is ASCII.
unsigned copy16(const uint8_t* bytes, char* out) {
  const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), sixteen);
  return ascii_bits(sixteen);
}

// Eight bytes to out; a bit for each that is ASCII.
unsigned copy8(const uint8_t* bytes, char* out) {
  const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), eight);
  return ascii_bits(eight) & 0xFF;
}

// A bit for each of the 16 bytes from at that is not a blank.
unsigned nonblank_bits(const uint8_t* at) {
  // 20h and 00h are the only bytes that are 20h with the bit of 20h set: one
  // constant, which the scans keep in a register from block to block.
  const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i space = _mm_set1_epi8(' ');
  return static_cast<unsigned>(
             _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(sixteen, space), space))) ^
         0xFFFF;
}

// A bit for each of the 16 bytes from at that is a blank, at bit `at` on; the
// 16 bytes are copied to out + at.
uint64_t copy16_blank_bits(const uint8_t* row, char* out, int at) {
  const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + at));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), sixteen);
  const __m128i space = _mm_set1_epi8(' ');
  const unsigned blanks =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(sixteen, space), space)));
  return uint64_t{blanks} << at;
}

#endif

}  // namespace

// ---- copy_ascii ----

int copy_ascii_bytewise(const uint8_t* bytes, int n, char* out) {
  return copy_ascii_from(bytes, 0, n, out);
}

int copy_ascii_words(const uint8_t* bytes, int n, char* out) {
  int i = 0;
  // Eight bytes per step while all eight are ASCII.
  for (; i + 8 <= n; i += 8) {
    uint64_t eight;
    std::memcpy(&eight, bytes + i, sizeof eight);
    // A high bit for any byte below 20h, of 7Fh, or of 80h and above.
    const uint64_t below = (eight - 0x2020202020202020ull) & ~eight;
    const uint64_t above = (eight + 0x0101010101010101ull) | eight;
    if (((below | above) & 0x8080808080808080ull) != 0) break;
    std::memcpy(out + i, &eight, sizeof eight);
  }
  return copy_ascii_from(bytes, i, n, out);
}

#if defined(__SSE2__)
namespace {

// copy_ascii_sse2 of a row that holds a byte that is not ASCII, or is shorter
// than a block: sixteen bytes per step while all sixteen are ASCII, the last
// sixteen where the row ends, the run's end the first byte of a block that is
// not ASCII; a row shorter than that in two blocks of eight, and one shorter
// still a byte a step. Out of line, so that the common case stays small.
[[gnu::noinline]] int copy_ascii_sse2_by_blocks(const uint8_t* bytes, int n, char* out) {
  if (n >= 16) {
    for (int i = 0;; i = std::min(i + 16, n - 16)) {
      const unsigned ascii = copy16(bytes + i, out + i);
      if (ascii != 0xFFFF) return i + std::countr_zero(~ascii);
      if (i + 16 == n) return n;
    }
  }
  if (n >= 8) {
    unsigned ascii = copy8(bytes, out);
    if (ascii != 0xFF) return std::countr_zero(~ascii);
    ascii = copy8(bytes + n - 8, out + n - 8);
    return ascii == 0xFF ? n : n - 8 + std::countr_zero(~ascii);
  }
  return copy_ascii_from(bytes, 0, n, out);
}

}  // namespace

// Most rows are ASCII to their end: every block is copied first, the last
// where the row ends, and one test of the marks of all of them says so; any
// other row goes block by block.
int copy_ascii_sse2(const uint8_t* bytes, int n, char* out) {
  if (n >= 16) {
    __m128i marks = copy16_marks(bytes + n - 16, out + n - 16);
    for (int i = 0; i + 16 < n; i += 16) {
      marks = _mm_or_si128(marks, copy16_marks(bytes + i, out + i));
    }
    if (_mm_movemask_epi8(marks) == 0) return n;
  }
  return copy_ascii_sse2_by_blocks(bytes, n, out);
}
#endif

// Sixteen bytes a step where there is SSE2, else eight.
int copy_ascii(const uint8_t* bytes, int n, char* out) {
#if defined(__SSE2__)
  return copy_ascii_sse2(bytes, n, out);
#else
  return copy_ascii_words(bytes, n, out);
#endif
}

// ---- row_text_length ----

int row_text_length_bytewise(const uint8_t* row, int reach) {
  while (reach > 0 && is_blank(row[reach - 1])) --reach;
  return reach;
}

int row_text_length_words(const uint8_t* row, int reach) {
  if constexpr (std::endian::native == std::endian::little) {
    // Eight bytes a step from the end: 20h and 00h are the only bytes with no
    // bit set outside 20h, and the highest such bit found is the last byte that
    // is not blank. What is left at the front is the first eight bytes again,
    // whose bytes already looked at are blanks.
    if (reach >= 8) {
      const auto last_nonblank = [row](int at) {
        uint64_t eight;
        std::memcpy(&eight, row + at, sizeof eight);
        const uint64_t marks = eight & ~0x2020202020202020ull;
        return marks == 0 ? 0 : at + (63 - std::countl_zero(marks)) / 8 + 1;
      };
      for (int end = reach; end >= 8; end -= 8) {
        if (const int length = last_nonblank(end - 8); length != 0) return length;
      }
      return last_nonblank(0);
    }
  }
  return row_text_length_bytewise(row, reach);
}

#if defined(__SSE2__)
// The blocks are taken at fixed places, each a load and a test, from the one
// that holds cell reach - 1 down: a block past reach is passed over by its
// compare alone, and once a block is within reach so are those before it.
int row_text_length_sse2(const uint8_t* row, int reach) {
  static_assert(kRowCells == 5 * 16, "a row is five blocks");
  unsigned marks = 0;
  for (int at = 64; at > 0; at -= 16) {
    if (reach > at && (marks = nonblank_bits(row + at)) != 0) return at + std::bit_width(marks);
  }
  return reach > 0 ? std::bit_width(nonblank_bits(row)) : 0;
}
#endif

// Sixteen bytes a step where there is SSE2, else eight.
int row_text_length(const uint8_t* row, int reach) {
#if defined(__SSE2__)
  return row_text_length_sse2(row, reach);
#else
  return row_text_length_words(row, reach);
#endif
}

// ---- copy_row_front ----

int copy_row_front_words(const uint8_t* row, char* out) {
  std::memcpy(out, row, kRowFront);
  return row_text_length_words(row, kRowFront);
}

#if defined(__SSE2__)
int copy_row_front_sse2(const uint8_t* row, char* out) {
  static_assert(kRowFront == 4 * 16, "the front is four blocks");
  const uint64_t blanks = copy16_blank_bits(row, out, 0) | copy16_blank_bits(row, out, 16) |
                          copy16_blank_bits(row, out, 32) | copy16_blank_bits(row, out, 48);
  return std::bit_width(~blanks);
}
#endif

// Sixteen bytes a step where there is SSE2, else eight.
int copy_row_front(const uint8_t* row, char* out) {
#if defined(__SSE2__)
  return copy_row_front_sse2(row, out);
#else
  return copy_row_front_words(row, out);
#endif
}

// ---- copy_row_front_by_reach ----

int copy_row_front_by_reach_words(const uint8_t* row, int reach, char* out) {
  std::memcpy(out, row, kRowFront);
  return row_text_length_words(row, reach);
}

#if defined(__SSE2__)
int copy_row_front_by_reach_sse2(const uint8_t* row, int reach, char* out) {
  std::memcpy(out, row, kRowFront);
  // The block that ends at reach holds the row's last cell that is not
  // blank, when it holds one: every cell after the block is a blank.
  const int at = std::max(reach, 16) - 16;
  const unsigned marks = nonblank_bits(row + at);
  if (marks != 0) [[likely]]
    return at + std::bit_width(marks);
  return row_text_length_sse2(row, at);
}
#endif

// Sixteen bytes a step where there is SSE2, else eight.
int copy_row_front_by_reach(const uint8_t* row, int reach, char* out) {
#if defined(__SSE2__)
  return copy_row_front_by_reach_sse2(row, reach, out);
#else
  return copy_row_front_by_reach_words(row, reach, out);
#endif
}

// ---- all_ascii ----

bool all_ascii_bytewise(const uint8_t* bytes, int n) {
  for (int i = 0; i < n; ++i) {
    if (bytes[i] < 0x20 || bytes[i] > 0x7E) return false;
  }
  return true;
}

// ---- copy_row_text ----

int copy_row_text(const uint8_t* row, int reach, char* out, int& end) {
  end = row_text_length(row, reach);
  return copy_ascii(row, end, out);
}

}  // namespace platform::scan
