// File: print.h
// Print statements: text, number and tab items written to a PrintSink (the screen
// or a file channel) with the item rules, and the number forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "runtime/column_scan.h"
#include "runtime/text.h"

namespace rt {

// The width that stands for "no limit": a file line is never broken.
constexpr int kUnlimitedWidth = 255;

// Room in a sink's buffer that print items fill themselves: an item's bytes that
// fit are stored at `next`, and the column counted, without a call of the sink.
// The 15 bytes behind `end` may be read and written over too (bytes are
// counted and blanks stored sixteen at a time). Only a disk file's sink lends
// a room with space in it: its width is unlimited, its column is the room's
// and its line end is CR LF, so the items need not ask the sink.
struct PrintRoom {
  char* next = nullptr;  // where the next byte goes
  char* end = nullptr;   // the end of the room
  // The column, counted as a file's: 0 stands for column 1, a CR goes back to
  // it, each byte of 20h or more advances by one (in 8 bits), others leave it.
  uint8_t column = 0;
};

// The target of one print statement: four operations, everything else is built
// on them. A sink that gathers its bytes in a buffer (a disk file's) lends the
// items the room left in it, and keeps its column there.
class PrintSink {
 public:
  virtual ~PrintSink() = default;
  // The current column, 1-based (81 on the screen right after column 80 was written).
  virtual int column() const = 0;
  // 80 on the screen; 255 (no limit) in a file. A sink's width does not change
  // while it is printed on, so it is held here, where each item reads it.
  int width() const { return width_; }
  // Writes the characters in order: into the room when they fit, else through
  // the sink's write_out.
  void write(const char* bytes, size_t n);
  // Ends the line: a new screen row, or CR LF in a file.
  virtual void line_end() = 0;
  // Writes n blanks, as write does; nothing for n of 0 or below.
  void write_blanks(int n);
  // The room the sink lends; an empty one when it lends none.
  PrintRoom& room() const { return *room_; }

 protected:
  // A sink without room (null) hands every byte to write_out.
  explicit PrintSink(int width, PrintRoom* room = nullptr);
  void set_width(int width) { width_ = width; }
  // Writes bytes that do not fit in the room (all of them, for a sink without).
  virtual void write_out(const char* bytes, size_t n) = 0;

 private:
  int width_;        // the columns of a line; 255 stands for no limit
  PrintRoom* room_;  // the room the sink lends; an empty one when it has none
};

// The screen's sink.
PrintSink& screen_sink();

// A text item: a line end first when it does not fit and the column is not 1.
void print_text(PrintSink& sink, TextView text);
// A number item: format_number of the value, with the text item's rule.
void print_number(PrintSink& sink, int32_t value);
void print_number(PrintSink& sink, float value);
void print_number(PrintSink& sink, double value);
// Moves to column n: blanks, or a line end and blanks when n is left of the column.
void print_tab(PrintSink& sink, int n);
// The end of the statement: the sink's line end.
void print_end_line(PrintSink& sink);
// A tab item of print_line: print_tab's move to the column.
struct Tab {
  int column;  // the column to move to, as print_tab's n
};
// A print statement of text, number and tab items that ends the line: the
// bytes of print_text, print_number or print_tab of each item in turn, then
// print_end_line. On a disk file whose room holds the whole line, the items are
// stored there together. Example: print_line(sink, "A", Tab{5}, "B") writes
// "A   B" and CR LF on a file. On the screen a line of texts and numbers that
// is plain and fits on the row goes with its line end in one step.
template <typename... Items>
void print_line(PrintSink& sink, const Items&... items);

// The characters of a number item: sign position, digits, one trailing blank.
// Examples: format_number(1) is " 1 "; format_number(-5) is "-5 ";
// format_number(1e7f) is " 1E+07 "; format_number(0.5f) is " .5 ".
Text format_number(int32_t value);
Text format_number(float value);
Text format_number(double value);

// ---- the inline parts of print_line ----

namespace detail {

// The most blanks of a tab that are stored into the room in one go.
constexpr unsigned kShortTab = 32;

// A number item of print_line: its characters, format_number's, made before
// the line is written, and taken as a text item from then on.
struct NumberItem {
  // Sign position, digits, trailing blank; the longest item is the sign, the
  // point, 15 zeros, 16 digits and the blank.
  char chars[40];
  size_t size = 0;  // how many of chars are the item's
  operator TextView() const { return TextView(chars, size); }
};
NumberItem number_item(int32_t value);
NumberItem number_item(float value);
NumberItem number_item(double value);

// A print line's item as the line writes it: a number as its characters,
// any other item as it is.
inline NumberItem line_item(int32_t value) {
  return number_item(value);
}
inline NumberItem line_item(float value) {
  return number_item(value);
}
inline NumberItem line_item(double value) {
  return number_item(value);
}
template <typename Item>
inline const Item& line_item(const Item& item) {
  return item;
}

// The most bytes an item stores into the room: a text its own, a tab the
// blanks it stores at once.
inline size_t most_bytes(TextView text) {
  return text.size();
}
inline size_t most_bytes(Tab) {
  return kShortTab;
}

// A line on its way into a room: where its next byte goes and its column, kept
// apart from the room's until the whole line is stored.
struct LineInRoom {
  char* next;       // where the next byte goes
  unsigned column;  // the column, 0 for column 1, not yet in 8 bits
};

// Stores a text; false when it holds a byte below 20h, whose column the
// items' own rules count.
inline bool store_item(LineInRoom& line, TextView text) {
  if (!copy_printable(line.next, text.data(), text.size())) return false;
  line.next += text.size();
  line.column += unsigned(text.size());
  return true;
}

// Stores a tab's blanks; false for a tab to a column already passed, more
// than kShortTab blanks ahead, or beyond the line's 255 columns.
inline bool store_item(LineInRoom& line, Tab tab) {
  // Counted in unsigned: a column already passed gives a large count. A target
  // inside the line and at most kShortTab ahead keeps the column below 256.
  const unsigned blanks = unsigned(tab.column) - 1u - line.column;
  if (blanks > kShortTab || tab.column > kUnlimitedWidth) return false;
  fill_blanks_in_block(line.next, kShortTab);  // a fixed length: two stores
  line.next += blanks;
  line.column += blanks;
  return true;
}

// The items one at a time, then the line end: the way of a line that the room
// cannot take whole, or whose items need the column counted. Out of line.
inline void print_item(PrintSink& sink, TextView text) {
  print_text(sink, text);
}
inline void print_item(PrintSink& sink, Tab tab) {
  print_tab(sink, tab.column);
}
template <typename... Items>
[[gnu::noinline, gnu::cold]] void print_items_and_end(PrintSink& sink, const Items&... items) {
  (print_item(sink, items), ...);
  print_end_line(sink);
}

// The line stored into the room when its longest form fits there with a byte
// to spare (then the sink is a disk file's: 255 wide, CR LF), and every item
// is stored by the plain rule; else item by item. A line given up half-way
// leaves the room as it was: its bytes so far are written over.
template <typename... Items>
inline void print_line_in_room(PrintSink& sink, const Items&... items) {
  PrintRoom& room = sink.room();
  const size_t most = (size_t{2} + ... + detail::most_bytes(items));
  if (most < size_t(room.end - room.next)) {
    detail::LineInRoom line{room.next, room.column};
    if ((detail::store_item(line, items) && ...)) {
      std::memcpy(line.next, "\r\n", 2);
      room.next = line.next + 2;
      room.column = 0;
      return;
    }
  }
  print_items_and_end(sink, items...);
}

// print_line of one text: the screen's one step where it takes the line, else
// print_line_in_room. Out of line.
void print_text_line(PrintSink& sink, TextView text);

// print_line of texts (numbers made texts) on the screen, when together they
// are plain and fit on the row: with their line end in the screen's one
// step. false, and nothing written, when the sink is not the screen's or the
// texts are not such. Out of line.
// A bit of `plain` for each text known to be plain (bit 0 the first): the
// numbers' characters.
bool print_screen_line(PrintSink& sink, const TextView* texts, size_t count, uint32_t plain);

// Whether a print line's items are one text alone.
template <typename... Items>
constexpr bool kOneText = sizeof...(Items) == 1 && (!std::is_same_v<Items, Tab> && ...);

// Whether any of a print line's items is a number.
template <typename... Items>
constexpr bool kHasNumber = (std::is_arithmetic_v<Items> || ...);

// print_line of items among which numbers stood, made texts: a line of texts
// alone, the counters of a progress line, is tried on the screen first, as a
// sink of limited width may be.
template <typename... Items>
inline void print_line_of_numbers(PrintSink& sink, const Items&... items) {
  if constexpr ((!std::is_same_v<Items, Tab> && ...)) {
    if (sink.width() != kUnlimitedWidth) {
      const TextView texts[] = {TextView(items)...};
      // The items that are numbers' characters, a bit each, known to be plain.
      uint32_t plain = 0, bit = 1;
      ((plain |= std::is_same_v<Items, NumberItem> ? bit : 0, bit <<= 1), ...);
      if (print_screen_line(sink, texts, sizeof...(Items), plain)) return;
    }
  }
  print_line_in_room(sink, items...);
}

}  // namespace detail

template <typename... Items>
inline void print_line(PrintSink& sink, const Items&... items) {
  if constexpr (detail::kHasNumber<Items...>) {
    detail::print_line_of_numbers(sink, detail::line_item(items)...);
  } else if constexpr (detail::kOneText<Items...>) {
    detail::print_text_line(sink, TextView(items...));
  } else {
    detail::print_line_in_room(sink, items...);
  }
}

}  // namespace rt
