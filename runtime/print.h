// File: print.h
// Print statements: text, number and tab items written to a PrintSink (the screen
// or a file channel) with the item rules, and the number forms.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/text.h"

namespace rt {

// The width that stands for "no limit": a file line is never broken.
constexpr int kUnlimitedWidth = 255;

// The target of one print statement: four operations, everything else is built
// on them; and the blanks of a tab, which a sink may write faster than as text.
class PrintSink {
 public:
  virtual ~PrintSink() = default;
  // The current column, 1-based (81 on the screen right after column 80 was written).
  virtual int column() const = 0;
  // 80 on the screen; 255 (no limit) in a file. A sink's width does not change
  // while it is printed on, so it is held here, where each item reads it.
  int width() const { return width_; }
  // Writes the characters in order.
  virtual void write(const char* bytes, size_t n) = 0;
  // Ends the line: a new screen row, or CR LF in a file.
  virtual void line_end() = 0;
  // Writes n blanks, as write does; nothing for n of 0 or below.
  virtual void write_blanks(int n);

 protected:
  explicit PrintSink(int width) : width_(width) {}
  void set_width(int width) { width_ = width; }

 private:
  int width_;  // the columns of a line; 255 stands for no limit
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

// The characters of a number item: sign position, digits, one trailing blank.
// Examples: format_number(1) is " 1 "; format_number(-5) is "-5 ";
// format_number(1e7f) is " 1E+07 "; format_number(0.5f) is " .5 ".
Text format_number(int32_t value);
Text format_number(float value);
Text format_number(double value);

}  // namespace rt
