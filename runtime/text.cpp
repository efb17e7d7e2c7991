// File: text.cpp
// String functions over Text, and text_value, the reader of the number a text begins with.
#include "runtime/text.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "runtime/byte_scan.h"
#include "runtime/errors.h"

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

int text_find(TextView text, TextView pattern) {
  // An empty pattern, or one longer than the text, has no start to try: the
  // empty one is found at position 1 of any text but the empty one.
  if (pattern.size() - 1 >= text.size()) return pattern.empty() && !text.empty() ? 1 : 0;
  const char* t = text.data();
  const size_t last_start = text.size() - pattern.size();  // the last place a match can start
  const char* at = scan::first_match(t, last_start, pattern);
  return at != nullptr ? int(at - t) + 1 : 0;
}

TextPattern::TextPattern(TextView pattern)
    : bytes_(new_text(pattern)), search_(scan::match_search(pattern.size())) {}

TextPatternPair::TextPatternPair(TextView first, TextView second)
    : first_(new_text(first)),
      second_(new_text(second)),
      views_{first_, second_},
      search_(scan::pair_search(first.size(), second.size())) {}

TextBlanks::TextBlanks(TextView line)
    : line_(line),
      blanks_(scan::blank_marks(line.data(), std::min<size_t>(line.size(), 64))),
      pairs_(blanks_ & blanks_ >> 1) {}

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

TextView detail::trim_left_run(TextView text) {
  const size_t first = scan::trimmed_start(text.data(), text.size());
  return first == text.size() ? TextView() : TextView(text.data() + first, text.size() - first);
}

TextView detail::trim_right_run(TextView text) {
  const size_t end = scan::trimmed_end(text.data(), text.size());
  return end == 0 ? TextView() : TextView(text.data(), end);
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
