// File: terminal_display_test.cpp
// The terminal display on a pseudo-terminal, read back as the bytes it sends: the
// size check, glyphs and colours, only changed cells, nothing raw from the grid,
// the cursor, the view of a 24-row terminal, and the terminal put back at the end.
#include "platform/terminal_display.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using platform::CursorShape;

// The SGR sequences (ESC [ ... m) in the bytes sent, in order.
std::vector<std::string> sgr_sequences(const std::string& out) {
  std::vector<std::string> found;
  for (size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 1)) {
    size_t end = at + 2;
    while (end < out.size() && !(out[end] >= 0x40 && out[end] <= 0x7E)) ++end;
    if (end < out.size() && out[end] == 'm') found.push_back(out.substr(at, end - at + 1));
  }
  return found;
}

class TerminalDisplayTest : public ::testing::Test {
 protected:
  // The colours of these tests, whatever the environment of the run.
  void SetUp() override { ::unsetenv("NO_COLOR"); }
  // A pseudo-terminal of the given size.
  void open_terminal(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ASSERT_EQ(::openpty(&viewer_, &terminal_, nullptr, nullptr, &size), 0);
  }
  void TearDown() override {
    display_.reset();
    if (viewer_ >= 0) ::close(viewer_);
    if (terminal_ >= 0) ::close(terminal_);
  }
  void open_display() {
    open_terminal(100, 30);
    std::string error;
    display_ = platform::make_terminal_display(terminal_, error);
    ASSERT_NE(display_, nullptr) << error;
  }
  // Everything the display sent since the last call.
  std::string sent() {
    std::string out;
    char buffer[8192];
    pollfd fd{viewer_, POLLIN, 0};
    while (::poll(&fd, 1, 50) > 0) {
      ssize_t n = ::read(viewer_, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<size_t>(n));
    }
    return out;
  }
  void write_text(int row, int col, const std::string& text, uint8_t attr = 0x07) {
    display_->write_cells(row, col, reinterpret_cast<const uint8_t*>(text.data()),
                          static_cast<int>(text.size()), attr);
  }

  int viewer_ = -1;
  int terminal_ = -1;
  std::unique_ptr<platform::Display> display_;
};

TEST_F(TerminalDisplayTest, a_terminal_smaller_than_80_by_24_is_refused_with_its_size) {
  struct Size {
    int columns, rows;
    bool fits;
  };
  for (Size size : {Size{79, 25, false}, Size{80, 23, false}, Size{79, 24, false},
                    Size{80, 24, true}, Size{80, 25, true}, Size{132, 50, true}}) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    open_terminal(size.columns, size.rows);
    std::string error;
    auto display = platform::make_terminal_display(terminal_, error);
    EXPECT_EQ(display != nullptr, size.fits);
    if (!size.fits) {
      EXPECT_NE(error.find(std::to_string(size.columns) + " columns"), std::string::npos) << error;
      EXPECT_NE(error.find("needs at least 80 by 24"), std::string::npos) << error;
    }
    display.reset();
    ::close(viewer_);
    ::close(terminal_);
    viewer_ = terminal_ = -1;
  }
}

TEST(TerminalView, a_short_terminal_shows_the_bottom_rows_while_row_25_is_in_use) {
  struct ViewCase {
    int terminal_rows;
    bool bottom_row_used;
    int cursor_row;
    int top;
  };
  const ViewCase cases[] = {
      {25, true, 25, 1},   // the whole screen fits
      {50, true, 25, 1},   //
      {24, false, 12, 1},  // row 25 blank: rows 1 to 24
      {24, false, 24, 1},  //
      {24, true, 12, 2},   // the function-key line or text on row 25: rows 2 to 25
      {24, true, 1, 2},    //
      {24, false, 25, 2},  // the cursor on row 25
      {20, false, 12, 1},  // fewer rows after a resize: the first rows or the last
      {20, true, 12, 6},   //
  };
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.terminal_rows) + " rows, bottom row used " +
                 std::to_string(c.bottom_row_used) + ", cursor row " +
                 std::to_string(c.cursor_row));
    EXPECT_EQ(platform::terminal_view_top(c.terminal_rows, c.bottom_row_used, c.cursor_row), c.top);
  }
}

TEST(TerminalType, only_a_named_terminal_that_is_not_dumb_addresses_the_cursor) {
  struct TypeCase {
    const char* term;  // nullptr: TERM unset
    bool addresses;
  };
  const TypeCase cases[] = {
      {nullptr, false},   {"", false},
      {"dumb", false},    {"dumb-emacs-ansi", false},
      {"unknown", false}, {"xterm-256color", true},
      {"linux", true},    {"tmux-256color", true},
      {"vt100", true},    {"dumbo", true},  // only "dumb" and its "dumb-" variants
  };
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.term ? c.term : "(unset)");
    EXPECT_EQ(platform::terminal_addresses_cursor(c.term), c.addresses);
  }
}

TEST_F(TerminalDisplayTest, a_24_row_terminal_is_drawn_with_rows_2_to_25_while_row_25_is_in_use) {
  open_terminal(80, 24);
  std::string error;
  display_ = platform::make_terminal_display(terminal_, error);
  ASSERT_NE(display_, nullptr) << error;
  write_text(1, 1, "top row");
  write_text(25, 1, "bottom row");
  display_->set_cursor(25, 12);
  display_->set_cursor_visible(true, CursorShape::underline);
  display_->present();
  std::string out = sent();
  EXPECT_EQ(out.find("top row"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[24;1Hbottom row"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[24;12H\x1b[?25h"), std::string::npos) << out;
  EXPECT_EQ(out.find("\x1b[25;"), std::string::npos) << out;  // no line below the last

  // Row 25 blank and the cursor above it: rows 1 to 24, all drawn again.
  display_->clear_row(25, 0x07);
  display_->set_cursor(12, 5);
  display_->present();
  out = sent();
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[1;1H\x1b[0;37;40mtop row"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[12;5H\x1b[?25h"), std::string::npos) << out;
  EXPECT_EQ(out.find("bottom row"), std::string::npos) << out;
}

TEST_F(TerminalDisplayTest, first_update_clears_the_main_screen_and_draws_every_cell) {
  open_display();
  write_text(1, 1, "Hi");
  display_->present();
  std::string out = sent();
  EXPECT_EQ(out.find("\x1b[?1049h"), std::string::npos);  // never the alternate screen
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(out.find("\x1b[?25l"), std::string::npos);  // the cursor hidden
  EXPECT_NE(out.find("\x1b[?7l"), std::string::npos);   // no line wrap
  EXPECT_NE(out.find("\x1b[0;37;40mHi"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[25;1H"), std::string::npos);  // the last row drawn too
}

TEST_F(TerminalDisplayTest, attributes_become_colours) {
  open_display();
  display_->present();
  sent();
  struct AttrCase {
    uint8_t attr;
    const char* sgr;
  };
  const AttrCase cases[] = {
      {0x0F, "\x1b[0;97;40m"},    // white: intensity
      {0x1E, "\x1b[0;93;44m"},    // yellow on blue
      {0x70, "\x1b[0;30;47m"},    // black on light grey
      {0x84, "\x1b[0;31;40;5m"},  // blinking red
      {0x4A, "\x1b[0;92;41m"},    // light green on red
      {0x07, "\x1b[0;37;40m"},    // light grey on black
  };
  int row = 2;
  for (const AttrCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.attr));
    write_text(row, 1, "X", c.attr);
    display_->present();
    std::string out = sent();
    EXPECT_NE(out.find(std::string(c.sgr) + "X"), std::string::npos) << out;
    ++row;
  }
}

// NO_COLOR set to anything but "" sends no colours, only the resets; the cursor
// is placed, shaped and shown as ever.
TEST_F(TerminalDisplayTest, no_color_sends_no_colours_and_keeps_the_cursor) {
  struct NoColourCase {
    const char* value;  // nullptr: unset
    bool colours;
  };
  for (NoColourCase c : {NoColourCase{nullptr, true}, {"", true}, {"1", false}, {"no", false}}) {
    SCOPED_TRACE(c.value ? std::string("NO_COLOR=") + c.value : "NO_COLOR unset");
    if (c.value) ::setenv("NO_COLOR", c.value, 1);
    open_display();
    ::unsetenv("NO_COLOR");
    write_text(2, 1, "X", 0x1E);
    write_text(3, 1, "Y", 0x84);
    display_->set_cursor(5, 7);
    display_->set_cursor_visible(true, CursorShape::half_block);
    display_->present();
    display_->finish();
    const std::string out = sent();
    EXPECT_EQ(out.find("\x1b[0;93;44mX") != std::string::npos, c.colours) << out;
    if (!c.colours) {
      for (const std::string& sgr : sgr_sequences(out)) EXPECT_EQ(sgr, "\x1b[0m");
      EXPECT_NE(out.find("X"), std::string::npos);
    }
    EXPECT_NE(out.find("\x1b[2 q\x1b[5;7H\x1b[?25h"), std::string::npos) << out;
    display_.reset();
    ::close(viewer_);
    ::close(terminal_);
    viewer_ = terminal_ = -1;
  }
}

TEST_F(TerminalDisplayTest, only_changed_cells_are_sent) {
  open_display();
  write_text(3, 1, "unchanged text");
  display_->present();
  sent();
  display_->present();
  EXPECT_EQ(sent().find("unchanged"), std::string::npos);

  write_text(5, 10, "Q");
  write_text(5, 14, "R");  // a short gap is sent again rather than jumped over
  write_text(20, 70, "S");
  display_->present();
  std::string out = sent();
  EXPECT_NE(out.find("\x1b[5;10H"), std::string::npos) << out;
  EXPECT_NE(out.find("Q   R"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[20;70H"), std::string::npos) << out;
  EXPECT_EQ(out.find("unchanged"), std::string::npos);
  EXPECT_LT(out.size(), 80u) << out;
}

TEST_F(TerminalDisplayTest, grid_bytes_are_glyphs_never_control_sequences) {
  open_display();
  std::string data = "\x1b[2J\x07\x0d\x0a\x08\x7f";
  data += '\0';
  write_text(1, 1, data);
  display_->present();
  std::string out = sent();
  // ← [ 2 J • ♪ ◙ ◘ ⌂ and a blank for 00h.
  EXPECT_NE(
      out.find("\xe2\x86\x90[2J\xe2\x80\xa2\xe2\x99\xaa\xe2\x97\x99\xe2\x97\x98\xe2\x8c\x82 "),
      std::string::npos)
      << out;
  for (char c : out) {
    unsigned char b = static_cast<unsigned char>(c);
    EXPECT_TRUE(b >= 0x20 || b == 0x1B) << "control byte " << int(b) << " sent";
  }
}

TEST_F(TerminalDisplayTest, all_256_glyphs_are_utf8) {
  open_display();
  for (int row = 0; row < 8; ++row) {
    uint8_t bytes[32];
    for (int i = 0; i < 32; ++i) bytes[i] = static_cast<uint8_t>(row * 32 + i);
    display_->write_cells(row + 1, 1, bytes, 32, 0x07);
  }
  display_->present();
  std::string out = sent();
  EXPECT_NE(out.find("\xe2\x98\xba\xe2\x98\xbb\xe2\x99\xa5"), std::string::npos);  // ☺☻♥
  EXPECT_NE(out.find("\xe2\x96\x91\xe2\x96\x92\xe2\x96\x93"), std::string::npos);  // ░▒▓
  EXPECT_NE(out.find("\xc2\xb2\xe2\x96\xa0\xc2\xa0"), std::string::npos);          // ²■ and FFh
}

TEST_F(TerminalDisplayTest, cursor_is_shown_only_when_visible_and_in_its_shape) {
  open_display();
  display_->present();
  sent();
  display_->set_cursor(12, 42);
  display_->set_cursor_visible(true, CursorShape::underline);
  display_->present();
  std::string out = sent();
  EXPECT_NE(out.find("\x1b[4 q\x1b[12;42H\x1b[?25h"), std::string::npos) << out;

  display_->set_cursor_visible(true, CursorShape::half_block);
  display_->present();
  EXPECT_NE(sent().find("\x1b[2 q"), std::string::npos);

  display_->set_cursor_visible(false, CursorShape::underline);
  display_->present();
  out = sent();
  EXPECT_NE(out.find("\x1b[?25l"), std::string::npos);
  EXPECT_EQ(out.find("\x1b[?25h"), std::string::npos);
}

TEST_F(TerminalDisplayTest, output_is_brought_up_to_date_without_present) {
  open_display();
  // A long run of output with no key wait: the terminal still sees it as it goes.
  std::string seen;
  for (int i = 0; i < 200000 && seen.find("LINE") == std::string::npos; ++i) {
    write_text(24, 1, "LINE");
    display_->scroll_up(1, 24, 0x07);
    if (i % 4096 == 0) seen += sent();
  }
  EXPECT_NE(seen.find("LINE"), std::string::npos);
}

TEST_F(TerminalDisplayTest, finish_puts_the_terminal_back_below_the_screen) {
  open_terminal(100, 30);
  termios before{};
  ::tcgetattr(terminal_, &before);
  EXPECT_NE(before.c_lflag & ECHO, 0u);
  std::string error;
  display_ = platform::make_terminal_display(terminal_, error);
  ASSERT_NE(display_, nullptr);
  display_->present();
  termios during{};
  ::tcgetattr(terminal_, &during);
  EXPECT_EQ(during.c_lflag & ECHO, 0u);  // typing cannot echo into the screen
  sent();
  write_text(1, 1, "first");
  write_text(7, 1, "last used row");
  display_->set_cursor(3, 5);
  display_->set_cursor_visible(true, CursorShape::underline);
  display_->finish();
  std::string out = sent();
  EXPECT_NE(out.find("last used row"), std::string::npos);
  // Attributes, line wrap, cursor shape and visibility; then row 8, column 1.
  EXPECT_NE(out.find("\x1b[0m\x1b[?7h\x1b[0 q\x1b[?25h\x1b[8;1H"), std::string::npos) << out;
  termios after{};
  ::tcgetattr(terminal_, &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  display_->present();  // nothing more after the end
  EXPECT_EQ(sent(), "");
}

// Where the shell goes on: below the last row used, in the terminal's lines of
// the view; past the terminal's last line, the terminal scrolls up one line.
TEST_F(TerminalDisplayTest, finish_leaves_the_shell_below_the_screen_in_either_view) {
  struct RestCase {
    int terminal_rows;
    int last_used_row;
    int cursor_row;
    const char* rest;  // the cursor position sent last, then a line feed or not
    bool new_line;
  };
  const RestCase cases[] = {
      {25, 25, 1, "\x1b[25;1H", true},    // a full screen of exactly 25 rows
      {24, 25, 1, "\x1b[24;1H", true},    // rows 2 to 25 shown
      {24, 24, 1, "\x1b[24;1H", true},    // rows 1 to 24 shown, all used
      {24, 23, 1, "\x1b[24;1H", false},   //
      {24, 20, 25, "\x1b[24;1H", false},  // rows 2 to 25 for the cursor; row 25 blank
  };
  for (const RestCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.terminal_rows) + " rows, last used row " +
                 std::to_string(c.last_used_row) + ", cursor row " + std::to_string(c.cursor_row));
    open_terminal(80, c.terminal_rows);
    std::string error;
    display_ = platform::make_terminal_display(terminal_, error);
    ASSERT_NE(display_, nullptr);
    write_text(c.last_used_row, 1, "last row");
    display_->set_cursor(c.cursor_row, 1);
    display_->finish();
    std::string out = sent();
    // The line feed reaches the terminal as CR LF where the output adds the CR.
    const std::string rest = c.rest;
    bool ends_so = out.ends_with(rest + "\n") || out.ends_with(rest + "\r\n");
    if (!c.new_line) ends_so = out.ends_with(rest);
    EXPECT_TRUE(ends_so) << out;
    display_.reset();
    ::close(viewer_);
    ::close(terminal_);
    viewer_ = terminal_ = -1;
  }
}

}  // namespace
