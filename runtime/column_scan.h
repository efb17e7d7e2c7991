// File: column_scan.h
// The column count of a file sink over the bytes just written: a CR goes back
// to column 1, a byte of 20h or more advances by one (in 8 bits), every other
// byte leaves the column. A plain form says what it counts; the forms the sink
// runs count sixteen bytes at a time where the processor has SSE2.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rt {

// The column count (0 for column 1) after bytes, from column.
uint8_t column_after(uint8_t column, const char* bytes, size_t n);

// The same for bytes that may be read on up to the next multiple of 16 (bytes
// written into an output block, which has that much room behind it): the last
// bytes are counted as a block too, the bytes after them masked out. Inline:
// the sink's common write counts with it.
inline uint8_t column_after_in_block(uint8_t column, const char* bytes, size_t n);

// The count one byte at a time.
uint8_t column_after_bytewise(uint8_t column, const char* bytes, size_t n);

namespace column_scan {

#if defined(__SSE2__)
// The set bits of each byte value, for counting without a library call on
// machines that have no population-count instruction.
inline constexpr std::array<uint8_t, 256> kBitsInByte = [] {
  std::array<uint8_t, 256> bits{};
  for (int i = 1; i < 256; ++i) bits[size_t(i)] = uint8_t(bits[size_t(i / 2)] + (i & 1));
  return bits;
}();

inline unsigned bits_in_16(unsigned x) {
  return unsigned{kBitsInByte[x & 0xFFu]} + kBitsInByte[(x >> 8) & 0xFFu];
}

// The count after the bytes of the 16 at p whose bits are set in `counted`.
inline unsigned count_after_block(unsigned count, const char* p, unsigned counted) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // A byte of 20h or more is its own unsigned maximum with 20h.
  unsigned advancing = counted & static_cast<unsigned>(_mm_movemask_epi8(
                                     _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(0x20)), v)));
  const unsigned returns =
      counted & static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
  if (returns != 0) {
    // Only the bytes after the block's last CR count, from column 1.
    const int last = 31 - __builtin_clz(returns);
    advancing &= ~((2u << last) - 1);
    count = 0;
  }
  return count + bits_in_16(advancing);
}
#endif

}  // namespace column_scan

inline uint8_t column_after_in_block(uint8_t column, const char* bytes, size_t n) {
#if defined(__SSE2__)
  unsigned count = column;
  for (size_t i = 0; i < n; i += 16) {
    const size_t left = n - i;
    count =
        column_scan::count_after_block(count, bytes + i, left >= 16 ? 0xFFFFu : (1u << left) - 1);
  }
  return static_cast<uint8_t>(count);
#else
  return column_after(column, bytes, n);
#endif
}

}  // namespace rt
