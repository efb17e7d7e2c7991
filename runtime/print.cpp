// File: print.cpp
// Print items on a PrintSink (texts, numbers, tabs, line ends) and the number
// forms: digits first, then fixed or scientific layout.
#include "runtime/print.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "runtime/run.h"
#include "runtime/screen.h"

namespace rt {

namespace {

// The width that stands for "no limit": file lines are never broken.
constexpr int kUnlimitedWidth = 255;
// A text item of this length or more never fits on a limited line.
constexpr size_t kLongItem = 256;

// The screen's sink: the cursor column, 80 columns, screen_put_char's rules.
class ScreenSink : public PrintSink {
 public:
  int column() const override { return screen_column(); }
  int width() const override { return current_run().screen.width; }
  void write(const char* bytes, size_t n) override { screen_put_text(bytes, n); }
  void line_end() override { screen_put_char('\r'); }
};

// Writes n blanks, in pieces of at most one blank buffer.
void write_blanks(PrintSink& sink, int n) {
  static const std::string kBlanks(kUnlimitedWidth, ' ');
  while (n > 0) {
    int k = std::min(n, kUnlimitedWidth);
    sink.write(kBlanks.data(), static_cast<size_t>(k));
    n -= k;
  }
}

// The significant digits of a real and its power of ten: value = digits × 10^exponent,
// without trailing zeros; zero is "0" with exponent 0.
struct DecimalDigits {
  char digits[20];
  int count;
  int exponent;
};

// At most 16 significant digits of magnitude (positive, finite), rounded to
// `precision` digits with the carry through nines, trailing zeros dropped.
DecimalDigits decimal_digits(double magnitude, int precision) {
  // d.ddddddddddddddde±x: 16 significant digits, correctly rounded.
  char buffer[40];
  auto result =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 15);
  DecimalDigits d{};
  const char* p = buffer;
  d.digits[d.count++] = *p++;
  ++p;  // the point
  while (*p != 'e') d.digits[d.count++] = *p++;
  ++p;
  int first_power = 0;  // the power of ten of the first digit
  std::from_chars(*p == '+' ? p + 1 : p, result.ptr, first_power);

  if (d.count > precision) {
    bool round_up = d.digits[precision] >= '5';
    d.count = precision;
    if (round_up) {
      int i = precision - 1;
      while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
      if (i >= 0) {
        ++d.digits[i];
      } else {  // all nines: one digit more in front
        std::memmove(d.digits + 1, d.digits, static_cast<size_t>(d.count - 1));
        d.digits[0] = '1';
        ++first_power;
      }
    }
  }
  while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
  d.exponent = first_power - (d.count - 1);
  return d;
}

// Fixed or scientific notation of the digits, as the number item shows them.
void layout_digits(const DecimalDigits& d, int precision, char exponent_letter, Text& out) {
  const int n = d.count;
  const int e = d.exponent;
  if (e >= -precision && e + n <= precision) {
    const int k = e + n;  // digits before the point
    if (k >= n) {
      out.append(d.digits, static_cast<size_t>(n));
      out.append(static_cast<size_t>(e), '0');
    } else if (k > 0) {
      out.append(d.digits, static_cast<size_t>(k));
      out += '.';
      out.append(d.digits + k, static_cast<size_t>(n - k));
    } else {
      out += '.';
      out.append(static_cast<size_t>(-k), '0');
      out.append(d.digits, static_cast<size_t>(n));
    }
    return;
  }
  out += d.digits[0];
  if (n > 1) {
    out += '.';
    out.append(d.digits + 1, static_cast<size_t>(n - 1));
  }
  out += exponent_letter;
  int power = e + n - 1;
  out += power < 0 ? '-' : '+';
  if (power < 0) power = -power;
  if (power < 10) out += '0';
  out += std::to_string(power);
}

// A real number item: sign position, digits, trailing blank. whole_limit is 10^precision.
Text format_real(double value, int precision, double whole_limit, char exponent_letter) {
  if (value == 0) return " 0 ";  // negative zero included
  if (std::isnan(value)) return " NAN ";
  const char sign = std::signbit(value) ? '-' : ' ';
  double magnitude = std::fabs(value);
  if (magnitude < whole_limit && magnitude == std::floor(magnitude)) {
    // A whole number of at most `precision` digits is exact in the type and shows
    // all its digits: the counters and line numbers of the programs. Built in
    // place and made a text once.
    char buffer[24];
    buffer[0] = sign;
    auto digits = static_cast<uint64_t>(magnitude);
    char* end = std::to_chars(buffer + 1, buffer + sizeof buffer - 1, digits).ptr;
    *end++ = ' ';
    return Text(buffer, end);
  }
  Text out(1, sign);
  if (std::isinf(magnitude)) {
    out += "INF ";  // no arithmetic of the programs gets here; never a crash
    return out;
  }
  layout_digits(decimal_digits(magnitude, precision), precision, exponent_letter, out);
  out += ' ';
  return out;
}

}  // namespace

PrintSink& screen_sink() {
  static ScreenSink sink;
  return sink;
}

void print_text(PrintSink& sink, TextView text) {
  const size_t length = text.size();
  const int width = sink.width();
  if (width != kUnlimitedWidth) {  // a file line is never broken: no column to ask for
    const int col0 = sink.column() - 1;
    const bool fits = length < kLongItem && static_cast<int>(length) <= width - col0;
    if (!fits && col0 != 0) sink.line_end();
  }
  if (length > 0) sink.write(text.data(), length);
}

void print_number(PrintSink& sink, int32_t value) {
  print_text(sink, format_number(value));
}
void print_number(PrintSink& sink, float value) {
  print_text(sink, format_number(value));
}
void print_number(PrintSink& sink, double value) {
  print_text(sink, format_number(value));
}

void print_tab(PrintSink& sink, int n) {
  const int target0 = std::max(n - 1, 0) % sink.width();
  const int col0 = sink.column() - 1;
  if (target0 >= col0) {
    write_blanks(sink, target0 - col0);
  } else {
    sink.line_end();
    write_blanks(sink, target0);
  }
}

void print_end_line(PrintSink& sink) {
  sink.line_end();
}

Text format_number(int32_t value) {
  // The magnitude as unsigned, so that the most negative value has one too.
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  char buffer[12];
  buffer[0] = value < 0 ? '-' : ' ';
  char* end = std::to_chars(buffer + 1, buffer + sizeof buffer - 1, magnitude).ptr;
  *end++ = ' ';
  return Text(buffer, end);
}

Text format_number(float value) {
  return format_real(value, 7, 1e7, 'E');
}

Text format_number(double value) {
  return format_real(value, 16, 1e16, 'D');
}

}  // namespace rt
