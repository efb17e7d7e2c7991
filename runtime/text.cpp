// File: text.cpp
// String functions over Text, and text_value, the reader of the number a text begins with.
#include "runtime/text.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/errors.h"
#include "runtime/simd.h"

namespace rt {
namespace {

// Every new text is built here, so that a failure to get storage for it is reported as a full
// string space rather than escaping as a C++ exception.
Text new_text(TextView part) {
  try {
    return Text(part);
  } catch (const std::bad_alloc&) {
    run_error(kOutOfStringSpace);
  }
}

// ---- text_value: common pieces ----

// The type marks that may follow a number and become part of it.
enum class TypeMark { kNone, kInteger, kLong, kSingle, kDouble };

TypeMark type_mark_of(char c) {
  switch (c) {
    case '%':
      return TypeMark::kInteger;
    case '&':
      return TypeMark::kLong;
    case '!':
      return TypeMark::kSingle;
    case '#':
      return TypeMark::kDouble;
    default:
      return TypeMark::kNone;
  }
}

// "%" and "&" demand a whole number, written without point or exponent, in their range.
void check_type_mark(TypeMark mark, double value, bool point_or_exponent) {
  if (mark == TypeMark::kInteger && (point_or_exponent || value < -32768.0 || value > 32767.0)) {
    run_error(kTypeMismatch);
  }
  if (mark == TypeMark::kLong &&
      (point_or_exponent || value < -2147483648.0 || value > 2147483647.0)) {
    run_error(kTypeMismatch);
  }
}

bool is_decimal_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_sign(char c) {
  return c == '+' || c == '-';
}

// ---- text_value: numbers after "&" ----

// The value of c as a digit of the radix (8 or 16), -1 when it is none.
int radix_digit(char c, int radix) {
  if (c >= '0' && c <= '7') return c - '0';
  if (radix == 8) return -1;
  if (c == '8' || c == '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A hexadecimal or octal number; pos is just past the "&". The digits build a 32-bit value;
// one that would need more than 32 bits raises "Overflow", as a decimal number beyond the
// real range does, rather than losing its high digits without a word.
double prefixed_value(TextView text, size_t pos) {
  int radix = 8;
  if (pos < text.size()) {
    char selector = text[pos];
    if (selector == 'H' || selector == 'h') {
      radix = 16;
      ++pos;
    } else if (selector == 'O' || selector == 'o') {
      ++pos;
    }
    // Any other character selects octal and is read again below, as sign or first digit.
  }
  bool negative = false;
  if (pos < text.size() && is_sign(text[pos])) {
    negative = text[pos] == '-';
    ++pos;
  }
  uint64_t digits = 0;
  for (; pos < text.size(); ++pos) {
    int digit = radix_digit(text[pos], radix);
    if (digit < 0) break;
    digits = digits * uint64_t(radix) + uint64_t(digit);
    if (digits > 0xFFFFFFFFu) run_error(kOverflow);
  }
  TypeMark mark = pos < text.size() ? type_mark_of(text[pos]) : TypeMark::kNone;
  // Without a "&" mark, digits that fit in 16 bits are a 16-bit two's-complement number.
  bool long_reading = mark == TypeMark::kLong || (digits >> 16) != 0;
  double value = long_reading ? double(int32_t(uint32_t(digits))) : double(int16_t(digits));
  if (negative) value = -value;
  check_type_mark(mark, value, false);
  return value == 0 ? 0.0 : value;
}

// ---- text_value: decimal numbers ----

// Only this many characters of a decimal number are looked at, ignored ones included.
constexpr size_t kNumberWindow = 255;
// Digits beyond these only set the magnitude.
constexpr int kSignificantDigits = 18;
// Far beyond any exponent that can still give a finite non-zero value, yet safe to add to.
constexpr int kExponentCap = 100000;

// Blanks, tabs, line feeds and carriage returns do not count inside a decimal number.
bool is_ignored_in_number(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// What the scan of a decimal number found.
struct DecimalNumber {
  char digits[kSignificantDigits];  // significant digits, from the first non-zero one
  int digit_count = 0;              // how many of digits are in use
  int scale = 0;                    // power of ten the digits' places give (point, dropped digits)
  int exponent = 0;                 // the written exponent, capped at kExponentCap either way
  bool negative = false;            // a "-" led the number
  bool point_or_exponent = false;   // a "." or an exponent letter was written
  TypeMark mark = TypeMark::kNone;
};

// Takes one mantissa digit; after_point says whether the point has been passed.
void add_mantissa_digit(DecimalNumber& number, char digit, bool after_point) {
  if (number.digit_count == 0 && digit == '0') {
    if (after_point) --number.scale;  // a leading zero only moves the point
  } else if (number.digit_count < kSignificantDigits) {
    number.digits[number.digit_count++] = digit;
    if (after_point) --number.scale;
  } else if (!after_point) {
    ++number.scale;  // a dropped digit before the point still counts a place
  }
}

// Reads the form [sign] digits [. digits] [E|D [sign] digits] from pos, skipping the
// ignored characters, over at most kNumberWindow characters; then the type mark, if any.
DecimalNumber scan_decimal(TextView text, size_t pos) {
  enum class Phase { kSign, kMantissa, kExponentSign, kExponentDigits };
  DecimalNumber number;
  Phase phase = Phase::kSign;
  bool after_point = false;
  bool exponent_negative = false;
  size_t end = std::min(text.size(), pos + kNumberWindow);
  for (; pos < end; ++pos) {
    char c = text[pos];
    if (is_ignored_in_number(c)) continue;
    if (phase == Phase::kSign) {
      phase = Phase::kMantissa;
      if (is_sign(c)) {
        number.negative = c == '-';
        continue;
      }
    }
    if (phase == Phase::kMantissa) {
      if (is_decimal_digit(c)) {
        add_mantissa_digit(number, c, after_point);
        continue;
      }
      if (c == '.' && !after_point) {
        after_point = true;
        number.point_or_exponent = true;
        continue;
      }
      if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
        phase = Phase::kExponentSign;
        number.point_or_exponent = true;
        continue;
      }
      break;
    }
    if (phase == Phase::kExponentSign) {
      phase = Phase::kExponentDigits;
      if (is_sign(c)) {
        exponent_negative = c == '-';
        continue;
      }
    }
    if (!is_decimal_digit(c)) break;
    number.exponent = std::min(number.exponent * 10 + (c - '0'), kExponentCap);
  }
  if (exponent_negative) number.exponent = -number.exponent;
  // The mark must stand within the characters looked at.
  if (pos < end) number.mark = type_mark_of(text[pos]);
  return number;
}

// Powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The magnitude of digits x 10^power rounded to the nearest double; "Overflow" beyond the
// largest one, 0 (or the nearest subnormal) for the tiniest.
double round_to_double(const DecimalNumber& number, int power) {
  if (number.digit_count <= 15 && power >= -22 && power <= 22) {
    // Both operands are exact, so the one rounding of the product or quotient is correct.
    uint64_t digits = 0;
    for (int i = 0; i < number.digit_count; ++i) digits = digits * 10 + (number.digits[i] - '0');
    return power >= 0 ? double(digits) * kExactPowersOfTen[power]
                      : double(digits) / kExactPowersOfTen[-power];
  }
  // "dddE±x" has no decimal point, so the C library reads it alike in every locale.
  char clean[kSignificantDigits + 16];
  std::memcpy(clean, number.digits, size_t(number.digit_count));
  std::snprintf(clean + number.digit_count, sizeof clean - size_t(number.digit_count), "E%d",
                power);
  errno = 0;
  double value = std::strtod(clean, nullptr);
  if (errno == ERANGE && std::isinf(value)) run_error(kOverflow);
  return value;
}

double decimal_value(TextView text, size_t pos) {
  DecimalNumber number = scan_decimal(text, pos);
  double value = 0.0;
  if (number.digit_count > 0) {
    value = round_to_double(number, number.scale + number.exponent);
    if (number.negative) value = -value;
  }
  check_type_mark(number.mark, value, number.point_or_exponent);
  return value == 0 ? 0.0 : value;  // never a negative zero
}

}  // namespace

namespace {

// The texts searched are short (records, log lines). For a pattern of two bytes
// or more, a block of starts at a time is tested on the pattern's first, second
// and last byte, which almost never all match by chance (a log line's directory
// often holds a file name's first and last letter 8 apart), and only the starts
// that do are compared whole. Blocks of 32 starts on processors with AVX2 for
// the common short texts, else 16; texts with too few starts for a block are
// searched byte by byte. Each search is a function of its own, so that
// text_find stays a small dispatcher.

// The first candidate start of mask (starts from base) whose middle bytes match
// too; the compare is out of line, since most masks hold no candidate at all.
[[gnu::noinline]] const char* first_confirmed(uint64_t mask, const char* base, TextView pattern) {
  for (; mask != 0; mask &= mask - 1) {
    const char* at = base + std::countr_zero(mask);
    if (pattern.size() <= 2 || std::memcmp(at + 1, pattern.data() + 1, pattern.size() - 2) == 0) {
      return at;
    }
  }
  return nullptr;
}

inline const char* confirmed(uint64_t mask, const char* base, TextView pattern) {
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

// The first match in a text with at least 16 starts (last_start >= 15), 16
// starts a step: up to 64 starts in blocks from the front and blocks that end at
// the last start, overlapping, in one mask of start offsets (the same blocks for
// every text of about the same size, so no branch depends on the text); longer
// texts block by block.
[[gnu::noinline]] const char* find_narrow(const char* t, size_t last_start, TextView pattern) {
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

// find_narrow's search of up to 64 starts in two blocks of 32, for texts with
// 32 to 64 starts (31 <= last_start < 64), the second block ending at the last
// start. Longer texts, which the scans seldom meet, go block by block in 16s.
BBS_AVX2 const char* find_wide(const char* t, size_t last_start, TextView pattern) {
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

// Short texts and one-byte patterns: memchr finds the first byte, then the rest
// is compared.
[[gnu::noinline]] const char* find_bytewise(const char* t, size_t last_start, TextView pattern) {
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

}  // namespace

int text_find(TextView text, TextView pattern) {
  if (text.empty()) return 0;
  if (pattern.empty()) return 1;
  if (pattern.size() > text.size()) return 0;
  const char* t = text.data();
  const size_t last_start = text.size() - pattern.size();  // the last place a match can start
  const char* at;
  if (pattern.size() < 2) {
    at = find_bytewise(t, last_start, pattern);
#if BBS_HAVE_AVX2_PATH
  } else if (last_start >= 31 && last_start < 64 && simd::has_avx2) {
    at = find_wide(t, last_start, pattern);
#endif
#if defined(__SSE2__)
  } else if (last_start >= 15) {
    at = find_narrow(t, last_start, pattern);
#endif
  } else {
    at = find_bytewise(t, last_start, pattern);
  }
  return at != nullptr ? int(at - t) + 1 : 0;
}

TextView text_left_view(TextView text, int n) {
  if (n < 0) run_error(kIllegalFunctionCall);
  return TextView(text.data(), std::min(size_t(n), text.size()));
}

TextView text_right_view(TextView text, int n) {
  if (n < 0) run_error(kIllegalFunctionCall);
  size_t count = std::min(size_t(n), text.size());
  return TextView(text.data() + (text.size() - count), count);
}

TextView text_mid_view(TextView text, int s, int n) {
  if (n < 0) run_error(kIllegalFunctionCall);
  if (s < 1) run_error(kIllegalFunctionCall);
  if (size_t(s) > text.size()) return TextView();
  size_t from = size_t(s) - 1;
  return TextView(text.data() + from, std::min(size_t(n), text.size() - from));
}

TextView text_trim_left_view(TextView text) {
  size_t first = text.find_first_not_of(' ');
  return first == TextView::npos ? TextView() : TextView(text.data() + first, text.size() - first);
}

TextView text_trim_right_view(TextView text) {
  size_t last = text.find_last_not_of(' ');
  return last == TextView::npos ? TextView() : TextView(text.data(), last + 1);
}

TextView text_trim_view(TextView text) {
  return text_trim_left_view(text_trim_right_view(text));
}

Text text_left(TextView text, int n) {
  return new_text(text_left_view(text, n));
}

Text text_right(TextView text, int n) {
  return new_text(text_right_view(text, n));
}

Text text_mid(TextView text, int s, int n) {
  return new_text(text_mid_view(text, s, n));
}

Text text_trim_left(TextView text) {
  return new_text(text_trim_left_view(text));
}

Text text_trim_right(TextView text) {
  return new_text(text_trim_right_view(text));
}

Text text_upper(TextView text) {
  Text upper = new_text(text);
  for (char& c : upper) {
    // Written without a branch so that the loop runs over many bytes at a time.
    unsigned char byte = static_cast<unsigned char>(c);
    c = char(byte - (unsigned(byte - 'a') < 26u ? 0x20 : 0));
  }
  return upper;
}

double text_value(TextView text) {
  size_t pos = 0;
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n')) ++pos;
  if (pos < text.size() && text[pos] == '&') return prefixed_value(text, pos + 1);
  return decimal_value(text, pos);
}

int text_length(TextView text) {
  return int(text.size());
}

Text text_concat(TextView a, TextView b) {
  if (a.size() + b.size() > size_t(kMaxTextLength)) run_error(kIllegalFunctionCall);
  try {
    Text joined;
    joined.reserve(a.size() + b.size());
    joined.append(a);
    joined.append(b);
    return joined;
  } catch (const std::bad_alloc&) {
    run_error(kOutOfStringSpace);
  }
}

int text_compare(TextView a, TextView b) {
  // memcmp compares as unsigned bytes, which is the code page's order.
  size_t common = std::min(a.size(), b.size());
  int order = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
  if (order != 0) return order < 0 ? -1 : 1;
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace rt
