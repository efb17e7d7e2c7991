// File: cell_scan.cpp
// The displays' cell scans in each of their forms, and the choice among them.
#include "platform/cell_scan.h"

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
void spread_cells_sse2(const uint8_t* bytes, int n, uint8_t attr, Cell* cells) {
  // Sixteen cells per step: the bytes interleaved with the attribute.
  const __m128i attrs = _mm_set1_epi8(static_cast<char>(attr));
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    auto* to = reinterpret_cast<__m128i*>(cells + i);
    _mm_storeu_si128(to, _mm_unpacklo_epi8(sixteen, attrs));
    _mm_storeu_si128(to + 1, _mm_unpackhi_epi8(sixteen, attrs));
  }
  spread_cells_bytewise(bytes + i, n - i, attr, cells + i);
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
int gather_ascii_sse2(const Cell* cells, int n, char* out) {
  // Sixteen cells per step while all sixteen are ASCII.
  const __m128i low_bytes = _mm_set1_epi16(0x00FF);
  const __m128i below_blank = _mm_set1_epi8(0x1F);
  const __m128i del = _mm_set1_epi8(0x7F);
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const auto* from = reinterpret_cast<const __m128i*>(cells + i);
    const __m128i first = _mm_and_si128(_mm_loadu_si128(from), low_bytes);
    const __m128i second = _mm_and_si128(_mm_loadu_si128(from + 1), low_bytes);
    const __m128i chars = _mm_packus_epi16(first, second);
    // Signed compares: bytes of 80h and above are negative and fail the first.
    const __m128i ascii =
        _mm_and_si128(_mm_cmpgt_epi8(chars, below_blank), _mm_cmplt_epi8(chars, del));
    if (_mm_movemask_epi8(ascii) != 0xFFFF) break;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), chars);
  }
  return gather_ascii_from(cells, i, n, out);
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

}  // namespace platform::scan
