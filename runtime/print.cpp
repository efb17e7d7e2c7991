// File: print.cpp
// Print items on a PrintSink (texts, numbers, tabs, line ends) and the number
// forms: digits first, then fixed or scientific layout.
#include "runtime/print.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

#include "platform/cell_scan.h"
#include "runtime/column_scan.h"
#include "runtime/screen.h"

namespace rt {

namespace {

// A text item of this length or more never fits on a limited line.
constexpr size_t kLongItem = 256;

// The screen's sink: the cursor column, 80 columns, screen_put_char's rules.
// It lends no room: its text goes straight to screen_put_text.
class ScreenSink final : public PrintSink {
 public:
  ScreenSink() : PrintSink(platform::kScreenWidth) {}
  int column() const override { return screen_column(); }
  void line_end() override { screen_put_char('\r'); }
  // PrintSink::write for a sink without room.
  void write(const char* bytes, size_t n) { screen_put_text(bytes, n); }

 private:
  void write_out(const char* bytes, size_t n) override { screen_put_text(bytes, n); }
};

// The room of the sinks that lend none: always empty.
PrintRoom no_room;

// The blanks a tab writes from, as many as the widest line holds.
constexpr auto kBlanks = [] {
  std::array<char, kUnlimitedWidth> blanks{};
  blanks.fill(' ');
  return blanks;
}();

// "00" to "99", the digits of each number below 100 side by side.
constexpr auto kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// "0000" to "9999", the four digits of each number below 10^4 side by side.
constexpr auto kDigitQuads = [] {
  std::array<char, 40000> quads{};
  for (size_t i = 0; i < 10000; ++i) {
    quads[4 * i] = static_cast<char>('0' + i / 1000);
    quads[4 * i + 1] = static_cast<char>('0' + i / 100 % 10);
    quads[4 * i + 2] = static_cast<char>('0' + i / 10 % 10);
    quads[4 * i + 3] = static_cast<char>('0' + i % 10);
  }
  return quads;
}();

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

// The characters of a number item, built in place: a print statement writes
// them from here, format_number makes them a text, print_line takes them whole.
using NumberChars = detail::NumberItem;

// The item of a sign position and up to eight bytes after it. An item of at
// most eight bytes is stored as one word, so that the readers of its bytes,
// which load a word at each end, take them from that store at once.
NumberChars sign_and_word(char sign, uint64_t after_sign, size_t size) {
  NumberChars out;
  if (size <= 8) {
    const uint64_t word = uint8_t(sign) | after_sign << 8;
    std::memcpy(out.chars, &word, 8);
  } else {
    out.chars[0] = sign;
    std::memcpy(out.chars + 1, &after_sign, 8);
  }
  out.size = size;
  return out;
}

void add(NumberChars& out, char c) {
  out.chars[out.size++] = c;
}

void add(NumberChars& out, const char* from, int n) {
  std::memcpy(out.chars + out.size, from, static_cast<size_t>(n));
  out.size += static_cast<size_t>(n);
}

void add_zeros(NumberChars& out, int n) {
  std::memset(out.chars + out.size, '0', static_cast<size_t>(n));
  out.size += static_cast<size_t>(n);
}

// The digits of a whole number, without leading zeros; the last place is kept
// for the trailing blank.
void add_digits(NumberChars& out, uint64_t value) {
  char* end = std::to_chars(out.chars + out.size, std::end(out.chars) - 1, value).ptr;
  out.size = static_cast<size_t>(end - out.chars);
}

// Fixed or scientific notation of the digits, as the number item shows them.
void layout_digits(const DecimalDigits& d, int precision, char exponent_letter, NumberChars& out) {
  const int n = d.count;
  const int e = d.exponent;
  if (e >= -precision && e + n <= precision) {
    const int k = e + n;  // digits before the point
    if (k >= n) {
      add(out, d.digits, n);
      add_zeros(out, e);
    } else if (k > 0) {
      add(out, d.digits, k);
      add(out, '.');
      add(out, d.digits + k, n - k);
    } else {
      add(out, '.');
      add_zeros(out, -k);
      add(out, d.digits, n);
    }
    return;
  }
  add(out, d.digits[0]);
  if (n > 1) {
    add(out, '.');
    add(out, d.digits + 1, n - 1);
  }
  add(out, exponent_letter);
  int power = e + n - 1;
  add(out, power < 0 ? '-' : '+');
  if (power < 0) power = -power;
  if (power < 10) add(out, '0');
  add_digits(out, static_cast<uint64_t>(power));
}

// The digits of a magnitude that is not a whole number of at most `precision`
// digits, in fixed or scientific notation. Out of line: the programs print
// whole numbers, and their loops keep their registers without it.
[[gnu::noinline]] void add_real_digits(double magnitude, int precision, char exponent_letter,
                                       NumberChars& out) {
  if (std::isinf(magnitude)) {
    add(out, "INF", 3);  // no arithmetic of the programs gets here; never a crash
  } else {
    layout_digits(decimal_digits(magnitude, precision), precision, exponent_letter, out);
  }
}

// A real number item: sign position, digits, trailing blank. whole_limit is 10^precision.
NumberChars real_chars(double value, int precision, double whole_limit, char exponent_letter) {
  NumberChars out;
  if (std::isnan(value)) {
    add(out, " NAN ", 5);
    return out;
  }
  add(out, std::signbit(value) && value != 0 ? '-' : ' ');  // negative zero shows as zero
  const double magnitude = std::fabs(value);
  if (magnitude < whole_limit &&
      static_cast<double>(static_cast<uint64_t>(magnitude)) == magnitude) {
    // A whole number of at most `precision` digits is exact in the type and shows
    // all its digits: the counters and line numbers of the programs, zero too.
    add_digits(out, static_cast<uint64_t>(magnitude));
  } else {
    add_real_digits(magnitude, precision, exponent_letter, out);
  }
  add(out, ' ');
  return out;
}

// The two digits of a number below 100, "00" to "99", as a word.
uint64_t digit_pair(uint64_t value) {
  uint16_t pair;
  std::memcpy(&pair, &kDigitPairs[2 * value], 2);
  return pair;
}

// The four digits of a number below 10^4, "0000" to "9999", as a word.
uint64_t digit_quad(uint32_t value) {
  uint32_t quad;
  std::memcpy(&quad, &kDigitQuads[4 * size_t{value}], 4);
  return quad;
}

// The item of a whole number of magnitude below 10^7: sign position, digits
// and trailing blank, the digits and blank put together in one word and
// stored at once. The last four digits of five or more are one word of the
// table, the digits before them a digit, a pair or the last three of a word.
// The longest numbers are looked for first: a counter spends most of its run
// at its most digits.
NumberChars whole_chars(bool negative, uint32_t magnitude) {
  const char sign = negative ? '-' : ' ';
  uint64_t word;  // the digits and the blank after them
  size_t digits;
  if (magnitude >= 10000) {
    // magnitude / 10^4: 2^40 / 10^4 rounded up is exact below 10^8.
    const auto high = static_cast<uint32_t>((uint64_t{magnitude} * 109951163) >> 40);
    const uint64_t low = digit_quad(magnitude - high * 10000);
    if (magnitude >= 1000000) {
      word = (digit_quad(high) >> 8) | (low << 24) | (uint64_t{' '} << 56);
      digits = 7;
    } else if (magnitude >= 100000) {
      word = digit_pair(high) | (low << 16) | (uint64_t{' '} << 48);
      digits = 6;
    } else {
      word = ('0' + high) | (low << 8) | (uint64_t{' '} << 40);
      digits = 5;
    }
  } else if (magnitude >= 100) {
    if (magnitude >= 1000) {
      word = digit_quad(magnitude) | (uint64_t{' '} << 32);
      digits = 4;
    } else {
      word = (digit_quad(magnitude) >> 8) | (uint64_t{' '} << 24);
      digits = 3;
    }
  } else if (magnitude >= 10) {
    word = digit_pair(magnitude) | (uint64_t{' '} << 16);
    digits = 2;
  } else {
    word = ('0' + uint64_t{magnitude}) | (uint64_t{' '} << 8);
    digits = 1;
  }
  return sign_and_word(sign, word, digits + 2);
}

// An integer item: sign position, digits, trailing blank.
NumberChars integer_chars(int32_t value) {
  NumberChars out;
  add(out, value < 0 ? '-' : ' ');
  // The magnitude as unsigned, so that the most negative value has one too.
  add_digits(out, value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value));
  add(out, ' ');
  return out;
}

// The items of the two precisions: 7 significant digits with "E", 16 with "D".
// A whole single of at most seven digits (the programs' counters and line
// numbers) is written as real_chars would write it, without its general path.
//
// A counter that grows by one asks for the item of the value after the one
// it asked for last, which is that item with its last digit one higher while
// the digit is below 9: the item of the last whole single of at most seven
// digits, not negative, is kept with the value that takes it so. (A memo of
// what the items are, the same for every run, kept as the current run is:
// the services run on one thread.)
struct NextWholeItem {
  // The value whose item is `item` with its last digit one higher; a NaN,
  // which equals no value, when there is none (the last digit is 9).
  float value = std::numeric_limits<float>::quiet_NaN();
  NumberChars item{};
};
constinit NextWholeItem next_whole_item;

// The value after a kept item's when the item's last digit is below 9 (below
// ten million, so value + 1 is exact); a NaN when it is 9. The digits end one
// byte before the item's trailing blank.
float value_after(const NumberChars& item, float value) {
  return item.chars[item.size - 2] == '9' ? std::numeric_limits<float>::quiet_NaN() : value + 1;
}

// The item kept for a whole single that is not negative.
void keep_whole_item(float value, const NumberChars& item) {
  next_whole_item.item = item;
  next_whole_item.value = value_after(item, value);
}

// single_chars of a value that is not the one after the kept item. Out of
// line: a counter comes here once in ten values.
[[gnu::noinline]] NumberChars single_chars_anew(float value) {
  // Only a magnitude inside the seven digits is truncated (a NaN fails the
  // test); it is whole when the truncation gives it back.
  const float magnitude = std::fabs(value);
  if (magnitude < 1e7f) {
    const auto whole = static_cast<uint32_t>(magnitude);
    if (static_cast<float>(whole) == magnitude) {
      const NumberChars item = whole_chars(value < 0, whole);
      if (!(value < 0)) keep_whole_item(value, item);  // zero of either sign too: " 0 "
      return item;
    }
  }
  return real_chars(value, 7, 1e7, 'E');
}

NumberChars single_chars(float value) {
  NextWholeItem& next = next_whole_item;
  if (value == next.value) [[likely]] {
    ++next.item.chars[next.item.size - 2];
    next.value = value_after(next.item, value);
    return next.item;
  }
  return single_chars_anew(value);
}

NumberChars double_chars(double value) {
  return real_chars(value, 16, 1e16, 'D');
}

// The column after n bytes just stored at `to` that hold a control byte. Out
// of line: the items' texts seldom do, and their stores stay small.
[[gnu::noinline]] void count_column_after(PrintRoom& room, const char* to, size_t n) {
  room.column = column_after_in_block(room.column, to, n);
}

// Stores n bytes that fit in the room, and moves its column: by their length
// when the copy proves them free of control bytes, else by their count.
inline void store_in_room(PrintRoom& room, const char* bytes, size_t n) {
  char* to = room.next;
  room.next += n;
  if (copy_printable(to, bytes, n)) {
    room.column = static_cast<uint8_t>(room.column + n);
  } else {
    count_column_after(room, to, n);
  }
}

// store_in_room for the sink's write. Out of line: the print items store into
// the room themselves, and a text item on the screen, which lends none, keeps
// fewer registers without it.
[[gnu::noinline]] void write_in_room(PrintRoom& room, const char* bytes, size_t n) {
  store_in_room(room, bytes, n);
}

// Stores n blanks that fit in the room, and moves its column by n.
inline void fill_room(PrintRoom& room, size_t n) {
  fill_blanks_in_block(room.next, n);
  room.next += n;
  room.column = static_cast<uint8_t>(room.column + n);
}

// Whether the room has space for n bytes and one more: then it is a disk
// file's (the sinks that lend none have an empty one), and n bytes go in.
inline bool room_takes(const PrintRoom& room, size_t n) {
  return n < size_t(room.end - room.next);
}

// The text after a line end. Out of line, as is fit_text on any other sink
// than the screen's: the screen's text that fits keeps no registers for calls
// that return.
template <typename Sink>
[[gnu::noinline]] void write_on_new_line(Sink& sink, TextView text) {
  sink.line_end();
  if (!text.empty()) sink.write(text.data(), text.size());
}

// A text item on a sink of limited width: a line end first when it does not
// fit and the column is not 1. For the screen's sink the calls are the screen's
// own, not the sink's.
template <typename Sink>
void fit_text(Sink& sink, TextView text) {
  const size_t length = text.size();
  const int col0 = sink.column() - 1;
  const bool fits = length < kLongItem && static_cast<int>(length) <= sink.width() - col0;
  if (!fits && col0 != 0) {
    write_on_new_line(sink, text);
  } else if (length > 0) {
    sink.write(text.data(), length);
  }
}

// fit_text on a sink whose type is not known here.
[[gnu::noinline]] void fit_text_on_any_sink(PrintSink& sink, TextView text) {
  fit_text(sink, text);
}

// The screen's sink. Not a local static: the screen's items would test its guard.
ScreenSink the_screen_sink;

// fit_text on the screen's sink, for a text the screen does not store at once.
[[gnu::noinline]] void fit_screen_text(TextView text) {
  fit_text(the_screen_sink, text);
}

// fit_text on any sink of limited width. Out of line: on a disk file
// print_text stores the text itself. On the screen a plain text that fits
// (the text item's rule: it fits on the row) is stored without the rule's
// other steps.
[[gnu::noinline]] void print_fitted_text(PrintSink& sink, TextView text) {
  if (&sink != &the_screen_sink) {
    fit_text_on_any_sink(sink, text);
  } else if (!screen_put_plain_text(text.data(), text.size())) {
    fit_screen_text(text);
  }
}

// A text item on a sink of unlimited width that has no room for it. Out of
// line, as above.
[[gnu::noinline]] void write_unfitted_text(PrintSink& sink, TextView text) {
  if (!text.empty()) sink.write(text.data(), text.size());
}

// Writes n blanks as text, in pieces of at most one blank buffer. Out of line:
// the blanks of a tab on a file go into its room.
[[gnu::noinline]] void write_blanks_as_text(PrintSink& sink, int n) {
  while (n > 0) {
    int k = std::min(n, kUnlimitedWidth);
    sink.write(kBlanks.data(), static_cast<size_t>(k));
    n -= k;
  }
}

// A tab item's move to column n: blanks, or a line end and blanks when n is
// left of the column. Out of line: print_tab fills the room itself for the
// programs' tabs on a file.
[[gnu::noinline]] void move_to_column(PrintSink& sink, int n) {
  const int width = sink.width();
  int target0 = std::max(n, 1) - 1;
  if (target0 >= width) target0 %= width;  // the programs' tabs are inside the line
  const int col0 = sink.column() - 1;
  if (target0 >= col0) {
    sink.write_blanks(target0 - col0);
  } else {
    sink.line_end();
    sink.write_blanks(target0);
  }
}

}  // namespace

PrintSink::PrintSink(int width, PrintRoom* room)
    : width_(width), room_(room != nullptr ? room : &no_room) {}

// Into the room when the bytes fit, else through write_out.
void PrintSink::write(const char* bytes, size_t n) {
  PrintRoom& room = *room_;
  if (n <= size_t(room.end - room.next)) {
    write_in_room(room, bytes, n);
    return;
  }
  write_out(bytes, n);
}

// Into the room sixteen at a time, else as text.
void PrintSink::write_blanks(int n) {
  PrintRoom& room = *room_;
  if (n > 0 && size_t(n) <= size_t(room.end - room.next)) {
    fill_room(room, size_t(n));
    return;
  }
  write_blanks_as_text(*this, n);
}

PrintSink& screen_sink() {
  return the_screen_sink;
}

// On a disk file the text goes straight into the room.
void print_text(PrintSink& sink, TextView text) {
  if (sink.width() != kUnlimitedWidth) {
    print_fitted_text(sink, text);
  } else if (PrintRoom& room = sink.room(); room_takes(room, text.size())) {
    store_in_room(room, text.data(), text.size());
  } else {
    write_unfitted_text(sink, text);
  }
}

void print_number(PrintSink& sink, int32_t value) {
  print_text(sink, TextView(integer_chars(value)));
}
void print_number(PrintSink& sink, float value) {
  print_text(sink, TextView(single_chars(value)));
}
void print_number(PrintSink& sink, double value) {
  print_text(sink, TextView(double_chars(value)));
}

// On a disk file a tab to a column not yet passed, at most 32 blanks
// ahead, is one fill of the room, as in a print line; any other tab moves by
// move_to_column.
void print_tab(PrintSink& sink, int n) {
  if (PrintRoom& room = sink.room(); room_takes(room, detail::kShortTab)) {
    detail::LineInRoom line{room.next, room.column};
    if (detail::store_item(line, Tab{n})) {
      room.next = line.next;
      room.column = static_cast<uint8_t>(line.column);
      return;
    }
  }
  move_to_column(sink, n);
}

// On a disk file CR LF straight into the room.
void print_end_line(PrintSink& sink) {
  if (PrintRoom& room = sink.room(); sink.width() == kUnlimitedWidth && room_takes(room, 2)) {
    std::memcpy(room.next, "\r\n", 2);
    room.next += 2;
    room.column = 0;
    return;
  }
  sink.line_end();
}

namespace {

// print_line_in_room of one text. Out of line, so that the screen's plain line
// keeps no registers for it.
[[gnu::noinline]] void print_text_line_in_room(PrintSink& sink, TextView text) {
  detail::print_line_in_room(sink, text);
}

// print_text_line where the processor has AVX2: the screen's test of the
// text in blocks of 32. Flattened, so that the screen's one step is inline
// here as it is in print_text_line.
#if BBS_AVX2_PATH
[[gnu::flatten, gnu::noinline]] BBS_AVX2 void print_text_line_wide(PrintSink& sink, TextView text) {
  if (&sink != &the_screen_sink || !screen_put_plain_line_wide(text.data(), text.size())) {
    print_text_line_in_room(sink, text);
  }
}
#endif

}  // namespace

// A plain text that fits goes onto the screen with its line end at once.
void detail::print_text_line(PrintSink& sink, TextView text) {
#if BBS_AVX2_PATH
  if (platform::has_avx2) {
    print_text_line_wide(sink, text);
    return;
  }
#endif
  if (&sink != &the_screen_sink || !screen_put_plain_line(text.data(), text.size())) {
    print_text_line_in_room(sink, text);
  }
}

bool detail::print_screen_line(PrintSink& sink, const TextView* texts, size_t count,
                               uint32_t plain) {
  return &sink == &the_screen_sink && screen_put_plain_texts_line(texts, count, plain);
}

detail::NumberItem detail::number_item(int32_t value) {
  return integer_chars(value);
}

detail::NumberItem detail::number_item(float value) {
  return single_chars(value);
}

detail::NumberItem detail::number_item(double value) {
  return double_chars(value);
}

Text format_number(int32_t value) {
  return Text(TextView(integer_chars(value)));
}

Text format_number(float value) {
  return Text(TextView(single_chars(value)));
}

Text format_number(double value) {
  return Text(TextView(double_chars(value)));
}

}  // namespace rt
