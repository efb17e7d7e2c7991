// File: byte_scan.cpp
// The byte scans of the services in each of their forms, and the choice among them.
#include "runtime/byte_scan.h"

#include <algorithm>
#include <bit>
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

namespace {

// A high bit in each byte of the eight from at that is below 20h (bytes of 80h
// and above never get one).
uint64_t control_marks(const uint8_t* at) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  uint64_t eight;
  std::memcpy(&eight, at, sizeof eight);
  return (eight - kOnes * 0x20) & ~eight & kHighBits;
}

// The first marked byte of eight from at, which holds one; the marks of the
// bytes after the first control byte may be wrong (a borrow runs into them),
// the first is always right.
size_t first_marked(const uint8_t* at, uint64_t marks) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<size_t>(std::countr_zero(marks) / 8);
  } else {
    return printable_run_end_bytewise(at, 0, 8);
  }
}

#if defined(__SSE2__)
// A bit for each of the 16 bytes from at that is printable (20h and above).
unsigned printable_bits(const uint8_t* at) {
  const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  // A byte is printable when it is its own unsigned maximum with 20h.
  const __m128i printable = _mm_cmpeq_epi8(_mm_max_epu8(sixteen, _mm_set1_epi8(0x20)), sixteen);
  return static_cast<unsigned>(_mm_movemask_epi8(printable));
}
#endif

}  // namespace

// Eight bytes a step; the last eight where the run ends, overlapping the step
// before, once there are eight.
size_t printable_run_end_words(const uint8_t* bytes, size_t i, size_t n) {
  if (n - i < 8) return printable_run_end_bytewise(bytes, i, n);
  for (;; i = std::min(i + 8, n - 8)) {
    const uint64_t marks = control_marks(bytes + i);
    if (marks != 0) return i + first_marked(bytes + i, marks);
    if (i + 8 == n) return n;
  }
}

#if defined(__SSE2__)
// Sixteen bytes a step, the last sixteen where the run ends; a run shorter than
// that by words.
size_t printable_run_end_sse2(const uint8_t* bytes, size_t i, size_t n) {
  if (n - i < 16) return printable_run_end_words(bytes, i, n);
  for (;; i = std::min(i + 16, n - 16)) {
    const unsigned printable = printable_bits(bytes + i);
    if (printable != 0xFFFF) return i + static_cast<size_t>(std::countr_zero(~printable));
    if (i + 16 == n) return n;
  }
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

// ---- first_match ----

// The texts searched are short (records, log lines). For a pattern of two bytes
// or more, a block of starts at a time is tested on the pattern's first, second
// and last byte, which almost never all match by chance (a log line's directory
// often holds a file name's first and last letter 8 apart), and only the starts
// that do are compared whole. Blocks of 32 starts on processors with AVX2 for
// the common short texts, else 16; texts with too few starts for a block are
// searched byte by byte. Each search is a function of its own, so that
// first_match stays a small dispatcher.

namespace {

// The first candidate start of mask (starts from base) whose middle bytes match
// too; the compare is out of line, since most masks hold no candidate at all.
[[gnu::noinline]] const char* first_confirmed(uint64_t mask, const char* base,
                                              std::string_view pattern) {
  for (; mask != 0; mask &= mask - 1) {
    const char* at = base + std::countr_zero(mask);
    if (pattern.size() <= 2 || std::memcmp(at + 1, pattern.data() + 1, pattern.size() - 2) == 0) {
      return at;
    }
  }
  return nullptr;
}

inline const char* confirmed(uint64_t mask, const char* base, std::string_view pattern) {
  return mask == 0 ? nullptr : first_confirmed(mask, base, pattern);
}

#if defined(__SSE2__)
// The candidate starts among the 16 from at: a bit for each where the text
// holds the pattern's first, second and last byte in place (the second is
// the first again for a two-byte pattern).
unsigned candidates(const char* at, size_t length, __m128i first, __m128i second, __m128i last) {
  const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i nexts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + (length > 2)));
  const __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + length - 1));
  const __m128i both_ends =
      _mm_and_si128(_mm_cmpeq_epi8(heads, first), _mm_cmpeq_epi8(tails, last));
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_and_si128(both_ends, _mm_cmpeq_epi8(nexts, second))));
}
#endif

#if BBS_HAVE_AVX2_PATH
// candidates for the 32 starts from at.
BBS_AVX2 uint32_t candidates32(const char* at, size_t length, __m256i first, __m256i second,
                               __m256i last) {
  const __m256i heads = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  const __m256i nexts = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + (length > 2)));
  const __m256i tails = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + length - 1));
  const __m256i both_ends =
      _mm256_and_si256(_mm256_cmpeq_epi8(heads, first), _mm256_cmpeq_epi8(tails, last));
  return static_cast<uint32_t>(
      _mm256_movemask_epi8(_mm256_and_si256(both_ends, _mm256_cmpeq_epi8(nexts, second))));
}
#endif

}  // namespace

// memchr finds the first byte, then the rest is compared.
[[gnu::noinline]] const char* first_match_bytewise(const char* t, size_t last_start,
                                                   std::string_view pattern) {
  const char* p = t;
  const char* end = t + last_start;
  const char head = pattern[0];
  const size_t rest = pattern.size() - 1;
  while (p <= end) {
    p = static_cast<const char*>(std::memchr(p, head, size_t(end - p) + 1));
    if (p == nullptr) return nullptr;
    if (std::memcmp(p + 1, pattern.data() + 1, rest) == 0) return p;
    ++p;
  }
  return nullptr;
}

#if defined(__SSE2__)
// 16 starts a step: up to 64 starts in blocks from the front and blocks that end
// at the last start, overlapping, in one mask of start offsets (the same blocks
// for every text of about the same size, so no branch depends on the text);
// longer texts block by block.
[[gnu::noinline]] const char* first_match_sse2(const char* t, size_t last_start,
                                               std::string_view pattern) {
  const size_t length = pattern.size();
  const __m128i first = _mm_set1_epi8(pattern.front());
  const __m128i second = _mm_set1_epi8(pattern[length > 2 ? 1 : 0]);
  const __m128i last = _mm_set1_epi8(pattern.back());
  if (last_start < 64) {
    const size_t back = last_start - 15;
    uint64_t mask = candidates(t, length, first, second, last) |
                    uint64_t{candidates(t + back, length, first, second, last)} << back;
    if (last_start >= 31) {
      mask |= uint64_t{candidates(t + 16, length, first, second, last)} << 16 |
              uint64_t{candidates(t + back - 16, length, first, second, last)} << (back - 16);
    }
    return confirmed(mask, t, pattern);
  }
  size_t i = 0;
  for (; i + 15 <= last_start; i += 16) {
    if (const char* at = confirmed(candidates(t + i, length, first, second, last), t + i, pattern))
      return at;
  }
  if (i > last_start) return nullptr;
  // The last starts, in one block that ends at the last start (it tests some
  // starts again, which found nothing the first time either).
  const size_t from = last_start - 15;
  return confirmed(candidates(t + from, length, first, second, last), t + from, pattern);
}
#endif

#if BBS_HAVE_AVX2_PATH
// The sse2 form's search of up to 64 starts in two blocks of 32, the second
// block ending at the last start. Longer texts, which the scans seldom meet, go
// block by block in 16s.
BBS_AVX2 const char* first_match_avx2(const char* t, size_t last_start, std::string_view pattern) {
  const size_t length = pattern.size();
  const __m256i first = _mm256_set1_epi8(pattern.front());
  const __m256i second = _mm256_set1_epi8(pattern[length > 2 ? 1 : 0]);
  const __m256i last = _mm256_set1_epi8(pattern.back());
  const size_t back = last_start - 31;
  const uint64_t mask = candidates32(t, length, first, second, last) |
                        uint64_t{candidates32(t + back, length, first, second, last)} << back;
  return confirmed(mask, t, pattern);
}
#endif

// Blocks of 32 starts for the common short texts where there is AVX2, else of
// 16; byte by byte for one-byte patterns and texts too short for a block.
const char* first_match(const char* t, size_t last_start, std::string_view pattern) {
  if (pattern.size() < 2) return first_match_bytewise(t, last_start, pattern);
#if BBS_HAVE_AVX2_PATH
  if (last_start >= 31 && last_start < 64 && simd::has_avx2) {
    return first_match_avx2(t, last_start, pattern);
  }
#endif
#if defined(__SSE2__)
  if (last_start >= 15) return first_match_sse2(t, last_start, pattern);
#endif
  return first_match_bytewise(t, last_start, pattern);
}

}  // namespace rt::scan
