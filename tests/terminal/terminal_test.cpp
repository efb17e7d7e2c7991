// File: terminal_test.cpp
// The terminal display and keyboard in a real terminal: the screen demo in a
// detached tmux pane of 80 by 25 (or 24) on a server of its own, the pane read
// back (its glyphs, colours and cursor) and compared with the memory display's
// rows for the same procedure; keys sent by name and read back as the PC key
// codes; the view of a 24-row terminal, resizes, and the sizes refused.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/run_fixture.h"
#include "tests/support/texts.h"
#include "tests/terminal/screen_demo_steps.h"
#include "tests/terminal/tmux_pane.h"

namespace {

using testing_support::shell;
using testing_support::shell_quoted;
using testing_support::TempDir;
using testing_support::without_trailing_blanks;

// The function-key line as row 25 shows it: the key numbers at columns 1, 9, ..., 73.
std::string function_key_line() {
  std::string line;
  for (int key = 1; key <= 10; ++key) {
    line.resize(static_cast<size_t>((key - 1) * 8), ' ');
    line += std::to_string(key);
  }
  return line;
}

// The rows 1 to 25 that the screen demo leaves on the memory display.
std::vector<std::string> memory_rows() {
  testing_support::FakeRun fake;
  fake.keyboard.type("x");
  static const rt::ModuleRecord kModule{"SCRNDEMO", false, true};
  rt::run_program(fake.run, kModule, screen_demo::screen_main);
  std::vector<std::string> rows;
  for (int row = 1; row <= 25; ++row) rows.push_back(fake.display.row_utf8(row));
  return rows;
}

// The pane running the screen demo.
class TerminalTest : public testing_support::TmuxPaneTest {
 protected:
  std::string demo() const { return testing_support::tool_path("screen_demo"); }
  // Waits for the screen demo to wait for its key, the cursor shown at (14, 33).
  bool wait_for_demo_cursor() {
    return wait_for([&] { return query("#{cursor_x} #{cursor_y} #{cursor_flag}") == "32 13 1"; });
  }
};

TEST_F(TerminalTest, screen_shows_the_grid_as_the_memory_display_holds_it) {
  ASSERT_TRUE(start(shell_quoted(demo())));
  ASSERT_TRUE(wait_for_demo_cursor()) << dump();
  const std::vector<std::string> expected = memory_rows();
  std::vector<std::string> rows = screen();
  for (int row = 1; row <= 25; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(rows[static_cast<size_t>(row - 1)], expected[static_cast<size_t>(row - 1)]);
  }
  // Spot checks that do not lean on the memory display: glyphs of control bytes,
  // the scrolled lines, and an escape sequence in the data shown as its glyphs.
  EXPECT_EQ(rows[0].substr(0, 10), " \u263A\u263B\u2665");
  EXPECT_EQ(rows[3].substr(rows[3].size() - 3), "\u2302");  // 7Fh
  EXPECT_EQ(rows[10], "\u2190[2J\u2190[31mnot red\u2190]0;title\u2190\\");
  EXPECT_EQ(rows[11], "scroll line 29");
  EXPECT_EQ(rows[22], "scroll line 40");
  EXPECT_EQ(rows[23], "");

  // The cursor: visible at row 14, column 33 while the program waits for a key.
  EXPECT_EQ(query("#{cursor_x} #{cursor_y} #{cursor_flag}"), "32 13 1");
}

TEST_F(TerminalTest, attributes_show_as_their_colours) {
  ASSERT_TRUE(start(shell_quoted(demo())));
  ASSERT_TRUE(wait_for_demo_cursor()) << dump();
  std::vector<std::string> rows = screen(true);
  struct ColourCase {
    int row;
    const char* sgr_then_text;
  };
  const ColourCase cases[] = {
      {9, "34mB"},   // 01h blue
      {9, "36mD"},   // 03h cyan
      {9, "31mE"},   // 04h red
      {9, "33mG"},   // 06h brown
      {9, "37mH"},   // 07h light grey
      {9, "90mI"},   // 08h dark grey
      {9, "93mO"},   // 0Eh yellow
      {9, "97mP"},   // 0Fh white
      {10, "44mb"},  // blue background
      {10, "47mh"},  // light grey background
      {10, "91mZ"},  // 8Ch: light red ...
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(c.sgr_then_text);
    EXPECT_NE(rows[static_cast<size_t>(c.row - 1)].find(c.sgr_then_text), std::string::npos)
        << rows[static_cast<size_t>(c.row - 1)];
  }
  const std::string& row10 = rows[9];
  EXPECT_NE(row10.substr(0, row10.find("Z")).rfind("5m"), std::string::npos);  // ... blinking
}

TEST_F(TerminalTest, the_screen_stays_after_the_end_and_the_shell_goes_on_below_it) {
  // What the shell writes next lands where the program left the cursor.
  ASSERT_TRUE(start(shell_quoted(demo()) + "; echo \"PROMPT $?\"; sleep 60"));
  ASSERT_TRUE(wait_for_demo_cursor()) << dump();
  send("x");
  // Row 23 is the last used row: the shell goes on at row 24, column 1.
  ASSERT_TRUE(wait_for_row(24, "PROMPT 0")) << dump();
  const std::vector<std::string> expected = memory_rows();
  std::vector<std::string> rows = screen();
  for (int row = 1; row <= 23; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(rows[static_cast<size_t>(row - 1)], expected[static_cast<size_t>(row - 1)]);
  }
  EXPECT_EQ(query("#{cursor_flag}"), "1");  // the cursor is shown again
}

TEST_F(TerminalTest, keys_reach_the_program_as_pc_key_codes_and_watch_requests) {
  ASSERT_TRUE(start(shell_quoted(demo()) + " keys"));
  ASSERT_TRUE(wait_for_row(1, "ready")) << dump();
  struct KeyCase {
    const char* key;  // as tmux names it
    const char* shown;
  };
  const KeyCase cases[] = {
      {"C-Left", "K E0 73"}, {"C-Right", "K E0 74"},   {"Left", "K E0 4B"},
      {"Up", "K E0 48"},     {"Home", "K E0 47"},      {"End", "K E0 4F"},
      {"C-End", "K E0 75"},  {"C-Home", "K E0 77"},    {"PPage", "K E0 49"},
      {"NPage", "K E0 51"},  {"IC", "K E0 52"},        {"DC", "K E0 53"},
      {"BSpace", "K 08 0E"}, {"Enter", "K 0D 1C"},     {"Tab", "K 09 0F"},
      {"BTab", "K 00 0F"},   {"F1", "K 00 3B"},        {"F5", "K 00 3F"},
      {"F10", "K 00 44"},    {"F11", "K 00 85"},       {"F12", "K 00 86"},
      {"S-F1", "K 00 54"},   {"C-F2", "K 00 5F"},      {"M-x", "K 00 2D"},
      {"M-1", "K 00 78"},    {"C-a", "K 01 1E"},       {"C-z", "K 1A 2C"},
      {"C-s", "K 13 1F"},    {"C-q", "K 11 10"},       {"C-v", "K 16 2F"},
      {"Escape", "K 1B 01"}, {"M-p", "R 2"},           {"M-e", "R 4"},
      {"C-c", "R 1"},        {"-l \u00e9", "K 82 00"},
  };
  int row = 2;
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.key);
    send(c.key);
    ASSERT_TRUE(wait_for_row(row, c.shown)) << dump();
    if (row < 23) ++row;  // from row 24 on, each line's end scrolls it up to row 23
  }
  send("q");
  std::string status;
  ASSERT_TRUE(wait_for_end(status)) << status << dump();
  EXPECT_EQ(status, "0\n");
}

// 80 by 24 is enough whichever stream is the terminal; anything smaller is refused.
TEST_F(TerminalTest, a_terminal_smaller_than_80_by_24_is_refused_whichever_stream_it_is) {
  struct SizeCase {
    int columns, rows;
    const char* redirect;
    bool runs;
    bool key_typed;  // the demo, running, waits for a key from the terminal
  };
  const SizeCase cases[] = {
      {79, 25, "", false, false},
      {80, 23, " > transcript.txt", false, false},  // the keys' terminal
      {80, 23, " < /dev/null", false, false},       // the screen's terminal
      {80, 24, " > transcript.txt", true, true},
      {80, 24, " < /dev/null", true, false},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows) + c.redirect);
    ASSERT_TRUE(start(shell_quoted(demo()) + c.redirect + " 2> errors.txt", c.columns, c.rows));
    if (c.key_typed) {
      ASSERT_TRUE(wait_for_demo_cursor()) << dump();
      send("x");
    }
    std::string status;
    ASSERT_TRUE(wait_for_end(status)) << dump();
    EXPECT_EQ(status, c.runs ? "0\n" : "1\n");
    EXPECT_EQ(dir_.read("errors.txt"), c.runs ? ""
                                              : "The terminal is " + std::to_string(c.columns) +
                                                    " columns by " + std::to_string(c.rows) +
                                                    " rows; the screen needs at least 80 by 24.\n");
    stop();
  }
}

TEST_F(TerminalTest, a_24_row_terminal_shows_rows_2_to_25_while_row_25_is_in_use) {
  // The shell's "PROMPT" line, without a line end, lands where the program left the cursor.
  ASSERT_TRUE(start(shell_quoted(demo()) + " prompts; printf \"PROMPT $?\"; sleep 60", 80, 24));
  // The prompt on row 25: rows 2 to 25, what is typed on the terminal's last line.
  ASSERT_TRUE(wait_for_row(24, "Bottom?")) << dump();
  send("-l abc");
  ASSERT_TRUE(wait_for_row(24, "Bottom? abc")) << dump();
  std::vector<std::string> rows = screen();
  EXPECT_EQ(rows[0], "");  // row 2
  EXPECT_EQ(rows[22], "row 24");
  EXPECT_EQ(query("#{cursor_x} #{cursor_y} #{cursor_flag}"), "11 23 1");

  // A prompt on row 12 with row 25 blank: rows 1 to 24.
  send("Enter");
  const std::string middle = "         Middle?";
  ASSERT_TRUE(wait_for_row(12, middle)) << dump();
  EXPECT_EQ(screen()[0], "first row");
  EXPECT_EQ(query("#{cursor_x} #{cursor_y}"), "17 11");

  // Ctrl+T shows the function-key line: rows 2 to 25; again, and it goes.
  send("C-t");
  ASSERT_TRUE(wait_for_row(24, function_key_line())) << dump();
  rows = screen();
  EXPECT_EQ(rows[0], "");
  EXPECT_EQ(rows[10], middle);
  EXPECT_EQ(query("#{cursor_x} #{cursor_y}"), "17 10");
  send("C-t");
  ASSERT_TRUE(wait_for_row(1, "first row")) << dump();
  EXPECT_EQ(screen()[11], middle);
  EXPECT_EQ(screen()[23], "");

  // The program ends with text on row 25: the shell goes on below it.
  send("Enter");
  ASSERT_TRUE(wait_for_row(24, "PROMPT 0")) << dump();
  rows = screen();
  EXPECT_EQ(rows[22], "last row");
  EXPECT_EQ(rows[9], middle);  // the view went up one line for the shell
}

TEST_F(TerminalTest, resizing_between_24_rows_and_more_draws_the_view_again) {
  ASSERT_TRUE(start(shell_quoted(demo()) + " prompts", 80, 24));
  ASSERT_TRUE(wait_for_row(24, "Bottom?")) << dump();
  send("Enter");
  const std::string middle = "         Middle?";
  ASSERT_TRUE(wait_for_row(12, middle)) << dump();
  send("C-t");
  ASSERT_TRUE(wait_for_row(24, function_key_line())) << dump();
  struct ResizeCase {
    int rows;
    bool whole_screen;  // rows 1 to 25 shown; else rows 2 to 25, one line up
  };
  const ResizeCase cases[] = {{25, true}, {24, false}, {30, true}, {24, false}};
  for (const ResizeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " rows");
    resize(80, c.rows);
    const int shift = c.whole_screen ? 0 : 1;
    ASSERT_TRUE(wait_for([&] {
      std::vector<std::string> rows = screen();
      return rows[static_cast<size_t>(11 - shift)] == middle &&
             rows[static_cast<size_t>(24 - shift)] == function_key_line() &&
             rows[0] == (c.whole_screen ? "first row" : "");
    })) << dump();
    EXPECT_EQ(query("#{cursor_y} #{cursor_flag}"), std::to_string(11 - shift) + " 1");
  }
}

TEST_F(TerminalTest, a_crash_in_the_24_row_view_puts_the_terminal_back_below_the_screen) {
  ASSERT_TRUE(start("ulimit -c 0; " + noting_its_pid(shell_quoted(demo()) + " prompts") +
                        "; printf \"PROMPT $?\"; sleep 60",
                    80, 24));
  ASSERT_TRUE(wait_for_row(24, "Bottom?")) << dump();
  ASSERT_EQ(::kill(noted_pid(), SIGSEGV), 0);
  ASSERT_TRUE(wait_for_row(24, "PROMPT 139")) << dump();
  // The screen's last two rows stand above what the shell wrote (its note of the
  // signal, then the PROMPT line), none of it overwritten.
  std::vector<std::string> rows = screen();
  size_t last = 0;
  while (last < 24 && rows[last] != "Bottom?") ++last;
  ASSERT_LT(last, 23u) << dump();
  EXPECT_EQ(rows[last - 1], "row 24");
  for (size_t line = last + 1; line < 24; ++line) EXPECT_NE(rows[line], "") << dump();
  EXPECT_EQ(query("#{cursor_flag}"), "1");  // the cursor is shown again
}

// NO_COLOR: the screen in the terminal's own colours, the cursor as ever.
TEST_F(TerminalTest, no_color_draws_the_screen_without_colours) {
  ASSERT_TRUE(start_recorded("NO_COLOR=1 " + shell_quoted(demo())));
  ASSERT_TRUE(wait_for_demo_cursor()) << dump();
  const std::vector<std::string> expected = memory_rows();
  EXPECT_EQ(screen()[8], expected[8]);
  const std::vector<std::string> rows = screen(true);
  for (size_t row : {8u, 9u}) {  // the 16 foregrounds, the backgrounds and the blink
    EXPECT_EQ(rows[row].find('\x1b'), std::string::npos) << rows[row];
  }
  EXPECT_NE(recorded().find("\x1b[2 q"), std::string::npos);  // the half block
  send("x");
  std::string status;
  ASSERT_TRUE(wait_for_end(status)) << dump();
  EXPECT_EQ(status, "0\n");
}

// A terminal that cannot address the cursor gets the transcript, as a file would:
// never an escape sequence, at any size. The rows that have left the screen are
// there while the program waits for a key.
TEST_F(TerminalTest, a_terminal_without_cursor_addressing_gets_the_transcript) {
  struct DumbCase {
    const char* setting;
    int columns, rows;
  };
  const DumbCase cases[] = {
      {"TERM=dumb", 80, 25}, {"env -u TERM", 60, 20}, {"TERM=unknown", 80, 24}};
  for (const DumbCase& c : cases) {
    SCOPED_TRACE(c.setting);
    ASSERT_TRUE(
        start_recorded(std::string(c.setting) + " " + shell_quoted(demo()), c.columns, c.rows));
    ASSERT_TRUE(wait_for([&] {
      return recorded().find("scroll line 17\r\n") != std::string::npos;
    })) << recorded();
    EXPECT_EQ(recorded().find("scroll line 40"), std::string::npos);  // the screen comes at the end
    send("x");
    send("Enter");
    std::string status;
    ASSERT_TRUE(wait_for_end(status)) << dump();
    EXPECT_EQ(status, "0\n");
    ASSERT_TRUE(wait_for([&] {
      return recorded().find("scroll line 40\r\n") != std::string::npos;
    })) << recorded();
    const std::string bytes = recorded();
    EXPECT_NE(bytes.find("scroll line 1\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\u2190[2J\u2190[31mnot red"), std::string::npos);  // the data's ESC
    EXPECT_EQ(bytes.find('\x1b'), std::string::npos);
    stop();
  }
}

// Its keys come as its own line editing hands them on: echoed by the terminal,
// a line at a time, the Enter the line's end.
TEST_F(TerminalTest, keys_from_a_terminal_without_cursor_addressing_arrive_a_line_at_a_time) {
  ASSERT_TRUE(start_recorded("TERM=dumb " + noting_its_pid(shell_quoted(demo()) + " keys")));
  // Typed once the demo runs (the shell that wrote its id has become the demo)
  // and has had time to make its keyboard.
  ASSERT_TRUE(wait_for([&] {
    return testing_support::read_file("/proc/" + std::to_string(noted_pid()) + "/comm") ==
           "screen_demo\n";
  }));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  send("-l ab");
  ASSERT_TRUE(wait_for_row(1, "ab")) << dump();  // the terminal's own echo, not raw mode
  send("Enter");
  send("-l q");
  send("Enter");
  std::string status;
  ASSERT_TRUE(wait_for_end(status)) << dump();
  EXPECT_EQ(status, "0\n");
  ASSERT_TRUE(wait_for([&] { return recorded().find("K 0D 1C\r\n") != std::string::npos; }))
      << recorded();
  const std::string bytes = recorded();
  EXPECT_NE(bytes.find("ready\r\nK 61 1E\r\nK 62 30\r\nK 0D 1C\r\n"), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find('\x1b'), std::string::npos);
}

TEST_F(TerminalTest, with_output_redirected_the_terminal_shows_the_screen_beside_the_transcript) {
  ASSERT_TRUE(start(shell_quoted(demo()) + " > transcript.txt"));
  ASSERT_TRUE(wait_for_demo_cursor()) << dump();
  EXPECT_EQ(screen()[22], "scroll line 40");
  send("x");
  std::string status;
  ASSERT_TRUE(wait_for_end(status));
  EXPECT_EQ(status, "0\n");
  std::string transcript = dir_.read("transcript.txt");
  EXPECT_NE(transcript.find("scroll line 1\n"), std::string::npos);
  EXPECT_NE(transcript.find("scroll line 40\n"), std::string::npos);
  EXPECT_EQ(transcript.find('\x1b'), std::string::npos);  // a transcript holds no sequences
}

}  // namespace
