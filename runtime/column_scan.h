// File: column_scan.h
// The column count of a file sink over the bytes just written: a CR goes back
// to column 1, a byte of 20h or more advances by one (in 8 bits), every other
// byte leaves the column. A plain form says what it counts; the forms the sink
// runs count sixteen bytes at a time where the processor has SSE2. Beside it,
// the sink's copy, which proves on the way that a text has no byte below 20h,
// so that its length alone moves the column.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// Copies n bytes from `from` to `to` (which do not overlap) and tells whether
// every one of them is of 20h or above: then the column moves by n. Inline: the
// sink's common write is this copy.
inline bool copy_printable(char* to, const char* from, size_t n);

// The same one byte at a time.
bool copy_printable_bytewise(char* to, const char* from, size_t n);

// Puts n blanks at `to`, which may be written on up to the next multiple of 16
// (an output block, which has that much room behind it). Inline: the sink's
// tabs are these blanks.
inline void fill_blanks_in_block(char* to, size_t n);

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

// The top bit of each byte of word that may be below 20h: a byte below it
// borrows into its top bit, which the byte itself does not have. A borrow only
// ever starts at such a byte, so the word has one exactly when this is not 0.
template <typename Word>
inline Word low_byte_bits(Word word) {
  constexpr Word kOnes = Word(~Word{0}) / 0xFF;
  return Word((word - kOnes * 0x20) & ~word & (kOnes * 0x80));
}

// The Word-sized pieces at the two ends of n bytes (Word <= n <= 2 Words: the
// pieces overlap), copied and given back for the test of their bytes.
template <typename Word>
struct EndWords {
  Word head;  // the first sizeof(Word) bytes
  Word tail;  // the last sizeof(Word) bytes
};

template <typename Word>
inline EndWords<Word> copy_end_words(char* to, const char* from, size_t n) {
  EndWords<Word> ends;
  std::memcpy(&ends.head, from, sizeof(Word));
  std::memcpy(&ends.tail, from + n - sizeof(Word), sizeof(Word));
  std::memcpy(to, &ends.head, sizeof(Word));
  std::memcpy(to + n - sizeof(Word), &ends.tail, sizeof(Word));
  return ends;
}

// Copies the n bytes as a Word at each end and tells whether all of them are
// of 20h or above: the copy of four to fifteen bytes where the processor has
// no SSE2.
template <typename Word>
inline bool copy_ends_printable(char* to, const char* from, size_t n) {
  const EndWords<Word> ends = copy_end_words<Word>(to, from, n);
  return (low_byte_bits(ends.head) | low_byte_bits(ends.tail)) == 0;
}

// copy_printable's copy, giving bits that are all 0 exactly when every byte is
// of 20h or above: its answer is tested at one place, where a caller that
// branches on it then branches on these bits.
inline unsigned copy_giving_low_bits(char* to, const char* from, size_t n) {
#if defined(__SSE2__)
  // A byte of 20h or more keeps its top bit when 60h is added with saturation.
  const __m128i lift = _mm_set1_epi8(0x60);
  if (n >= 8) {
    // Eight to fifteen bytes, most texts of a line: a word at each end (they
    // may overlap), copied as words and tested together in one register.
    if (n < 16) [[likely]] {
      const __m128i head = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from));
      const __m128i tail = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + n - 8));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(to), head);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(to + n - 8), tail);
      return 0xFFFFu ^
             unsigned(_mm_movemask_epi8(_mm_adds_epu8(_mm_unpacklo_epi64(head, tail), lift)));
    }
    // Sixteen bytes a step, the last step ending where the bytes end (for up
    // to 32 bytes, two steps that may overlap).
    if (n <= 32) {
      const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
      const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + n - 16));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to), head);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + n - 16), tail);
      return 0xFFFFu ^ unsigned(_mm_movemask_epi8(
                           _mm_and_si128(_mm_adds_epu8(head, lift), _mm_adds_epu8(tail, lift))));
    }
    __m128i all = _mm_set1_epi8(-1);
    for (size_t i = 0; i + 16 < n; i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), v);
      all = _mm_and_si128(all, _mm_adds_epu8(v, lift));
    }
    const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + n - 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + n - 16), last);
    all = _mm_and_si128(all, _mm_adds_epu8(last, lift));
    return 0xFFFFu ^ unsigned(_mm_movemask_epi8(all));
  }
  // Four to seven bytes: a word of four at each end, tested together.
  if (n >= 4) {
    const auto ends = copy_end_words<uint32_t>(to, from, n);
    const __m128i both = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(ends.head)),
                                            _mm_cvtsi32_si128(static_cast<int>(ends.tail)));
    return 0xFFu ^ (unsigned(_mm_movemask_epi8(_mm_adds_epu8(both, lift))) & 0xFFu);
  }
#else
  if (n > 16) return copy_printable_bytewise(to, from, n) ? 0u : 1u;
  if (n >= 8) return copy_ends_printable<uint64_t>(to, from, n) ? 0u : 1u;
  if (n >= 4) return copy_ends_printable<uint32_t>(to, from, n) ? 0u : 1u;
#endif
  if (n >= 2) {
    // Two or three bytes: a pair at each end (they may overlap), tested
    // together as one word of four.
    const auto ends = copy_end_words<uint16_t>(to, from, n);
    return low_byte_bits(uint32_t{ends.head} | uint32_t{ends.tail} << 16);
  }
  if (n == 0) return 0;
  to[0] = from[0];
  return static_cast<uint8_t>(from[0]) < 0x20 ? 1u : 0u;
}

}  // namespace column_scan

inline bool copy_printable(char* to, const char* from, size_t n) {
  return column_scan::copy_giving_low_bits(to, from, n) == 0;
}

inline void fill_blanks_in_block(char* to, size_t n) {
#if defined(__SSE2__)
  const __m128i blanks = _mm_set1_epi8(' ');
  for (size_t i = 0; i < n; i += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), blanks);
#else
  std::memset(to, ' ', n);
#endif
}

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
