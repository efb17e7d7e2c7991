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

}  // namespace

const char* first_comma_or_low_byte_bytewise(const char* p, const char* end) {
  while (p < end && !is_comma_or_low(*p)) ++p;
  return p;
}

const char* first_comma_or_low_byte_sse2(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i comma = _mm_set1_epi8(',');
  const __m128i highest_low = _mm_set1_epi8(static_cast<char>(kCtrlZ));
  // A bit for each byte of the 16 at q that is a comma or of 1Ah and below (its
  // own unsigned minimum with 1Ah).
  auto hits = [&](const char* q) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    return static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, highest_low), v), _mm_cmpeq_epi8(v, comma))));
  };
  // Sixty-four bytes a step: a log line's item end is found in the first, with
  // no branch that depends on the line's length.
  while (end - p >= 64) {
    const uint64_t mask =
        hits(p) | hits(p + 16) << 16 | uint64_t{hits(p + 32)} << 32 | uint64_t{hits(p + 48)} << 48;
    if (mask != 0) return p + std::countr_zero(mask);
    p += 64;
  }
  while (end - p >= 16) {
    const unsigned mask = hits(p);
    if (mask != 0) return p + std::countr_zero(mask);
    p += 16;
  }
#endif
  while (p < end && !is_comma_or_low(*p)) ++p;
  return p;
}

#if BBS_HAVE_AVX2_PATH
namespace {

// A bit for each byte of the 32 at q that is a comma or of 1Ah and below.
BBS_AVX2 inline uint32_t comma_or_low_bytes(const char* q) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
  const __m256i low =
      _mm256_cmpeq_epi8(_mm256_min_epu8(v, _mm256_set1_epi8(static_cast<char>(kCtrlZ))), v);
  return static_cast<uint32_t>(
      _mm256_movemask_epi8(_mm256_or_si256(low, _mm256_cmpeq_epi8(v, _mm256_set1_epi8(',')))));
}

}  // namespace

BBS_AVX2 const char* first_comma_or_low_byte_avx2(const char* p, const char* end) {
  while (end - p >= 64) {
    const uint64_t mask = comma_or_low_bytes(p) | uint64_t{comma_or_low_bytes(p + 32)} << 32;
    if (mask != 0) return p + std::countr_zero(mask);
    p += 64;
  }
  if (end - p >= 32) {
    if (const uint32_t mask = comma_or_low_bytes(p)) return p + std::countr_zero(mask);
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
