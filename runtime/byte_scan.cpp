// File: byte_scan.cpp
// The byte scans of the services in each of their forms, and the choice among them.
#include "runtime/byte_scan.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rt::scan {

// ---- printable_run_end ----

size_t printable_run_end_bytewise(const uint8_t* bytes, size_t i, size_t n) {
  while (i < n && bytes[i] >= 0x20) ++i;
  return i;
}

size_t printable_run_end_words(const uint8_t* bytes, size_t i, size_t n) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  for (; i + 8 <= n; i += 8) {
    uint64_t eight;
    std::memcpy(&eight, bytes + i, sizeof eight);
    // Sets a high bit where a byte is below 20h (bytes of 80h and above never do).
    if (((eight - kOnes * 0x20) & ~eight & kHighBits) != 0) break;
  }
  return printable_run_end_bytewise(bytes, i, n);
}

#if defined(__SSE2__)
size_t printable_run_end_sse2(const uint8_t* bytes, size_t i, size_t n) {
  const __m128i lowest_printable = _mm_set1_epi8(0x20);
  for (; i + 16 <= n; i += 16) {
    const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    // A byte is printable when it is its own unsigned maximum with 20h.
    const __m128i printable = _mm_cmpeq_epi8(_mm_max_epu8(sixteen, lowest_printable), sixteen);
    if (_mm_movemask_epi8(printable) != 0xFFFF) break;
  }
  return printable_run_end_bytewise(bytes, i, n);
}
#endif

// Sixteen bytes a step where there is SSE2, else eight.
size_t printable_run_end(const uint8_t* bytes, size_t i, size_t n) {
#if defined(__SSE2__)
  return printable_run_end_sse2(bytes, i, n);
#else
  return printable_run_end_words(bytes, i, n);
#endif
}

}  // namespace rt::scan
