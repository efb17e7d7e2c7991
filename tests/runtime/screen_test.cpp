// File: screen_test.cpp
// The text screen on the memory display: rows, the column-81 state, scrolling of
// the window, the control bytes, locating, the function-key line and the fast path.
#include "runtime/screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/cell_scan.h"
#include "tests/support/run_fixture.h"

namespace {

using namespace std::string_literals;
using testing_support::error_of;
using testing_support::RunFixture;

// Each number starts eight columns after the one before, from column 1 to 73, so the "1" of "10"
// is in column 73 and its "0" in column 74.
constexpr char kFunctionKeyLine[] =
    "1       2       3       4       5       6       7       8       9       10";

// Two runs that were given the same writes in two ways show the same screen:
// every cell, the screen's cursor and the display's.
void expect_same_screen(const rt::Run& a, const platform::MemoryDisplay& a_display,
                        const rt::Run& b, const platform::MemoryDisplay& b_display) {
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      // An ASSERT in a helper leaves only the helper, so the first differing cell is reported once
      // and the calling test goes on.
      ASSERT_EQ(a_display.cell(r, c), b_display.cell(r, c)) << r << "," << c;
    }
  }
  EXPECT_EQ(a.screen.cursor_row, b.screen.cursor_row);
  EXPECT_EQ(a.screen.cursor_col, b.screen.cursor_col);
  EXPECT_EQ(a_display.cursor_row(), b_display.cursor_row());
  EXPECT_EQ(a_display.cursor_col(), b_display.cursor_col());
}

// Shared steps for the tests below. The writing helpers go through the rt calls and so act on
// whichever run is current, which lets tests that open a RunScope on another run use them too.
// expect_cursor reads the fixture's own run and display, so it serves only while that run is
// current.
class ScreenTest : public RunFixture {
 protected:
  // Every test starts from a blank screen with the cursor at row 1, column 1.
  ScreenTest() { rt::screen_clear(); }

  void put(const std::string& bytes) { rt::screen_put_text(bytes.data(), bytes.size()); }
  // Sends the bytes one at a time, as the yardstick for the bulk path that put takes. The cast
  // keeps bytes from 0x80 up positive where char is signed.
  void put_each(const std::string& bytes) {
    for (char c : bytes) rt::screen_put_char(static_cast<uint8_t>(c));
  }
  // Writes "R<n>" at the start of every window row, "F" on row 25.
  void label_rows() {
    for (int r = 1; r <= 24; ++r) {
      rt::screen_locate(r, 1);
      put("R" + std::to_string(r));
    }
    // Row 25 can be located only while the function-key line is hidden, so label_rows must be
    // called before that line is shown.
    rt::screen_locate(25, 1);
    put("F");
  }
  void expect_cursor(int row, int col) {
    EXPECT_EQ(run.screen.cursor_row, row);
    EXPECT_EQ(run.screen.cursor_col, col);
    EXPECT_EQ(rt::screen_column(), col);
    // The display shows column 81 at column 80.
    EXPECT_EQ(display.cursor_row(), row);
    EXPECT_EQ(display.cursor_col(), col > 80 ? 80 : col);
  }
};

TEST_F(ScreenTest, clear_blanks_every_row_and_homes) {
  // Set before the clear, because the blanks take the current attribute. Column 80 is checked
  // below since no label reaches it, so its attribute can come only from the clear.
  run.screen.attribute = 0x1E;
  label_rows();
  rt::screen_locate(12, 35);
  rt::screen_clear();
  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ(row(r), "") << r;
    EXPECT_EQ(display.cell(r, 80).attr, 0x1E) << r;
  }
  expect_cursor(1, 1);
}

// After 80 characters the cursor waits at column 81 of the same row. The carriage return then
// moves to row 2, not row 3, so a full line followed by a line end leaves no empty row.
TEST_F(ScreenTest, line_of_eighty_characters_takes_one_row) {
  const std::string line(80, 'a');
  put(line);
  expect_cursor(1, 81);
  put("\r");
  expect_cursor(2, 1);
  put("b");
  EXPECT_EQ(row(1), line);
  EXPECT_EQ(row(2), "b");
}

TEST_F(ScreenTest, column_eighty_one_starts_a_new_row_only_for_the_next_character) {
  put(std::string(80, 'a'));
  put("b");
  expect_cursor(2, 2);
  EXPECT_EQ(row(2), "b");

  // 81 to 160 characters take two rows, 161 three.
  rt::screen_clear();
  // The 81st character opens row 2 and the 160th fills it, leaving the cursor at column 81 of row
  // 2, from where the return goes to row 3.
  put(std::string(160, 'c'));
  put("\r");
  expect_cursor(3, 1);
  rt::screen_clear();
  put(std::string(161, 'c'));
  expect_cursor(3, 2);
}

TEST_F(ScreenTest, carriage_return_and_line_feed_each_begin_a_row) {
  // "\r\n" therefore moves down twice and leaves row 2 empty, while the single "\n" moves down
  // once.
  put("ab\r\ncd\nef");
  EXPECT_EQ(row(1), "ab");
  EXPECT_EQ(row(2), "");
  EXPECT_EQ(row(3), "cd");
  EXPECT_EQ(row(4), "ef");
  expect_cursor(4, 3);
}

TEST_F(ScreenTest, new_line_on_row_24_scrolls_the_window_only) {
  run.screen.attribute = 0x1F;
  label_rows();
  rt::screen_locate(24, 5);
  rt::screen_newline();
  EXPECT_EQ(row(1), "R2");
  EXPECT_EQ(row(23), "R24");
  EXPECT_EQ(row(24), "");
  // The row that scrolls in is blanked with the current attribute, not with that of the text that
  // left.
  EXPECT_EQ(display.cell(24, 1).attr, 0x1F);
  EXPECT_EQ(row(25), "F");
  expect_cursor(24, 1);
}

TEST_F(ScreenTest, printing_past_column_80_on_row_24_scrolls) {
  label_rows();
  rt::screen_locate(24, 1);
  // The 80 characters fill row 24 without scrolling. The 81st scrolls, which carries the full row
  // to row 23, and is then written in column 1 of the new row.
  put(std::string(81, 'x'));
  EXPECT_EQ(row(1), "R2");
  EXPECT_EQ(row(23), std::string(80, 'x'));
  EXPECT_EQ(row(24), "x");
  EXPECT_EQ(row(25), "F");
  expect_cursor(24, 2);
}

// Row 25 is outside the scrolling window. A line end there moves rows 1 to 24 up by one, keeps the
// text of row 25 and puts the cursor on the freshly blanked row 24.
TEST_F(ScreenTest, new_line_on_row_25_scrolls_and_goes_to_row_24) {
  label_rows();
  rt::screen_locate(25, 2);
  put("G\r");
  EXPECT_EQ(row(1), "R2");
  EXPECT_EQ(row(23), "R24");
  EXPECT_EQ(row(24), "");
  EXPECT_EQ(row(25), "FG");
  expect_cursor(24, 1);
}

TEST_F(ScreenTest, text_running_off_row_25_continues_on_row_24) {
  label_rows();
  rt::screen_locate(25, 1);
  // The 80 characters overwrite the "F" and stop at column 81. The first "z" causes the scroll, so
  // "R24" is on row 23 by the time "zz" lands on row 24.
  put(std::string(80, 'y') + "zz");
  EXPECT_EQ(row(25), std::string(80, 'y'));
  EXPECT_EQ(row(23), "R24");
  EXPECT_EQ(row(24), "zz");
  expect_cursor(24, 3);
}

TEST_F(ScreenTest, locate_places_the_cursor_and_changes_nothing) {
  put("hello");
  struct Case {
    int row, col;
  };
  for (Case c : {Case{12, 10}, Case{12, 35}, Case{14, 1}, Case{24, 20}, Case{1, 80}, Case{25, 1},
                 Case{25, 80}}) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.col);
    rt::screen_locate(c.row, c.col);
    expect_cursor(c.row, c.col);
  }
  EXPECT_EQ(row(1), "hello");
}

// Rows run from 1 to 25 and columns from 1 to 80; column 81 can be reached by printing but not by
// locating. Row 25 is refused only while the function-key line is shown.
TEST_F(ScreenTest, locate_outside_the_screen_is_an_illegal_function_call) {
  struct Case {
    int row, col;
    bool function_keys;
  };
  const Case cases[] = {
      {0, 1, false},  {1, 0, false},  {1, 81, false},    {26, 1, false},
      {-1, 5, false}, {5, -1, false}, {32767, 1, false}, {25, 1, true},
      {25, 80, true}, {0, 0, true},   {12, 81, true},    {-32768, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.col << " keys " << c.function_keys);
    rt::show_function_key_line(c.function_keys);
    // A known position before each bad call shows that a refused locate leaves the cursor where it
    // was, with no half of the pair stored.
    rt::screen_locate(3, 7);
    EXPECT_EQ(error_of([&] { rt::screen_locate(c.row, c.col); }), rt::kIllegalFunctionCall);
    expect_cursor(3, 7);
  }
  // Row 24 stays addressable with the function-key line shown.
  rt::screen_locate(24, 80);
  expect_cursor(24, 80);
}

TEST_F(ScreenTest, tab_goes_to_the_column_after_the_next_multiple_of_eight) {
  struct Case {
    int from;
    int to_row, to_col;
  };
  // The target is the next column of the form 8k + 1 after the cursor: 8 goes to 9, but 9 goes on
  // to 17. From 73 to 80 the tab ends at column 81 of the same row. From 81 it first begins row 2
  // and then advances from column 1 to 9.
  const Case cases[] = {
      {1, 1, 9},   {9, 1, 17},  {8, 1, 9},   {2, 1, 9},  {16, 1, 17},
      {72, 1, 73}, {73, 1, 81}, {80, 1, 81}, {81, 2, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    rt::screen_clear();
    put(std::string(80, 'x'));  // tab blanks overwrite what is there
    rt::screen_locate(1, 1);
    if (c.from <= 80) {
      rt::screen_locate(1, c.from);
    } else {
      // Locating refuses column 81, so the row is printed full again to get there.
      put(std::string(80, 'x'));
    }
    put("\t");
    expect_cursor(c.to_row, c.to_col);
    if (c.to_row == 1) {
      std::string expected(80, 'x');
      // Columns from c.from up to the one before c.to_col turn blank. From 72 to 73 that is one
      // blank, and the x's on both sides stay.
      expected.replace(c.from - 1, c.to_col - c.from, c.to_col - c.from, ' ');
      EXPECT_EQ(display.row_bytes(1), expected);
    } else {
      EXPECT_EQ(display.row_bytes(2), std::string(80, ' '));
      EXPECT_EQ(row(1), std::string(80, 'x'));
    }
  }
}

// The first tab goes from column 1 to 9 and the second to 17, where the "A" lands.
TEST_F(ScreenTest, two_tabs_from_column_one) {
  put("\t\tA");
  EXPECT_EQ(row(1), std::string(16, ' ') + "A");
  expect_cursor(1, 18);
}

TEST_F(ScreenTest, cursor_move_bytes) {
  struct Case {
    uint8_t byte;
    int row, col;
    int to_row, to_col;
  };
  // Byte 0x0B homes the cursor; 0x1C, 0x1D, 0x1E and 0x1F move it right, left, up and down. Right
  // from column 80 or 81 goes to the next row, and left from column 1 to column 80 of the row
  // above. A move that would leave the window at the top or bottom, or leave row 25, does nothing,
  // so none of these bytes scrolls. Up keeps column 81 as it is.
  const Case cases[] = {
      {0x0B, 10, 30, 1, 1},   {0x0B, 25, 81, 1, 1},   {0x1C, 5, 10, 5, 11},  {0x1C, 5, 79, 5, 80},
      {0x1C, 5, 80, 6, 1},    {0x1C, 5, 81, 6, 1},    {0x1C, 23, 80, 24, 1}, {0x1C, 24, 80, 24, 80},
      {0x1C, 24, 81, 24, 81}, {0x1C, 25, 80, 25, 80}, {0x1D, 5, 10, 5, 9},   {0x1D, 5, 81, 5, 80},
      {0x1D, 5, 1, 4, 80},    {0x1D, 2, 1, 1, 80},    {0x1D, 1, 1, 1, 1},    {0x1D, 24, 1, 23, 80},
      {0x1D, 25, 1, 25, 1},   {0x1E, 5, 10, 4, 10},   {0x1E, 2, 81, 1, 81},  {0x1E, 1, 7, 1, 7},
      {0x1E, 24, 3, 23, 3},   {0x1E, 25, 3, 25, 3},   {0x1F, 5, 10, 6, 10},  {0x1F, 23, 4, 24, 4},
      {0x1F, 24, 4, 24, 4},   {0x1F, 25, 4, 25, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << std::hex << int(c.byte) << std::dec << " from " << c.row << "," << c.col);
    rt::screen_clear();
    if (c.col <= 80) {
      rt::screen_locate(c.row, c.col);
    } else {
      rt::screen_locate(c.row, 80);
      put("x");  // column 81 on that row
    }
    rt::screen_put_char(c.byte);
    expect_cursor(c.to_row, c.to_col);
    // The moves change no cell: the only text allowed is the "x" that brought the cursor to column
    // 81.
    for (int r = 1; r <= 25; ++r)
      EXPECT_EQ(row(r), r == c.row && c.col > 80 ? std::string(79, ' ') + "x" : "") << r;
  }
}

TEST_F(ScreenTest, form_feed_clears_the_screen) {
  label_rows();
  // Shown after the labels, because label_rows writes on row 25.
  rt::show_function_key_line(true);
  rt::screen_locate(10, 10);
  // The literal is split because a hex escape takes every hex digit that follows, and "c" and "d"
  // are such digits. The "ab" vanishes with the clear and "cd" starts at the home position.
  put("ab\x0c"
      "cd");
  for (int r = 2; r <= 24; ++r) EXPECT_EQ(row(r), "") << r;
  EXPECT_EQ(row(1), "cd");
  EXPECT_EQ(row(25), kFunctionKeyLine);
  expect_cursor(1, 3);
}

TEST_F(ScreenTest, control_bytes_without_action_show_their_glyphs) {
  std::string glyphs;
  // The loop stops at 0x1B because 0x1C to 0x1F move the cursor. Without the bell and 0x09 to
  // 0x0D, 22 bytes are left, so the cursor ends in column 23.
  for (int b = 0x00; b <= 0x1B; ++b) {
    if (b == 0x07 || (b >= 0x09 && b <= 0x0D)) continue;
    glyphs += static_cast<char>(b);
  }
  put(glyphs);
  // The first glyph is byte 0x00, so the row's raw bytes are compared over the whole length of the
  // string.
  EXPECT_EQ(display.row_bytes(1).substr(0, glyphs.size()), glyphs);
  expect_cursor(1, static_cast<int>(glyphs.size()) + 1);
}

TEST_F(ScreenTest, bell_beeps_and_leaves_the_cursor) {
  put("ab\a");
  rt::screen_put_char(0x07);
  EXPECT_EQ(display.beeps, 2);
  EXPECT_EQ(row(1), "ab");
  expect_cursor(1, 3);
  // At column 81 the bell starts no new row.
  rt::screen_clear();
  put(std::string(80, 'q') + "\a");
  expect_cursor(1, 81);
  rt::console_beep();
  // The count runs on through the clear: two beeps from the start, one at column 81 and one from
  // console_beep.
  EXPECT_EQ(display.beeps, 4);
}

TEST_F(ScreenTest, printable_bytes_include_del_and_high_bytes) {
  put("\x7f\x80\xb0\xff");
  EXPECT_EQ(row(1), "\x7f\x80\xb0\xff");
  expect_cursor(1, 5);
}

TEST_F(ScreenTest, characters_use_the_attribute) {
  run.screen.attribute = 0x70;
  // The tab runs from column 3 and blanks columns 3 to 8, so "c" stands in column 9 and column 10
  // keeps what the fixture's clear gave it.
  put("ab\tc");
  EXPECT_EQ(display.cell(1, 1).attr, 0x70);
  EXPECT_EQ(display.cell(1, 5).attr, 0x70);  // a tab blank
  EXPECT_EQ(display.cell(1, 9).attr, 0x70);
  EXPECT_EQ(display.cell(1, 10).attr, 0x07);  // untouched since the clear

  run.screen.attribute = 0x4E;
  rt::screen_locate(2, 3);
  put(std::string(70, 'w'));
  for (int col = 1; col <= 80; ++col) {
    // The 70 characters from column 3 end in column 72. The cells on either side must keep both
    // their blank and their old attribute, so a run may not spill over its ends.
    const bool written = col >= 3 && col < 73;
    EXPECT_EQ(display.cell(2, col),
              (platform::Cell{uint8_t(written ? 'w' : ' '), uint8_t(written ? 0x4E : 0x07)}))
        << col;
  }
}

TEST_F(ScreenTest, function_key_line_shows_the_key_numbers) {
  rt::screen_locate(12, 20);
  put("abc");
  rt::show_function_key_line(true);
  EXPECT_EQ(row(25), kFunctionKeyLine);
  EXPECT_TRUE(run.screen.function_key_line);
  for (int col : {1, 9, 17, 73}) EXPECT_NE(display.cell(25, col).ch, ' ') << col;
  EXPECT_EQ(display.cell(25, 74).ch, '0');
  // Drawing row 25 must not move the cursor from the place after "abc".
  expect_cursor(12, 23);

  // A clear draws it again; hiding it blanks row 25.
  rt::screen_clear();
  EXPECT_EQ(row(25), kFunctionKeyLine);
  rt::show_function_key_line(false);
  EXPECT_EQ(row(25), "");
  EXPECT_FALSE(run.screen.function_key_line);
  expect_cursor(1, 1);
  rt::screen_clear();
  EXPECT_EQ(row(25), "");
}

TEST_F(ScreenTest, scrolling_leaves_the_function_key_line) {
  rt::show_function_key_line(true);
  rt::screen_locate(24, 1);
  // Each of the two line ends scrolls the window by one row, which takes "last" from row 24 to row
  // 22.
  put("last\r\r");
  EXPECT_EQ(row(22), "last");
  EXPECT_EQ(row(25), kFunctionKeyLine);
}

TEST_F(ScreenTest, show_cursor_sets_visibility_shape_and_position) {
  put(std::string(80, 'a'));
  rt::screen_show_cursor(true, platform::CursorShape::half_block);
  EXPECT_TRUE(display.cursor_visible());
  EXPECT_EQ(display.cursor_shape(), platform::CursorShape::half_block);
  EXPECT_EQ(display.cursor_col(), 80);
  rt::screen_show_cursor(false);
  EXPECT_FALSE(display.cursor_visible());
}

// The run's cursor fields are set directly here, which the display does not learn until
// screen_sync_cursor is called. Column 81 is again shown at column 80.
TEST_F(ScreenTest, sync_cursor_follows_direct_moves) {
  run.screen.cursor_row = 7;
  run.screen.cursor_col = 81;
  rt::screen_sync_cursor();
  EXPECT_EQ(display.cursor_row(), 7);
  EXPECT_EQ(display.cursor_col(), 80);
}

TEST_F(ScreenTest, printer_echo_gets_every_handled_byte) {
  run.frame.printer_echo = true;
  // The printer gets the bytes as they were sent, the tab as one byte and the return too, not the
  // blanks the screen shows.
  put("ab\tc\r");
  rt::screen_put_char('x');
  rt::screen_put_char(0x07);
  // Suspending wins over printer_echo, which is still on: "typed" reaches the screen but not the
  // printer.
  run.screen.echo_suspended = true;  // the line editor echoes typing
  put("typed");
  run.screen.echo_suspended = false;
  run.frame.printer_echo = false;
  put("quiet");
  EXPECT_EQ(files.devices["LPT1"], "ab\tc\rx\a");
  EXPECT_EQ(row(1), "ab      c");
  EXPECT_EQ(row(2), "xtypedquiet");
}

TEST_F(ScreenTest, failing_printer_leaves_the_screen_written) {
  run.frame.printer_echo = true;
  // The first file call, here the echo to the printer, fails. The error reaches the caller only
  // after the text and the cursor are in place, so the screen is written before the printer.
  files.fail_call(1, platform::DosError::out_of_paper);
  EXPECT_EQ(error_of([&] { put("shown"); }), rt::kOutOfPaper);
  EXPECT_EQ(row(1), "shown");
  expect_cursor(1, 6);
}

// The screen's plain text and plain line take only a text of ASCII that fits
// on the cursor's row while nothing goes to the printer, and then leave what
// screen_put_text (and the line end) leaves; any other text they leave alone,
// the screen and the printer untouched.
TEST_F(ScreenTest, plain_text_and_line_take_only_ascii_that_fits_without_echo) {
  struct Case {
    const char* name;
    int row, col;  // the cursor (81: after a full row)
    std::string text;
    bool echo;
    bool taken;
  };
  // The limits come in pairs: 64 characters from column 17 end in column 80 and fit, while from
  // column 18 the last would need column 81. The strange bytes at position 64, and at 41 of 70,
  // check that a test of many bytes at once covers every part of the text.
  const Case cases[] = {
      {"fits", 3, 1, "plain", false, true},
      {"ends in column 80", 24, 17, std::string(64, 'r'), false, true},
      {"a whole row", 24, 1, std::string(80, 'w'), false, true},
      {"a glyph as byte 64", 3, 1, std::string(63, 'g') + "\xdb", false, false},
      {"a control byte as byte 41 of 70", 3, 1,
       std::string(40, 'm') + "\x01" + std::string(29, 'm'), false, false},
      {"on row 25", 25, 1, "bottom", false, true},
      {"one past column 80", 5, 18, std::string(64, 'r'), false, false},
      {"column 81", 5, 81, "a", false, false},
      {"longer than a row", 1, 1, std::string(81, 'l'), false, false},
      {"a control byte", 5, 1, "a\tb", false, false},
      {"a glyph", 5, 1, "a\xdb", false, false},
      {"DEL", 5, 1, "a\x7f", false, false},
      {"printer echo", 5, 1, "plain", true, false},
      {"empty", 5, 1, "", false, false},
  };
  // The line's form for processors with AVX2 too, where this one has it.
  enum Form { kText, kLine, kWideLine };
  for (const Case& c : cases) {
    for (Form form : {kText, kLine, kWideLine}) {
      // The wide form is run only where the processor has AVX2, since its instructions would fault
      // elsewhere.
      if (form == kWideLine && !platform::has_avx2) continue;
      const bool line = form != kText;
      SCOPED_TRACE(testing::Message() << c.name
                                      << (form == kText   ? ", text"
                                          : form == kLine ? ", line"
                                                          : ", line, 32-byte test"));
      // Two fresh runs for every case and form: one tries the fast path, the other gets the usual
      // calls. They share the fixture's files, so printer output from either would show in LPT1.
      platform::MemoryDisplay plain_display, usual_display;
      rt::Run plain(plain_display, keyboard, files), usual(usual_display, keyboard, files);
      bool taken = false;
      // The plain run must come first, because its result decides whether the usual run writes the
      // text at all.
      for (rt::Run* r : {&plain, &usual}) {
        rt::RunScope run_scope(*r);
        // With labels on every row, a stray write or a wrong scroll shows up in the comparison.
        label_rows();
        rt::screen_locate(c.row, std::min(c.col, 80));
        if (c.col == 81) put("x");
        // Switched on only after the labels and the "x" are written; earlier, they would go to the
        // printer and LPT1 would not be empty.
        r->frame.printer_echo = c.echo;
        if (r == &usual) {
          if (!taken) continue;  // a text not taken leaves the screen as it was
          put(c.text);
          // The line form stands for the text and its line end together, so the usual run adds the
          // return. On row 24 this also compares the scroll.
          if (line) rt::screen_put_char('\r');
        } else if (form == kWideLine) {
#if BBS_AVX2_PATH
          taken = rt::screen_put_plain_line_wide(c.text.data(), c.text.size());
#endif
        } else if (line) {
          taken = rt::screen_put_plain_line(c.text.data(), c.text.size());
        } else {
          taken = rt::screen_put_plain_text(c.text.data(), c.text.size());
        }
      }
      EXPECT_EQ(taken, c.taken);
      expect_same_screen(plain, plain_display, usual, usual_display);
      EXPECT_EQ(files.devices["LPT1"], "");
    }
  }
}

// Counts the display's cell writes, to see the fast path store a run at once.
class CountingDisplay : public platform::MemoryDisplay {
 public:
  // Counts the call and passes it on, so the cells are still stored and the screen behaves as
  // usual.
  void write_cells(int row, int col, const uint8_t* bytes, int n, uint8_t attr) override {
    ++writes;
    platform::MemoryDisplay::write_cells(row, col, bytes, n, attr);
  }
  int writes = 0;
};

TEST_F(ScreenTest, run_on_one_row_is_one_write) {
  CountingDisplay counting;
  rt::Run other(counting, keyboard, files);
  rt::RunScope scope2(other);
  rt::screen_locate(5, 17);
  // Columns 17 to 80 take exactly 64 characters, so the run ends at column 81 with one write.
  put(std::string(64, 'r'));
  EXPECT_EQ(counting.writes, 1);
  EXPECT_EQ(other.screen.cursor_col, 81);
  rt::screen_locate(6, 40);
  // 41 characters fit in columns 40 to 80 of row 6, and the other 23 go to row 7, leaving the
  // cursor at column 24. Two writes bring the count to 3.
  put(std::string(64, 's'));  // crosses the row end: one write per row
  EXPECT_EQ(counting.writes, 3);
  EXPECT_EQ(other.screen.cursor_row, 7);
  EXPECT_EQ(other.screen.cursor_col, 24);
}

// screen_put_text must leave exactly what screen_put_char byte by byte leaves.
TEST_F(ScreenTest, text_equals_character_by_character) {
  // The fixed inputs aim at the joints of the bulk path: full rows followed by a line end or a
  // tab, cursor moves between printed characters, a clear in mid-text, and 30 rows of text that
  // scroll the window. The one with "\x00" needs the s suffix, as a plain literal would end at
  // that byte.
  std::vector<std::string> inputs = {
      std::string(80, 'a') + "\r" + std::string(80, 'b') + "c",
      std::string(200, 'd') + "\t" + std::string(7, 'e') + "\t\tf",
      std::string(79, 'g') + "\t\t" +
          "h\x1d\x1d\x1d"
          "i\x1c\x1c"
          "j",
      "k\x0c"
      "l\x0b"
      "m\a\x1e\x1e\x1f"
      "n\x00\x01\x1b"
      "o"s,
      "\n\n\n" + std::string(30 * 80, 'p') + "\r\n",
  };
  // A fixed seed gives the same mixed texts on every run, so a failure can be repeated from its
  // input number.
  std::mt19937 random(437);
  for (int n = 0; n < 20; ++n) {
    std::string mixed;
    for (int i = 0; i < 3000; ++i) {
      int pick = random() % 40;
      // Of 40 picks, 30 give a printable character from 'A' to '^', nine a control byte below 0x20
      // and one the byte 0xDB. Printable runs stay short and are often broken by control bytes.
      mixed += pick < 30 ? char('A' + pick) : pick < 39 ? char(random() % 0x20) : char(0xDB);
    }
    inputs.push_back(mixed);
  }
  struct Start {
    int row, col;
  };
  // Besides the home position, the starts lie near the end of row 24, where text soon scrolls,
  // near the end of row 25, where it leaves for row 24, and on column 80, one character before
  // column 81.
  for (Start start : {Start{1, 1}, Start{24, 75}, Start{25, 70}, Start{12, 80}}) {
    for (size_t i = 0; i < inputs.size(); ++i) {
      SCOPED_TRACE(testing::Message()
                   << "input " << i << " from " << start.row << "," << start.col);
      platform::MemoryDisplay bulk_display, each_display;
      rt::Run bulk(bulk_display, keyboard, files), each(each_display, keyboard, files);
      {
        // Each run is current only inside its own block, so the same helpers write to one screen
        // and then to the other.
        rt::RunScope s(bulk);
        rt::screen_locate(start.row, start.col);
        put(inputs[i]);
      }
      {
        rt::RunScope s(each);
        rt::screen_locate(start.row, start.col);
        put_each(inputs[i]);
      }
      expect_same_screen(bulk, bulk_display, each, each_display);
      // Beeps leave no trace in the cells or the cursor, so they are compared separately.
      EXPECT_EQ(bulk_display.beeps, each_display.beeps);
    }
  }
}

}  // namespace
