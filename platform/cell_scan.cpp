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

}  // namespace platform::scan
