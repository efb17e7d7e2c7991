// File: cell_scan.cpp
// The displays' cell scans in each of their forms, and the choice among them.
// The vector forms take a row's last block where it ends, overlapping the block
// before it, rather than finishing a cell at a time: rows and records are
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

// Whether a cell is two bytes, the character first, as the word forms take it.
constexpr bool kCellsAreLittlePairs =
    std::endian::native == std::endian::little && sizeof(Cell) == 2;

// Takes up the run of ASCII cells at cell i, a cell a step; returns where it ends.
int gather_ascii_from(const Cell* cells, int i, int n, char* out) {
  for (; i < n && cells[i].ch >= 0x20 && cells[i].ch < 0x7F; ++i) {
    out[i] = static_cast<char>(cells[i].ch);
  }
  return i;
}

bool is_blank(uint8_t ch) {
  return ch == ' ' || ch == 0;
}

#if defined(__SSE2__)
// Eight cells from eight bytes and the attribute.
void spread8(const uint8_t* bytes, __m128i attrs, Cell* cells) {
  const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(cells), _mm_unpacklo_epi8(eight, attrs));
}

// Sixteen cells from sixteen bytes and the attribute.
void spread16(const uint8_t* bytes, __m128i attrs, Cell* cells) {
  const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  auto* to = reinterpret_cast<__m128i*>(cells);
  _mm_storeu_si128(to, _mm_unpacklo_epi8(sixteen, attrs));
  _mm_storeu_si128(to + 1, _mm_unpackhi_epi8(sixteen, attrs));
}

// A bit for each of the 16 characters that shows as itself (20h up to 7Eh).
unsigned ascii_bits(__m128i chars) {
  // Signed compares: bytes of 80h and above are negative and fail the first.
  const __m128i ascii = _mm_and_si128(_mm_cmpgt_epi8(chars, _mm_set1_epi8(0x1F)),
                                      _mm_cmplt_epi8(chars, _mm_set1_epi8(0x7F)));
  return static_cast<unsigned>(_mm_movemask_epi8(ascii));
}

// The characters of sixteen cells to out; a bit for each that is ASCII.
unsigned gather16(const Cell* cells, char* out) {
  const __m128i low_bytes = _mm_set1_epi16(0x00FF);
  const auto* from = reinterpret_cast<const __m128i*>(cells);
  const __m128i first = _mm_and_si128(_mm_loadu_si128(from), low_bytes);
  const __m128i second = _mm_and_si128(_mm_loadu_si128(from + 1), low_bytes);
  const __m128i chars = _mm_packus_epi16(first, second);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), chars);
  return ascii_bits(chars);
}

// The characters of eight cells to out; a bit for each that is ASCII.
unsigned gather8(const Cell* cells, char* out) {
  const __m128i eight = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cells)),
                                      _mm_set1_epi16(0x00FF));
  const __m128i chars = _mm_packus_epi16(eight, eight);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), chars);
  return ascii_bits(chars) & 0xFF;
}

// A bit for each of the 16 bytes from at that is not a blank.
unsigned nonblank_bits(const uint8_t* at) {
  // 20h and 00h are the only bytes with no bit set outside 20h.
  const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i marks = _mm_and_si128(sixteen, _mm_set1_epi8(static_cast<char>(0xDF)));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(marks, _mm_setzero_si128()))) ^
         0xFFFF;
}
#endif

}  // namespace

// ---- spread_cells ----

void spread_cells_bytewise(const uint8_t* bytes, int n, uint8_t attr, Cell* cells) {
  for (int i = 0; i < n; ++i) cells[i] = Cell{bytes[i], attr};
}

void spread_cells_words(const uint8_t* bytes, int n, uint8_t attr, Cell* cells) {
  int i = 0;
  if constexpr (kCellsAreLittlePairs) {
    // Four cells per step: the bytes spread to every other byte, the attribute between.
    const uint64_t attrs = uint64_t{attr} * 0x0100010001000100ull;
    for (; i + 4 <= n; i += 4) {
      uint32_t four;
      std::memcpy(&four, bytes + i, sizeof four);
      uint64_t spread = (four & 0xFFull) | ((four & 0xFF00ull) << 8) |
                        ((four & 0xFF0000ull) << 16) | ((four & 0xFF000000ull) << 24);
      spread |= attrs;
      std::memcpy(static_cast<void*>(cells + i), &spread, sizeof spread);
    }
  }
  spread_cells_bytewise(bytes + i, n - i, attr, cells + i);
}

#if defined(__SSE2__)
// Sixteen cells per step, the last sixteen where the run ends; a run shorter
// than that in two blocks of eight, and one shorter still by words.
void spread_cells_sse2(const uint8_t* bytes, int n, uint8_t attr, Cell* cells) {
  const __m128i attrs = _mm_set1_epi8(static_cast<char>(attr));
  if (n >= 16) {
    for (int i = 0; i + 16 < n; i += 16) spread16(bytes + i, attrs, cells + i);
    spread16(bytes + n - 16, attrs, cells + n - 16);
  } else if (n >= 8) {
    spread8(bytes, attrs, cells);
    spread8(bytes + n - 8, attrs, cells + n - 8);
  } else {
    spread_cells_words(bytes, n, attr, cells);
  }
}
#endif

// Sixteen cells a step where there is SSE2, else four.
void spread_cells(const uint8_t* bytes, int n, uint8_t attr, Cell* cells) {
#if defined(__SSE2__)
  spread_cells_sse2(bytes, n, attr, cells);
#else
  spread_cells_words(bytes, n, attr, cells);
#endif
}

// ---- gather_ascii ----

int gather_ascii_bytewise(const Cell* cells, int n, char* out) {
  return gather_ascii_from(cells, 0, n, out);
}

int gather_ascii_words(const Cell* cells, int n, char* out) {
  int i = 0;
  if constexpr (kCellsAreLittlePairs) {
    // Four cells per step while all four are ASCII.
    for (; i + 4 <= n; i += 4) {
      uint64_t four_cells;
      std::memcpy(&four_cells, cells + i, sizeof four_cells);
      const uint32_t four = static_cast<uint32_t>(
          (four_cells & 0xFF) | ((four_cells >> 8) & 0xFF00) | ((four_cells >> 16) & 0xFF0000) |
          ((four_cells >> 24) & 0xFF000000));
      // A high bit for any byte below 20h, of 7Fh, or of 80h and above.
      const uint32_t below = (four - 0x20202020u) & ~four;
      const uint32_t above = (four + 0x01010101u) | four;
      if (((below | above) & 0x80808080u) != 0) break;
      std::memcpy(out + i, &four, sizeof four);
    }
  }
  return gather_ascii_from(cells, i, n, out);
}

#if defined(__SSE2__)
// Sixteen cells per step while all sixteen are ASCII, the last sixteen where the
// row ends; the run's end is the first cell of a block that is not ASCII. A row
// shorter than that in two blocks of eight, and one shorter still a cell a step.
int gather_ascii_sse2(const Cell* cells, int n, char* out) {
  if (n >= 16) {
    for (int i = 0;; i = std::min(i + 16, n - 16)) {
      const unsigned ascii = gather16(cells + i, out + i);
      if (ascii != 0xFFFF) return i + std::countr_zero(~ascii);
      if (i + 16 == n) return n;
    }
  }
  if (n >= 8) {
    unsigned ascii = gather8(cells, out);
    if (ascii != 0xFF) return std::countr_zero(~ascii);
    ascii = gather8(cells + n - 8, out + n - 8);
    return ascii == 0xFF ? n : n - 8 + std::countr_zero(~ascii);
  }
  return gather_ascii_from(cells, 0, n, out);
}
#endif

// Sixteen cells a step where there is SSE2, else four.
int gather_ascii(const Cell* cells, int n, char* out) {
#if defined(__SSE2__)
  return gather_ascii_sse2(cells, n, out);
#else
  return gather_ascii_words(cells, n, out);
#endif
}

// ---- trimmed_length ----

int trimmed_length_bytewise(const uint8_t* bytes, int n) {
  while (n > 0 && is_blank(bytes[n - 1])) --n;
  return n;
}

int trimmed_length_words(const uint8_t* bytes, int n) {
  if constexpr (std::endian::native == std::endian::little) {
    // Eight bytes a step from the end: 20h and 00h are the only bytes with no
    // bit set outside 20h, and the highest such bit found is the last byte that
    // is not blank. What is left at the front is the first eight bytes again,
    // whose bytes already looked at are blanks.
    if (n >= 8) {
      const auto last_nonblank = [bytes](int at) {
        uint64_t eight;
        std::memcpy(&eight, bytes + at, sizeof eight);
        const uint64_t marks = eight & ~0x2020202020202020ull;
        return marks == 0 ? 0 : at + (63 - std::countl_zero(marks)) / 8 + 1;
      };
      for (int end = n; end >= 8; end -= 8) {
        if (const int length = last_nonblank(end - 8); length != 0) return length;
      }
      return last_nonblank(0);
    }
  }
  return trimmed_length_bytewise(bytes, n);
}

#if defined(__SSE2__)
// Sixteen bytes a step from the end; what is left at the front is the first
// sixteen bytes again, whose bytes already looked at are blanks. Records end in
// long runs of blanks.
int trimmed_length_sse2(const uint8_t* bytes, int n) {
  if (n < 16) return trimmed_length_words(bytes, n);
  for (int end = n; end >= 16; end -= 16) {
    const unsigned marks = nonblank_bits(bytes + end - 16);
    if (marks != 0) return end - 16 + std::bit_width(marks);
  }
  return std::bit_width(nonblank_bits(bytes));
}
#endif

// Sixteen bytes a step where there is SSE2, else eight.
int trimmed_length(const uint8_t* bytes, int n) {
#if defined(__SSE2__)
  return trimmed_length_sse2(bytes, n);
#else
  return trimmed_length_words(bytes, n);
#endif
}

}  // namespace platform::scan
