// File: print_test.cpp
// Number forms, and text, number and tab items on the screen and on a file-like sink.
#include "runtime/print.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "runtime/screen.h"
#include "tests/support/run_fixture.h"

namespace {

using testing_support::RunFixture;

// A sink like a file channel's: width 255, an 8-bit count of the characters of
// code 20h or above since the last line end, CR LF line ends.
class FileLikeSink : public rt::PrintSink {
 public:
  FileLikeSink() : rt::PrintSink(255) {}
  int column() const override { return 1 + count_; }
  void line_end() override {
    out += "\r\n";
    count_ = 0;
  }
  std::string out;

 private:
  void write_out(const char* bytes, size_t n) override {
    out.append(bytes, n);
    for (size_t i = 0; i < n; ++i) {
      if (static_cast<uint8_t>(bytes[i]) >= 0x20) count_ = static_cast<uint8_t>(count_ + 1);
    }
  }
  uint8_t count_ = 0;
};

TEST(FormatNumber, integers) {
  struct Case {
    int32_t value;
    const char* text;
  };
  const Case cases[] = {
      {1, " 1 "},
      {0, " 0 "},
      {-5, "-5 "},
      {12, " 12 "},
      {100, " 100 "},
      {-32768, "-32768 "},
      {32767, " 32767 "},
      {10000000, " 10000000 "},
      {INT32_MAX, " 2147483647 "},
      {INT32_MIN, "-2147483648 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(rt::format_number(c.value), c.text);
  }
}

TEST(FormatNumber, single_precision) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {1.0f, " 1 "},
      {0.0f, " 0 "},
      {-0.0f, " 0 "},
      {-5.0f, "-5 "},
      {25.0f, " 25 "},
      {100.0f, " 100 "},
      {1234567.0f, " 1234567 "},
      {9999999.0f, " 9999999 "},  // seven digits print in full
      {1e7f, " 1E+07 "},          // ten million switches to scientific
      {-1e7f, "-1E+07 "},
      {12345678.0f, " 1.234568E+07 "},    // eight digits: seven significant
      {16777216.0f, " 1.677722E+07 "},    // 2^24
      {2147483648.0f, " 2.147484E+09 "},  // 2^31, beyond a 32-bit integer
      {-2147483648.0f, "-2.147484E+09 "},
      {4294967296.0f, " 4.294967E+09 "},  // 2^32, beyond an unsigned one
      {0.5f, " .5 "},
      {-0.25f, "-.25 "},
      {0.1f, " .1 "},
      {0.1f + 0.2f, " .3 "},
      {1.5f, " 1.5 "},
      {123.456f, " 123.456 "},
      {0.0001f, " .0001 "},
      {1e-7f, " .0000001 "},  // the last fixed form below one
      {1.5e-7f, " 1.5E-07 "},
      {1e-8f, " 1E-08 "},
      {2.5e-12f, " 2.5E-12 "},
      {1.0f / 3.0f, " .3333333 "},
      {2.0f / 3.0f, " .6666667 "},
      {1.2345675f, " 1.234568 "},   // rounded up, 1.23456752...
      {9999999.5f, " 1E+07 "},      // the nearest single is ten million
      {0.01f, " .01 "},             // 9.999999776...E-03: carry through nines
      {1e-6f, " .000001 "},         // 9.999999974...E-07
      {99999997952.0f, " 1E+11 "},  // 9.999999795...E+10
      {FLT_MAX, " 3.402823E+38 "},
      {-FLT_MAX, "-3.402823E+38 "},
      {FLT_MIN, " 1.175494E-38 "},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45 "},  // the smallest single
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(rt::format_number(c.value), c.text);
  }
}

// Every whole single below 100,000, the neighbours of each power of ten and
// each number ending in 99, then random ones up to the last seven-digit
// number, of either sign, show their digits in full, as the integers do; the
// neighbours of ten million (where scientific notation starts) and of 2^24
// (where a counter of singles stops) do not.
TEST(FormatNumber, whole_singles_of_up_to_seven_digits_show_all_their_digits) {
  auto expect_whole = [](int32_t value) {
    ASSERT_EQ(rt::format_number(static_cast<float>(value)), rt::format_number(value)) << value;
  };
  for (int32_t value = 0; value < 100000; ++value) expect_whole(value);
  // Where the count of digits changes, and the digit pairs of the longest
  // numbers, which come from a fraction rounded up, carry.
  for (int32_t power = 10; power <= 10000000; power *= 10) {
    for (int32_t value = power - 300; value < std::min(power + 300, 10000000); ++value) {
      expect_whole(value);
      expect_whole(-value);
    }
  }
  for (int32_t value = 99; value < 10000000; value += 100) expect_whole(value);
  std::mt19937 random(1024);
  for (int round = 0; round < 200000; ++round) {
    const auto value = static_cast<int32_t>(random() % 10000000);
    expect_whole(round % 2 == 0 ? value : -value);
  }
  expect_whole(9999999);
  expect_whole(-9999999);
  EXPECT_EQ(rt::format_number(10000001.0f), " 1E+07 ");
  EXPECT_EQ(rt::format_number(16777215.0f), " 1.677722E+07 ");
  EXPECT_EQ(rt::format_number(16777216.0f + 1.0f), " 1.677722E+07 ") << "2^24 + 1 is 2^24";
  EXPECT_EQ(rt::format_number(5000000.5f), " 5000001 ") << "not whole: rounded to 7 digits";
  EXPECT_EQ(rt::format_number(-0.0f), " 0 ");
}

// A counter of singles that grows by one, each value formatted right after
// the one before it (as a progress line does), gives each value's own item:
// from zero up, across every change in the count of digits, into scientific
// notation at ten million and where adding one no longer moves the counter
// (2^24), from below zero up through it; and a counter that skips, goes back
// or is formatted among other numbers. Whole values below ten million are
// checked against the integers' digits, the rest against the value formatted
// after another whole number.
TEST(FormatNumber, a_counter_of_singles_growing_by_one_shows_each_value) {
  auto expect_item = [](float value) {
    if (std::fabs(value) < 1e7f && value == std::trunc(value)) {
      ASSERT_EQ(rt::format_number(value), rt::format_number(static_cast<int32_t>(value))) << value;
      return;
    }
    const rt::Text item = rt::format_number(value);
    rt::format_number(7.0f);  // another whole number's item in between
    ASSERT_EQ(rt::format_number(value), item) << value;
  };
  auto count = [&](float from, float to) {
    for (float value = from; value <= to; value = value + 1) {
      expect_item(value);
      if (value + 1 == value) break;  // 2^24: the counter stays where it is
    }
  };
  count(0, 100000);
  for (float power = 1e3f; power <= 1e7f; power *= 10) count(power - 30, power + 30);
  count(9999990, 10000010);
  EXPECT_EQ(rt::format_number(9999999.0f), " 9999999 ");
  EXPECT_EQ(rt::format_number(10000000.0f), " 1E+07 ");
  count(16777200, 16777220);
  count(-120, 20);
  count(-0.0f, 12);
  // Skipping a value, going back, the same value twice, other numbers between.
  const float others[] = {41, 42, 44, 43, 43, 42, 41.5f, 42, -43, 43, 1e20f, 44, 45, std::nanf(""),
                          46, 49, 50, 8,  9,  10, 11,    99, 100, 101};
  for (const float value : others) expect_item(value);
}

TEST(FormatNumber, double_precision) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {1.0, " 1 "},
      {-0.0, " 0 "},
      {0.1, " .1 "},
      {0.3, " .3 "},
      {-2.5, "-2.5 "},
      {1e15, " 1000000000000000 "},
      {9007199254740992.0, " 9007199254740992 "},  // sixteen digits print in full
      {1e16, " 1D+16 "},
      {123456789012345678.0, " 1.234567890123457D+17 "},
      {1.0 / 3.0, " .3333333333333333 "},
      {2.0 / 3.0, " .6666666666666666 "},  // .66666666666666663 as a double
      {1e-16, " .0000000000000001 "},
      {1.5e-16, " 1.5D-16 "},
      {1e-17, " 1D-17 "},
      {-2.5e-12, "-.0000000000025 "},  // fixed down to 10^-16
      {-2.5e-20, "-2.5D-20 "},
      {1e100, " 1D+100 "},
      {1e-100, " 1D-100 "},
      {DBL_MAX, " 1.797693134862316D+308 "},
      {16777216.0, " 16777216 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(rt::format_number(c.value), c.text);
  }
}

TEST(FormatNumber, non_finite_values_give_a_form_not_a_crash) {
  EXPECT_EQ(rt::format_number(std::numeric_limits<float>::infinity()), " INF ");
  EXPECT_EQ(rt::format_number(-std::numeric_limits<double>::infinity()), "-INF ");
  EXPECT_EQ(rt::format_number(std::nanf("")), " NAN ");
}

// Statements on a file-like sink: the exact characters, line ends included.
TEST(PrintItems, statements_from_the_programs) {
  FileLikeSink sink;
  rt::print_text(sink, "WRITING LINE # ");
  rt::print_number(sink, 1.0f);
  rt::print_end_line(sink);
  rt::print_text(sink, "Number of files added to ");
  rt::print_text(sink, "UPLOADLG.DEF");
  rt::print_text(sink, " is ");
  rt::print_number(sink, int32_t{5});
  rt::print_end_line(sink);
  rt::print_text(sink, " is ");
  rt::print_number(sink, int32_t{0});
  rt::print_end_line(sink);
  rt::print_text(sink, "Found file listed in UPLOADLG.DEF on line  #");
  rt::print_number(sink, 12.0f);
  rt::print_end_line(sink);
  rt::print_number(sink, int16_t{-32768});
  rt::print_text(sink, "");
  rt::print_end_line(sink);
  EXPECT_EQ(sink.out,
            "WRITING LINE #  1 \r\n"
            "Number of files added to UPLOADLG.DEF is  5 \r\n"
            " is  0 \r\n"
            "Found file listed in UPLOADLG.DEF on line  # 12 \r\n"
            "-32768 \r\n");
}

TEST(PrintItems, file_lines_are_never_broken) {
  FileLikeSink sink;
  rt::print_text(sink, std::string(250, 'a'));
  rt::print_text(sink, std::string(64, 'b'));
  rt::print_number(sink, int32_t{123});
  EXPECT_EQ(sink.out, std::string(250, 'a') + std::string(64, 'b') + " 123 ");
}

TEST(PrintItems, file_tabs) {
  struct Case {
    const char* name;
    int start_length;  // characters written before the tab
    int n;
    std::string expected;
  };
  const Case cases[] = {
      {"forward", 10, 33, std::string(10, 'x') + std::string(22, ' ')},
      {"to the column", 32, 33, std::string(32, 'x')},
      {"back", 40, 33, std::string(40, 'x') + "\r\n" + std::string(32, ' ')},
      // 300 characters leave the 8-bit column at 45, past 33.
      {"past 256", 300, 33, std::string(300, 'x') + "\r\n" + std::string(32, ' ')},
      // 270 characters leave it at 15, before 33.
      {"wrapped before", 270, 33, std::string(270, 'x') + std::string(18, ' ')},
      {"zero", 0, 0, ""},
      {"negative", 5, -7, std::string(5, 'x') + "\r\n"},
      {"255 is column 255", 0, 255, std::string(254, ' ')},
      {"256 wraps to 1", 3, 256, std::string(3, 'x') + "\r\n"},
      {"most negative", 0, -32768, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileLikeSink sink;
    rt::print_text(sink, std::string(static_cast<size_t>(c.start_length), 'x'));
    rt::print_tab(sink, c.n);
    EXPECT_EQ(sink.out, c.expected);
  }
}

class ScreenPrintTest : public RunFixture {
 protected:
  ScreenPrintTest() { rt::screen_clear(); }
  rt::PrintSink& screen = rt::screen_sink();
  void at_column(int col) { rt::screen_locate(rt::current_run().screen.cursor_row, col); }
};

TEST_F(ScreenPrintTest, sink_operations) {
  EXPECT_EQ(screen.width(), 80);
  EXPECT_EQ(screen.column(), 1);
  screen.write("abc", 3);
  EXPECT_EQ(screen.column(), 4);
  screen.line_end();
  EXPECT_EQ(run.screen.cursor_row, 2);
  EXPECT_EQ(screen.column(), 1);
  rt::print_text(screen, std::string(80, 'z'));
  EXPECT_EQ(screen.column(), 81);
}

TEST_F(ScreenPrintTest, text_of_64_fits_at_column_1_but_not_at_column_20) {
  const std::string record(64, 'r');
  rt::print_text(screen, record);
  rt::print_end_line(screen);
  EXPECT_EQ(row(1), record);

  rt::print_text(screen, std::string(19, 's'));
  rt::print_text(screen, record);
  EXPECT_EQ(row(2), std::string(19, 's'));
  EXPECT_EQ(row(3), record);
  EXPECT_EQ(run.screen.cursor_row, 3);
  EXPECT_EQ(run.screen.cursor_col, 65);
}

TEST_F(ScreenPrintTest, line_of_80_takes_one_row_and_longer_lines_run_over) {
  rt::print_text(screen, std::string(80, 'a'));
  rt::print_end_line(screen);
  rt::print_text(screen, std::string(100, 'b'));  // at column 1: no line end first
  rt::print_end_line(screen);
  rt::print_text(screen, "cc");
  rt::print_text(screen, std::string(100, 'd'));  // after "cc": a line end first
  rt::print_end_line(screen);
  EXPECT_EQ(row(1), std::string(80, 'a'));
  EXPECT_EQ(row(2), std::string(80, 'b'));
  EXPECT_EQ(row(3), std::string(20, 'b'));
  EXPECT_EQ(row(4), "cc");
  EXPECT_EQ(row(5), std::string(80, 'd'));
  EXPECT_EQ(row(6), std::string(20, 'd'));
  EXPECT_EQ(run.screen.cursor_row, 7);
  EXPECT_EQ(run.screen.cursor_col, 1);
}

TEST_F(ScreenPrintTest, number_that_would_pass_column_80_starts_a_new_line) {
  struct Case {
    int column;
    bool new_line;
  };
  for (Case c : {Case{76, false}, Case{77, true}, Case{78, true}, Case{1, false}}) {
    SCOPED_TRACE(c.column);
    rt::screen_clear();
    rt::screen_locate(5, c.column);
    rt::print_number(screen, 123.0f);
    int row_of_number = c.new_line ? 6 : 5;
    EXPECT_EQ(row(row_of_number), std::string(c.new_line ? 0 : c.column - 1, ' ') + " 123");
    EXPECT_EQ(run.screen.cursor_row, row_of_number);
  }
}

TEST_F(ScreenPrintTest, empty_text) {
  // At column 81 an empty text fits and writes nothing.
  rt::print_text(screen, std::string(80, 'a'));
  rt::print_text(screen, "");
  EXPECT_EQ(screen.column(), 81);
  EXPECT_EQ(run.screen.cursor_row, 1);
  rt::print_end_line(screen);
  // An empty text ended on its own is an empty line.
  rt::print_text(screen, "");
  rt::print_end_line(screen);
  rt::print_text(screen, "x");
  EXPECT_EQ(row(2), "");
  EXPECT_EQ(row(3), "x");
}

// What a print statement leaves on the screen and the printer.
struct StatementOutcome {
  std::vector<platform::Cell> cells;  // rows 1 to 25
  int cursor_row, cursor_col;
  int shown_row, shown_col;  // the display's cursor
  std::string printed;       // the printer's bytes
  bool operator==(const StatementOutcome&) const = default;
};

struct LineCase {
  const char* name;
  int row, col;  // where the cursor stands (81: after a full row)
  std::string text;
  bool echo;                       // printer echo on
  int to_row, text_row, text_col;  // the cursor's row after; where the text begins
};

// The ways a statement of one text and its line end is made.
enum class StatementForm {
  one_text,   // print_line of a TextView
  items,      // print_line's form of items, of a Text
  two_items,  // print_text, then print_end_line
};

// A print statement on a labelled screen, the cursor at row and col (81:
// after a full row), with printer echo on or off.
template <typename Statement>
StatementOutcome statement_outcome(int row, int col, bool echo, Statement statement) {
  testing_support::FakeRun fake;
  rt::PrintSink& screen = rt::screen_sink();
  rt::screen_clear();
  for (int r = 1; r <= 24; ++r) {
    rt::screen_locate(r, 1);
    rt::print_text(screen, "R" + std::to_string(r));
  }
  rt::screen_locate(row, std::min(col, 80));
  if (col == 81) rt::print_text(screen, "x");
  fake.run.frame.printer_echo = echo;
  statement(screen);
  StatementOutcome out{{},
                       fake.run.screen.cursor_row,
                       fake.run.screen.cursor_col,
                       fake.display.cursor_row(),
                       fake.display.cursor_col(),
                       fake.files.devices["LPT1"]};
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) out.cells.push_back(fake.display.cell(r, c));
  }
  return out;
}

// A statement of one text and its line end on a labelled screen, in one of
// its forms.
StatementOutcome print_statement(const LineCase& c, StatementForm form) {
  return statement_outcome(c.row, c.col, c.echo, [&](rt::PrintSink& screen) {
    if (form == StatementForm::one_text) {
      rt::print_line(screen, rt::TextView(c.text));
    } else if (form == StatementForm::items) {
      rt::print_line(screen, rt::Text(c.text));
    } else {
      rt::print_text(screen, c.text);
      rt::print_end_line(screen);
    }
  });
}

// print_line leaves what its two items leave, of a TextView (which the
// screen may take in one step) and of a Text (its form of items), on every
// path: the text that fits (on a row inside the window, on row 24 and row 25,
// which scroll), the text that does not (a line end first, or at column 1
// running over), column 81, printer echo, control bytes, glyphs and the empty
// text. The rows the window scrolled show where the text went.
TEST(PrintLine, is_a_text_item_then_the_line_end) {
  const std::string record(64, 'r');
  const LineCase cases[] = {
      {"fits on a window row", 5, 1, record, false, 6, 5, 1},
      {"fits on row 24: the window scrolls", 24, 1, record, false, 24, 23, 1},
      {"fits on row 25", 25, 1, record, false, 24, 25, 1},
      {"ends in column 80", 10, 17, record, false, 11, 10, 17},
      {"one past column 80: a line end first", 10, 18, record, false, 12, 11, 1},
      {"at column 81", 3, 81, "abc", false, 5, 4, 1},
      {"at column 81 on row 24", 24, 81, "abc", false, 24, 23, 1},
      {"longer than a row at column 1", 24, 1, std::string(100, 'l'), false, 24, 22, 1},
      {"printer echo", 24, 1, "echoed", true, 24, 23, 1},
      {"control bytes", 24, 1, "a\tb\x01c\x1d", false, 24, 23, 1},
      {"glyphs", 7, 1, "\xb0\xdb mark", false, 8, 7, 1},
      {"empty", 7, 10, "", false, 8, 7, 10},
      {"empty on row 24", 24, 10, "", false, 24, 23, 10},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    const StatementOutcome one = print_statement(c, StatementForm::one_text);
    EXPECT_TRUE(one == print_statement(c, StatementForm::two_items));
    EXPECT_TRUE(print_statement(c, StatementForm::items) == one);
    EXPECT_EQ(one.cursor_row, c.to_row);
    EXPECT_EQ(one.cursor_col, 1);
    if (!c.text.empty()) {
      const platform::Cell first = one.cells[size_t((c.text_row - 1) * 80 + c.text_col - 1)];
      EXPECT_EQ(first.ch, static_cast<uint8_t>(c.text[0]));
    }
    EXPECT_EQ(one.printed, c.echo ? c.text + "\r" : "");
  }
}

// print_line of texts and numbers leaves what its items leave one at a time,
// on every path: the line that fits (inside the window, on row 24 and row 25,
// which scroll), a number or a text that does not fit (a line end before it),
// column 81, printer echo, control bytes, glyphs, empty texts, and numbers of
// every form (negative, a fraction, past where a single counts by one).
TEST(PrintLine, of_texts_and_numbers_is_its_items_then_the_line_end) {
  struct Case {
    const char* name;
    int row, col;
    std::string text;
    float number;
    bool echo;
  };
  const Case cases[] = {
      {"the progress line", 12, 20, "WRITING LINE # ", 123456, false},
      {"on row 24: the window scrolls", 24, 1, "WRITING LINE # ", 1, false},
      {"on row 25", 25, 1, "LINE ", 9999999, false},
      {"ends in column 80", 10, 69, "LINE ", 99999, false},
      {"the number one past column 80", 10, 70, "LINE ", 99999, false},
      {"the text past column 80", 10, 78, "LINE ", 5, false},
      {"at column 81", 3, 81, "LINE ", 5, false},
      {"printer echo", 24, 1, "LINE ", 5, true},
      {"control bytes", 5, 1, "a	b", 5, false},
      {"glyphs", 7, 1, "°Û ", 5, false},
      {"an empty text", 7, 10, "", 5, false},
      {"negative and a fraction", 7, 10, "AT ", -2.5f, false},
      {"past counting by one", 7, 10, "AT ", 16777217.0f, false},
      {"large", 7, 10, "AT ", 1e20f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StatementOutcome line = statement_outcome(
        c.row, c.col, c.echo, [&](rt::PrintSink& s) { rt::print_line(s, c.text, c.number); });
    const StatementOutcome items = statement_outcome(c.row, c.col, c.echo, [&](rt::PrintSink& s) {
      rt::print_text(s, c.text);
      rt::print_number(s, c.number);
      rt::print_end_line(s);
    });
    EXPECT_TRUE(line == items);
    EXPECT_EQ(line.cursor_col, 1);
    const StatementOutcome two = statement_outcome(c.row, c.col, c.echo, [&](rt::PrintSink& s) {
      rt::print_line(s, c.number, c.text, c.number);
    });
    EXPECT_TRUE(two == statement_outcome(c.row, c.col, c.echo, [&](rt::PrintSink& s) {
                  rt::print_number(s, c.number);
                  rt::print_text(s, c.text);
                  rt::print_number(s, c.number);
                  rt::print_end_line(s);
                }));
  }
}

TEST_F(ScreenPrintTest, tabs) {
  struct Case {
    const char* name;
    int from;  // cursor column before the tab (81: after a full row)
    int n;
    int to_row, to_col;
  };
  const Case cases[] = {
      {"forward", 10, 33, 1, 33},  {"to the column", 33, 33, 1, 33}, {"back", 40, 33, 2, 33},
      {"zero", 5, 0, 2, 1},        {"zero at 1", 1, 0, 1, 1},        {"negative", 1, -3, 1, 1},
      {"80", 1, 80, 1, 80},        {"81 is column 1", 5, 81, 2, 1},  {"modulo 80", 1, 170, 1, 10},
      {"full row", 81, 80, 2, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rt::screen_clear();
    rt::print_text(screen, std::string(static_cast<size_t>(c.from - 1), 'x'));
    rt::print_tab(screen, c.n);
    EXPECT_EQ(run.screen.cursor_row, c.to_row);
    EXPECT_EQ(run.screen.cursor_col, c.to_col);
    // What lies between the text and the cursor is blanks only.
    EXPECT_EQ(row(1), std::string(static_cast<size_t>(std::min(c.from - 1, 80)), 'x'));
    EXPECT_EQ(row(2), "");
  }
}

}  // namespace
