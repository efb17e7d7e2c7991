// File: job_control_test.cpp
// The built programs in a real terminal (a tmux pane) under the signals of the
// end and of job control: SIGTERM and SIGHUP end GLEANLOG and SIFTER at once,
// with 128 + the signal and the terminal as the shell had it; SIGQUIT ends them
// by its default action, the terminal put back as well; SIGTSTP gives the
// terminal back to the shell and stops SIFTER, and after fg the whole screen is
// drawn again and the keys work.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/terminal/tmux_pane.h"

namespace {

using testing_support::shell_quoted;

// The upload log that SIFTER opens: one line.
const char kLog[] = "C:\\UP\\CHESS.ZIP  JOHN DOE  ?\?-?\?-????  9:41 PM\r\n";

// SIFTER's menu on row 12.
const std::string kMenu = std::string(19, ' ') + "Enter L)ist, S)earch, Q)uit. (L,S,Q) ?";

class JobControlTest : public testing_support::TmuxPaneTest {
 protected:
  std::string program(const std::string& name) const {
    return shell_quoted(testing_support::tool_path(name));
  }
  // The terminal's settings as `stty -g` wrote them to the file name.
  std::string settings(const std::string& name) {
    std::string line;
    wait_for_line(name, line);
    return line;
  }
};

TEST_F(JobControlTest, sigterm_and_sighup_end_at_once_with_the_terminal_put_back) {
  struct EndCase {
    const char* program;
    int signal;
    int prompt_row;      // where the program waits for its first answer
    const char* prompt;  // the row as it shows there
  };
  const EndCase cases[] = {
      {"gleanlog", SIGTERM, 13, " Filename is : ?"},
      {"gleanlog", SIGHUP, 13, " Filename is : ?"},
      {"sifter", SIGTERM, 12, kMenu.c_str()},
      {"sifter", SIGHUP, 12, kMenu.c_str()},
  };
  dir_.write("UPLOADLG.DEF", kLog);
  for (const EndCase& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + sigabbrev_np(c.signal));
    // The terminal's settings before and after, the exit status in between; the
    // shell stays, so that the terminal can be read as the program left it.
    ASSERT_TRUE(start("stty -g > before; " + noting_its_pid(program(c.program)) +
                      "; echo $? > exit_status; stty -g > after; sleep 60"));
    ASSERT_TRUE(wait_for_row(c.prompt_row, c.prompt)) << dump();
    ASSERT_EQ(::kill(noted_pid(), c.signal), 0);
    std::string status;
    // Nobody answers "Hit any key": the program is gone at once (the bound is
    // for a loaded machine; a program that waited for a key would never end).
    ASSERT_TRUE(wait_for_end(status, std::chrono::seconds(5))) << dump();
    EXPECT_EQ(status, std::to_string(128 + c.signal) + "\n");
    EXPECT_EQ(settings("after"), settings("before"));
    EXPECT_EQ(query("#{cursor_flag}"), "1");
    const std::vector<std::string> rows = screen();
    EXPECT_EQ(rows[static_cast<size_t>(c.prompt_row - 1)], std::string(c.prompt) + " *Break*");
    for (const std::string& row : rows) EXPECT_EQ(row.find("Hit any key"), std::string::npos);
    stop();
    for (const char* name : {"before", "after", "program.pid"}) {
      std::filesystem::remove(std::filesystem::path(dir_.path()) / name);
    }
  }
}

// SIGQUIT from outside (the terminal's own Ctrl+\ is a key) takes its default
// course, as a crash does: the program ends by the signal, and the terminal is
// as the shell had it, not left in the program's raw mode.
TEST_F(JobControlTest, sigquit_ends_by_its_default_action_with_the_terminal_put_back) {
  ASSERT_TRUE(start("ulimit -c 0; stty -g > before; " + noting_its_pid(program("gleanlog")) +
                    "; echo $? > exit_status; stty -g > after; sleep 60"));
  ASSERT_TRUE(wait_for_row(13, " Filename is : ?")) << dump();
  ASSERT_EQ(::kill(noted_pid(), SIGQUIT), 0);
  std::string status;
  ASSERT_TRUE(wait_for_end(status, std::chrono::seconds(5))) << dump();
  EXPECT_EQ(status, std::to_string(128 + SIGQUIT) + "\n");
  EXPECT_EQ(settings("after"), settings("before"));
  EXPECT_EQ(query("#{cursor_flag}"), "1");
}

// The shell runs SIFTER as a job of its own (set -m), as an interactive shell
// does; on the stop it notes the status, the terminal's settings, and writes
// over the screen, then brings the job back with fg once the test says so.
TEST_F(JobControlTest, a_stop_gives_the_terminal_back_and_fg_draws_the_screen_again) {
  dir_.write("UPLOADLG.DEF", kLog);
  ASSERT_TRUE(start("set -m; stty -g > before; " + noting_its_pid(program("sifter")) +
                    "; echo $? > stop_status; stty -g > stopped;"
                    " printf '\\033[H\\033[2JSTOPPED'; until [ -e go ]; do sleep 0.02; done;"
                    " fg; status=$?; stty -g > after; (exit $status)"));
  ASSERT_TRUE(wait_for_row(12, kMenu)) << dump();
  ASSERT_EQ(::kill(noted_pid(), SIGTSTP), 0);

  std::string stop_status;
  ASSERT_TRUE(wait_for_line("stop_status", stop_status)) << dump();
  EXPECT_EQ(stop_status, std::to_string(128 + SIGTSTP) + "\n");  // stopped, not ended
  EXPECT_EQ(settings("stopped"), settings("before"));
  ASSERT_TRUE(wait_for_row(1, "STOPPED")) << dump();
  EXPECT_EQ(query("#{cursor_flag}"), "1");

  dir_.write("go", "");
  // The whole screen again: the menu, and nothing of what the shell wrote.
  ASSERT_TRUE(wait_for([&] {
    const std::vector<std::string> rows = screen();
    return rows[0].empty() && rows[11] == kMenu;
  })) << dump();
  EXPECT_EQ(query("#{cursor_x} #{cursor_y} #{cursor_flag}"), "58 11 1");
  // The keys as before the stop: echoed by the program, Enter taken.
  send("-l q");
  ASSERT_TRUE(wait_for_row(12, kMenu + " q")) << dump();
  send("Enter");
  std::string status;
  ASSERT_TRUE(wait_for_end(status)) << dump();
  EXPECT_EQ(status, "0\n");
  EXPECT_EQ(settings("after"), settings("before"));
}

}  // namespace
