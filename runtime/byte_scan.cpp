// File: byte_scan.cpp
// The byte scans of the services in each of their forms, and the choice among them.
#include "runtime/byte_scan.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "runtime/text.h"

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

// The same for the four bytes from at.
uint32_t control_marks4(const uint8_t* at) {
  constexpr uint32_t kOnes = 0x01010101u;
  uint32_t four;
  std::memcpy(&four, at, sizeof four);
  return (four - kOnes * 0x20) & ~four & (kOnes * 0x80);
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
// The 16 bytes from at.
__m128i block16(const uint8_t* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// A bit for each of 16 bytes that is printable (20h and above).
unsigned printable_bits(__m128i sixteen) {
  // A byte is printable when it is its own unsigned maximum with 20h.
  const __m128i printable = _mm_cmpeq_epi8(_mm_max_epu8(sixteen, _mm_set1_epi8(0x20)), sixteen);
  return static_cast<unsigned>(_mm_movemask_epi8(printable));
}
#endif

}  // namespace

// Eight bytes a step; the last eight where the run ends, overlapping the step
// before, once there are eight. Four to seven bytes (a number item) are two
// words of four that overlap, looked at byte by byte only when they hold a
// control byte.
size_t printable_run_end_words(const uint8_t* bytes, size_t i, size_t n) {
  if (n - i < 8) {
    if (n - i >= 4 && (control_marks4(bytes + i) | control_marks4(bytes + n - 4)) == 0) return n;
    return printable_run_end_bytewise(bytes, i, n);
  }
  for (;; i = std::min(i + 8, n - 8)) {
    const uint64_t marks = control_marks(bytes + i);
    if (marks != 0) return i + first_marked(bytes + i, marks);
    if (i + 8 == n) return n;
  }
}

#if defined(__SSE2__)
// Sixteen bytes a step, the last sixteen where the run ends; a run shorter than
// that by words. Most texts hold no control byte at all: the least byte of all
// their blocks, taken first, says so in one test, and only a text that holds
// one is looked at block by block.
size_t printable_run_end_sse2(const uint8_t* bytes, size_t i, size_t n) {
  if (n - i < 16) return printable_run_end_words(bytes, i, n);
  __m128i least = block16(bytes + n - 16);
  for (size_t at = i; at + 16 < n; at += 16) least = _mm_min_epu8(least, block16(bytes + at));
  if (printable_bits(least) == 0xFFFF) return n;
  for (;; i = std::min(i + 16, n - 16)) {
    const unsigned printable = printable_bits(block16(bytes + i));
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

// ---- trimmed_end, trimmed_start ----

size_t trimmed_end_bytewise(const char* t, size_t n) {
  while (n > 0 && t[n - 1] == ' ') --n;
  return n;
}

size_t trimmed_start_bytewise(const char* t, size_t n) {
  size_t i = 0;
  while (i < n && t[i] == ' ') ++i;
  return i;
}

namespace {

constexpr uint64_t kBlanks = 0x2020202020202020ull;

// The eight bytes from at, each 0 where it is a blank.
uint64_t not_blank(const char* at) {
  uint64_t eight;
  std::memcpy(&eight, at, sizeof eight);
  return eight ^ kBlanks;
}

}  // namespace

// Eight bytes a step from the end: a record's trailing blanks are many.
size_t trimmed_end_words(const char* t, size_t n) {
  for (; n >= 8; n -= 8) {
    const uint64_t left = not_blank(t + n - 8);
    if (left == 0) continue;
    if constexpr (std::endian::native == std::endian::little) {
      return n - static_cast<size_t>(std::countl_zero(left) / 8);
    } else {
      return n - 8 + trimmed_end_bytewise(t + n - 8, 8);
    }
  }
  return trimmed_end_bytewise(t, n);
}

size_t trimmed_start_words(const char* t, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const uint64_t left = not_blank(t + i);
    if (left == 0) continue;
    if constexpr (std::endian::native == std::endian::little) {
      return i + static_cast<size_t>(std::countr_zero(left) / 8);
    } else {
      return i + trimmed_start_bytewise(t + i, 8);
    }
  }
  return i + trimmed_start_bytewise(t + i, n - i);
}

// Most texts a trim is given have none or one blank at that end: two bytes
// tell, and only a longer run is taken a block at a time (at the end, a
// vector block where the machine has one).
size_t trimmed_end(const char* t, size_t n) {
  if (n == 0 || t[n - 1] != ' ') return n;
  if (n == 1 || t[n - 2] != ' ') return n - 1;
#if BBS_AVX2_PATH
  if (platform::has_avx2) return trimmed_end_avx2(t, n - 2);
#endif
#if defined(__SSE2__)
  return trimmed_end_sse2(t, n - 2);
#else
  return trimmed_end_words(t, n - 2);
#endif
}

size_t trimmed_start(const char* t, size_t n) {
  if (n == 0 || t[0] != ' ') return 0;
  if (n == 1 || t[1] != ' ') return 1;
  return 2 + trimmed_start_words(t + 2, n - 2);
}

// ---- blank_marks ----

uint64_t blank_marks_bytewise(const char* t, size_t n) {
  uint64_t marks = 0;
  for (size_t i = 0; i < n; ++i) marks |= uint64_t{t[i] == ' '} << i;
  return marks;
}

#if defined(__SSE2__)
namespace {

// A bit for each of the 16 bytes from at that is a blank.
uint64_t blank_bits16(const char* at) {
  const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, _mm_set1_epi8(' '))));
}

}  // namespace

// Sixteen bytes a block, the last block ending where the text ends (its bits
// for the bytes marked before are the same again); fewer than 16 bytes byte
// by byte.
uint64_t blank_marks_sse2(const char* t, size_t n) {
  if (n < 16) return blank_marks_bytewise(t, n);
  uint64_t marks = blank_bits16(t + n - 16) << (n - 16);
  for (size_t i = 0; i + 16 < n; i += 16) marks |= blank_bits16(t + i) << i;
  return marks;
}
#endif

#if BBS_AVX2_PATH
namespace {

// A bit for each of the 32 bytes from at that is a blank.
BBS_AVX2 uint64_t blank_bits32(const char* at) {
  const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  return static_cast<uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(' '))));
}

}  // namespace

// A text of 32 to 64 bytes (a log line) in two blocks of 32, which overlap
// where it is shorter than 64; a shorter text in blocks of 16.
BBS_AVX2 uint64_t blank_marks_avx2(const char* t, size_t n) {
  if (n < 32) return blank_marks_sse2(t, n);
  return blank_bits32(t) | blank_bits32(t + n - 32) << (n - 32);
}
#endif

uint64_t blank_marks(const char* t, size_t n) {
#if BBS_AVX2_PATH
  if (platform::has_avx2) return blank_marks_avx2(t, n);
#endif
#if defined(__SSE2__)
  return blank_marks_sse2(t, n);
#else
  return blank_marks_bytewise(t, n);
#endif
}

// ---- trimmed_end in vector blocks ----

#if defined(__SSE2__)
// Sixteen bytes a step from the end (the blanks after a record's text fill a
// block or two), then by words; a block's trailing blanks are the leading
// marks of its high bits.
size_t trimmed_end_sse2(const char* t, size_t n) {
  for (; n >= 16; n -= 16) {
    const uint32_t blanks = static_cast<uint32_t>(blank_bits16(t + n - 16));
    if (blanks != 0xFFFF) return n - static_cast<size_t>(std::countl_zero(~blanks << 16));
  }
  return trimmed_end_words(t, n);
}
#endif

#if BBS_AVX2_PATH
// Thirty-two bytes a step from the end, then by blocks of 16.
BBS_AVX2 size_t trimmed_end_avx2(const char* t, size_t n) {
  for (; n >= 32; n -= 32) {
    const uint32_t blanks = static_cast<uint32_t>(blank_bits32(t + n - 32));
    if (blanks != 0xFFFFFFFF) return n - static_cast<size_t>(std::countl_zero(~blanks));
  }
  return trimmed_end_sse2(t, n);
}
#endif

// ---- first_match ----

// The texts searched are short (records, log lines). A block of starts at a
// time is tested on the pattern's first, second and last byte, which almost
// never all match by chance (a log line's directory often holds a file name's
// first and last letter 8 apart), and only the starts that do are compared
// whole. Up to 64 starts are tested in a few blocks, some from the front and
// some ending at the last start, overlapping, into one mask of start offsets
// (the same blocks for every text of about the same size, so no branch
// depends on the text); more go block by block, out of line. Blocks of 32
// starts where there is AVX2 and the text has enough of them, else of 16;
// texts with fewer than 16 starts go to memchr. Each search is a function of
// its own, so that first_match stays a small dispatcher.

namespace {

template <typename Word>
Word load(const char* at) {
  Word word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// Whether a[0, n) and b[0, n) hold the same bytes, for n of 2 to 16: the
// middles the searches confirm are short, so two overlapping words of the
// widest size that fits compare them, without a call.
bool same_short_bytes(const char* a, const char* b, size_t n) {
  if (n >= 8) {
    return load<uint64_t>(a) == load<uint64_t>(b) &&
           load<uint64_t>(a + n - 8) == load<uint64_t>(b + n - 8);
  }
  if (n >= 4) {
    return load<uint32_t>(a) == load<uint32_t>(b) &&
           load<uint32_t>(a + n - 4) == load<uint32_t>(b + n - 4);
  }
  return load<uint16_t>(a) == load<uint16_t>(b) &&
         load<uint16_t>(a + n - 2) == load<uint16_t>(b + n - 2);
}

// first_confirmed for a middle of more than 16 bytes, compared by memcmp.
[[gnu::noinline]] const char* first_confirmed_long(uint64_t mask, const char* base,
                                                   std::string_view pattern) {
  for (; mask != 0; mask &= mask - 1) {
    const char* at = base + std::countr_zero(mask);
    if (std::memcmp(at + 1, pattern.data() + 1, pattern.size() - 2) == 0) return at;
  }
  return nullptr;
}

// The first candidate start of mask (starts from base) whose middle bytes match
// too, for a pattern of four bytes or more. A middle of up to 16 bytes (the
// markers, a file name) is compared without a call, so the loop needs no
// frame of its own; where the caller knows the middle is no longer
// (kShortMiddle), the longer one's call is not even there.
template <bool kShortMiddle = false>
[[gnu::always_inline]] inline const char* first_confirmed_at(uint64_t mask, const char* base,
                                                             std::string_view pattern) {
  const size_t middle = pattern.size() - 2;
  if constexpr (!kShortMiddle) {
    if (middle > 16) return first_confirmed_long(mask, base, pattern);
  }
  for (; mask != 0; mask &= mask - 1) {
    const char* at = base + std::countr_zero(mask);
    if (same_short_bytes(at + 1, pattern.data() + 1, middle)) return at;
  }
  return nullptr;
}

// first_confirmed_at out of line, so that the searches, whose masks mostly
// hold no candidate at all, keep a small frame.
[[gnu::noinline]] const char* first_confirmed(uint64_t mask, const char* base,
                                              std::string_view pattern) {
  return first_confirmed_at(mask, base, pattern);
}

// The place of a match as the searches made for a pattern give it: 1 for the
// first byte of t, 0 for none.
int position(const char* at, const char* t) {
  return at != nullptr ? static_cast<int>(at - t) + 1 : 0;
}

// first_confirmed for the starts of mask from t, as a position; out of line
// for the same reason.
[[gnu::noinline]] int first_confirmed_position(uint64_t mask, const char* t,
                                               std::string_view pattern) {
  return position(first_confirmed_at(mask, t, pattern), t);
}

// What a search knows of its pattern's length before it starts: nothing (the
// length is looked at where it matters), one byte, two, three, or more.
enum class Span { kAny, kOneByte, kTwoBytes, kThreeBytes, kLonger };

// Which probes a pattern of span K is tested on: its first byte only (one
// byte), its first and last (two bytes: the second is the last), or all three.
template <Span K>
constexpr bool kFirstByteOnly = K == Span::kOneByte;
template <Span K>
constexpr bool kBothEndsOnly = K == Span::kTwoBytes;

// Where the second probe stands: after the first for a pattern of three bytes
// or more, known before the search for a span that says so.
template <Span K>
[[gnu::always_inline]] inline size_t second_probe_at(size_t looked_up) {
  if constexpr (K == Span::kThreeBytes || K == Span::kLonger) return 1;
  return looked_up;
}

// The first match among the candidates of mask. The probes test every byte of
// a pattern of up to three bytes, so there each candidate is a match.
template <Span K = Span::kAny>
inline const char* confirmed(uint64_t mask, const char* base, std::string_view pattern) {
  if (mask == 0) return nullptr;
  if constexpr (K == Span::kLonger) {
    return first_confirmed(mask, base, pattern);
  } else if constexpr (K == Span::kAny) {
    if (pattern.size() > 3) return first_confirmed(mask, base, pattern);
  }
  return base + std::countr_zero(mask);
}

#if defined(__SSE2__)
// The pattern's first, second and last byte in every lane of a block (the
// second is the first again for a pattern of one or two bytes, the last the
// first for one of one byte), and where the second and last stand.
struct Probes16 {
  __m128i first, second, last;
  size_t second_at, last_at;
};

template <Span K = Span::kAny>
[[gnu::always_inline]] inline Probes16 probes16(std::string_view pattern) {
  const size_t second_at = second_probe_at<K>(pattern.size() > 2 ? 1 : 0);
  return {_mm_set1_epi8(pattern.front()), _mm_set1_epi8(pattern[second_at]),
          _mm_set1_epi8(pattern.back()), second_at, pattern.size() - 1};
}

// The candidate starts among the 16 from at: a bit for each where the text
// holds the three probes in place (for a pattern of span K that needs fewer,
// those it needs).
template <Span K = Span::kAny>
[[gnu::always_inline]] inline unsigned candidates(const char* at, const Probes16& p) {
  const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  if constexpr (kFirstByteOnly<K>) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(heads, p.first)));
  }
  const __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + p.last_at));
  const __m128i both_ends =
      _mm_and_si128(_mm_cmpeq_epi8(heads, p.first), _mm_cmpeq_epi8(tails, p.last));
  if constexpr (kBothEndsOnly<K>) return static_cast<unsigned>(_mm_movemask_epi8(both_ends));
  const __m128i nexts =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + second_probe_at<K>(p.second_at)));
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_and_si128(both_ends, _mm_cmpeq_epi8(nexts, p.second))));
}

// The candidates of 16 to 64 starts (15 <= last_start < 64) in one mask.
template <Span K = Span::kAny>
[[gnu::always_inline]] inline uint64_t short_candidates(const char* t, size_t last_start,
                                                        const Probes16& p) {
  const size_t back = last_start - 15;
  uint64_t mask = candidates<K>(t, p) | uint64_t{candidates<K>(t + back, p)} << back;
  if (last_start >= 31) {
    mask |= uint64_t{candidates<K>(t + 16, p)} << 16 | uint64_t{candidates<K>(t + back - 16, p)}
                                                           << (back - 16);
  }
  return mask;
}

// A text of more than 64 starts, 16 at a time, the last block ending at the
// last start (it tests some starts again, which found nothing the first time
// either).
template <Span K = Span::kAny>
[[gnu::noinline]] const char* first_match_blocks16(const char* t, size_t last_start,
                                                   std::string_view pattern) {
  const Probes16 p = probes16<K>(pattern);
  size_t i = 0;
  for (; i + 15 <= last_start; i += 16) {
    if (const char* at = confirmed<K>(candidates<K>(t + i, p), t + i, pattern)) return at;
  }
  if (i > last_start) return nullptr;
  const size_t from = last_start - 15;
  return confirmed<K>(candidates<K>(t + from, p), t + from, pattern);
}
#endif

#if BBS_AVX2_PATH
// Probes16 for blocks of 32.
struct Probes32 {
  __m256i first, second, last;
  size_t second_at, last_at;
};

template <Span K = Span::kAny>
BBS_AVX2 inline Probes32 probes32(std::string_view pattern) {
  const size_t second_at = second_probe_at<K>(pattern.size() > 2 ? 1 : 0);
  return {_mm256_set1_epi8(pattern.front()), _mm256_set1_epi8(pattern[second_at]),
          _mm256_set1_epi8(pattern.back()), second_at, pattern.size() - 1};
}

// candidates for the 32 starts from at.
template <Span K = Span::kAny>
BBS_AVX2 inline uint32_t candidates32(const char* at, const Probes32& p) {
  const __m256i heads = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  if constexpr (kFirstByteOnly<K>) {
    return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(heads, p.first)));
  }
  const __m256i tails = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + p.last_at));
  const __m256i both_ends =
      _mm256_and_si256(_mm256_cmpeq_epi8(heads, p.first), _mm256_cmpeq_epi8(tails, p.last));
  if constexpr (kBothEndsOnly<K>) return static_cast<uint32_t>(_mm256_movemask_epi8(both_ends));
  const __m256i nexts =
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + second_probe_at<K>(p.second_at)));
  return static_cast<uint32_t>(
      _mm256_movemask_epi8(_mm256_and_si256(both_ends, _mm256_cmpeq_epi8(nexts, p.second))));
}

// first_match_blocks16 with blocks of 32, for texts of more than 64 starts.
template <Span K = Span::kAny>
[[gnu::noinline]] BBS_AVX2 const char* first_match_blocks32(const char* t, size_t last_start,
                                                            std::string_view pattern) {
  const Probes32 p = probes32<K>(pattern);
  size_t i = 0;
  for (; i + 31 <= last_start; i += 32) {
    if (const char* at = confirmed<K>(candidates32<K>(t + i, p), t + i, pattern)) return at;
  }
  if (i > last_start) return nullptr;
  const size_t from = last_start - 31;
  return confirmed<K>(candidates32<K>(t + from, p), t + from, pattern);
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
    if (p == nullptr || rest == 0) return p;
    if (std::memcmp(p + 1, pattern.data() + 1, rest) == 0) return p;
    ++p;
  }
  return nullptr;
}

#if defined(__SSE2__)
// 16 starts a block.
[[gnu::noinline]] const char* first_match_sse2(const char* t, size_t last_start,
                                               std::string_view pattern) {
  if (last_start >= 64) return first_match_blocks16(t, last_start, pattern);
  return confirmed(short_candidates(t, last_start, probes16(pattern)), t, pattern);
}
#endif

#if BBS_AVX2_PATH
// Up to 64 starts in two blocks of 32, the second ending at the last start, or
// for fewer than 32 in blocks of 16. More starts go 32 at a time.
[[gnu::noinline]] BBS_AVX2 const char* first_match_avx2(const char* t, size_t last_start,
                                                        std::string_view pattern) {
  if (last_start - 31 > 63 - 31) [[unlikely]] {
    if (last_start >= 64) return first_match_blocks32(t, last_start, pattern);
    return confirmed(short_candidates(t, last_start, probes16(pattern)), t, pattern);
  }
  const size_t back = last_start - 31;
  const Probes32 p = probes32(pattern);
  const uint64_t mask = candidates32(t, p) | uint64_t{candidates32(t + back, p)} << back;
  return confirmed(mask, t, pattern);
}
#endif

// The widest blocks the machine has; memchr for texts of fewer than 16 starts.
const char* first_match(const char* t, size_t last_start, std::string_view pattern) {
  if (last_start < 15) return first_match_bytewise(t, last_start, pattern);
#if BBS_AVX2_PATH
  if (platform::has_avx2) return first_match_avx2(t, last_start, pattern);
#endif
#if defined(__SSE2__)
  return first_match_sse2(t, last_start, pattern);
#else
  return first_match_bytewise(t, last_start, pattern);
#endif
}

}  // namespace rt::scan

// ---- match_search ----

namespace rt::scan {

namespace {

// The position of the first match among the candidates of mask (starts from
// t), for a pattern of span K.
template <Span K>
[[gnu::always_inline]] inline int confirmed_position(uint64_t mask, const char* t,
                                                     std::string_view pattern) {
  if (mask == 0) return 0;
  if constexpr (K == Span::kLonger) return first_confirmed_position(mask, t, pattern);
  return std::countr_zero(mask) + 1;
}

// The searches for texts outside the common sizes, as positions: out of line,
// so that the searches keep no frame.
[[gnu::noinline]] int bytewise_position(const char* t, size_t n, std::string_view pattern) {
  if (n < pattern.size()) return 0;
  return position(first_match_bytewise(t, n - pattern.size(), pattern), t);
}

// The pattern that is empty: found at position 1 of any text but the empty one.
int empty_pattern_position(const char*, size_t n, std::string_view) {
  return n != 0 ? 1 : 0;
}

#if defined(__SSE2__)
template <Span K>
[[gnu::noinline]] int blocks16_position(const char* t, size_t last_start,
                                        std::string_view pattern) {
  return position(first_match_blocks16<K>(t, last_start, pattern), t);
}

// first_match_sse2 for a pattern of span K; texts of fewer than 16 starts go
// to memchr.
template <Span K>
[[gnu::noinline]] int search_sse2(const char* t, size_t n, std::string_view pattern) {
  const size_t last_start = n - pattern.size();  // wraps where the pattern does not fit
  if (last_start - 15 > 63 - 15) [[unlikely]] {
    if (last_start < 15 || n < pattern.size()) return bytewise_position(t, n, pattern);
    return blocks16_position<K>(t, last_start, pattern);
  }
  return confirmed_position<K>(short_candidates<K>(t, last_start, probes16<K>(pattern)), t,
                               pattern);
}
#endif

#if BBS_AVX2_PATH
template <Span K>
[[gnu::noinline]] BBS_AVX2 int blocks32_position(const char* t, size_t last_start,
                                                 std::string_view pattern) {
  return position(first_match_blocks32<K>(t, last_start, pattern), t);
}

// first_match_avx2 for a pattern of span K, and texts of fewer than 16 starts
// to memchr: 32 to 64 starts, the common case of a record or a log line, in two
// blocks that overlap. Of a longer text, a pattern of one byte (a log line's
// first blank) has its first 32 starts tested here first.
template <Span K>
[[gnu::noinline]] BBS_AVX2 int search_avx2(const char* t, size_t n, std::string_view pattern) {
  const size_t last_start = n - pattern.size();  // wraps where the pattern does not fit
  if (last_start - 31 > 63 - 31) [[unlikely]] {
    if (last_start < 15 || n < pattern.size()) return bytewise_position(t, n, pattern);
    if (last_start >= 64) {
      if constexpr (K == Span::kOneByte) {
        const uint32_t front = candidates32<K>(t, probes32<K>(pattern));
        if (front != 0) return std::countr_zero(front) + 1;
      }
      return blocks32_position<K>(t, last_start, pattern);
    }
    return confirmed_position<K>(short_candidates<K>(t, last_start, probes16<K>(pattern)), t,
                                 pattern);
  }
  const size_t back = last_start - 31;
  const Probes32 p = probes32<K>(pattern);
  const uint64_t mask = candidates32<K>(t, p) | uint64_t{candidates32<K>(t + back, p)} << back;
  return confirmed_position<K>(mask, t, pattern);
}
#endif

// The search for a pattern of span K that the machine runs fastest.
template <Span K>
MatchSearch search_for_span() {
#if BBS_AVX2_PATH
  if (platform::has_avx2) return search_avx2<K>;
#endif
#if defined(__SSE2__)
  return search_sse2<K>;
#else
  return bytewise_position;
#endif
}

}  // namespace

MatchSearch match_search(size_t pattern_size) {
  if (pattern_size == 0) return empty_pattern_position;
  if (pattern_size == 1) return search_for_span<Span::kOneByte>();
  if (pattern_size == 2) return search_for_span<Span::kTwoBytes>();
  if (pattern_size == 3) return search_for_span<Span::kThreeBytes>();
  return search_for_span<Span::kLonger>();
}

}  // namespace rt::scan

// ---- pair_search ----

namespace rt::scan {

namespace {

// One pattern's position by first_match: the search of a pair that has no form
// of its own.
int first_match_position(const char* t, size_t n, std::string_view pattern) {
  if (pattern.empty()) return n != 0 ? 1 : 0;
  if (n < pattern.size()) return 0;
  return position(first_match(t, n - pattern.size(), pattern), t);
}

// Each pattern of the pair on its own.
TextFinds each_position(const char* t, size_t n, const std::string_view* patterns) {
  return {first_match_position(t, n, patterns[0]), first_match_position(t, n, patterns[1])};
}

#if BBS_AVX2_PATH
// The positions of the first matches among the candidates of both masks
// (starts from t), where either holds one. Where both patterns' middles are
// short (kShortMiddles: the markers), the compares make no call, and this
// keeps no registers of its caller.
template <bool kShortMiddles>
[[gnu::noinline]] TextFinds confirmed_pair(uint64_t first_mask, uint64_t second_mask, const char* t,
                                           const std::string_view* patterns) {
  return {
      first_mask != 0 ? position(first_confirmed_at<kShortMiddles>(first_mask, t, patterns[0]), t)
                      : 0,
      second_mask != 0 ? position(first_confirmed_at<kShortMiddles>(second_mask, t, patterns[1]), t)
                       : 0};
}

// The pair's patterns are tested on their two ends only, as one of two bytes
// is (the markers' ends almost never stand that far apart by chance), and the
// candidates are then compared whole.
constexpr Span kPairSpan = Span::kTwoBytes;

// Both patterns, longer than three bytes, in a text of 32 to 64 starts for
// each, as search_avx2 looks for one: the candidates of both in one pass over
// the text, and the rare text that holds one of them confirmed out of line
// (kShortMiddles: both patterns are at most 18 bytes long). Each pattern's
// candidates are tested on their own: where most texts hold neither and the
// rest one or the other (the caller log's records), each test is taken about
// as often as its pattern turns up, and the tests on the answers that follow
// go its way; one test for both would leave which of the two it was to a
// test the processor often misses.
template <bool kShortMiddles>
[[gnu::noinline]] BBS_AVX2 TextFinds pair_search_avx2(const char* t, size_t n,
                                                      const std::string_view* patterns) {
  const std::string_view first = patterns[0];
  const std::string_view second = patterns[1];
  const size_t first_last = n - first.size();  // wraps where the pattern does not fit
  const size_t second_last = n - second.size();
  if ((first_last - 31 > 63 - 31) | (second_last - 31 > 63 - 31)) [[unlikely]] {
    return each_position(t, n, patterns);
  }
  const Probes32 a = probes32<kPairSpan>(first);
  const Probes32 b = probes32<kPairSpan>(second);
  const size_t a_back = first_last - 31;
  const size_t b_back = second_last - 31;
  const uint64_t a_mask =
      candidates32<kPairSpan>(t, a) | uint64_t{candidates32<kPairSpan>(t + a_back, a)} << a_back;
  const uint64_t b_mask =
      candidates32<kPairSpan>(t, b) | uint64_t{candidates32<kPairSpan>(t + b_back, b)} << b_back;
  if (a_mask != 0) return confirmed_pair<kShortMiddles>(a_mask, b_mask, t, patterns);
  if (b_mask != 0) return confirmed_pair<kShortMiddles>(a_mask, b_mask, t, patterns);
  return {0, 0};
}
#endif

}  // namespace

PairSearch pair_search(size_t first_size, size_t second_size) {
#if BBS_AVX2_PATH
  if (platform::has_avx2 && first_size > 3 && second_size > 3) {
    if (first_size <= 18 && second_size <= 18) return pair_search_avx2<true>;
    return pair_search_avx2<false>;
  }
#endif
  static_cast<void>(first_size);
  static_cast<void>(second_size);
  return each_position;
}

}  // namespace rt::scan
