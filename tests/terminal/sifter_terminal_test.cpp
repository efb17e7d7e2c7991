// File: sifter_terminal_test.cpp
// The built sifter in a real terminal: a detached tmux session of 80 by 25 on a
// server of its own, keys sent to it and the pane read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/e2e.h"

namespace {

using testing_support::shell;
using testing_support::TempDir;

std::string quoted(const std::string& text) {
  return testing_support::shell_quoted(text);
}

class SifterTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!shell("command -v tmux")) GTEST_SKIP() << "tmux is not installed";
    socket_ = "sift-test-" + std::to_string(::getpid());
    // No status line, so that the pane is the whole 80 by 25; the pane stays
    // after the program ends, so that its exit status can be read.
    config_.write("tmux.conf", "set -g status off\nset -g remain-on-exit on\n");
  }

  void TearDown() override {
    if (!socket_.empty()) shell(tmux() + " kill-server");
  }

  std::string tmux() const {
    return "tmux -L " + quoted(socket_) + " -f " + quoted(config_.path() + "/tmux.conf");
  }

  // Runs SIFTER in the pane; its exit status goes to the file exit_status, as
  // tmux does not always learn the status of a pane that has ended.
  bool start(const std::string& dir) {
    const std::string script =
        "trap : INT; " + quoted(testing_support::tool_path("sifter")) + "; echo $? > exit_status";
    return shell(tmux() + " new-session -d -s sift -x 80 -y 25 -c " + quoted(dir) + " " +
                 quoted("sh -c " + quoted(script)));
  }

  // Types the text, then Enter.
  void type_line(const std::string& text) {
    if (!text.empty()) shell(tmux() + " send-keys -t sift -l " + quoted(text));
    shell(tmux() + " send-keys -t sift Enter");
  }

  // The pane's rows 1 to 25, trailing blanks removed.
  std::vector<std::string> screen() const {
    std::string text;
    shell(tmux() + " capture-pane -p -t sift", &text);
    std::vector<std::string> rows;
    size_t start = 0;
    while (start < text.size() && rows.size() < 25) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      while (!line.empty() && line.back() == ' ') line.pop_back();
      rows.push_back(line);
      start = end + 1;
    }
    rows.resize(25);
    return rows;
  }

  // Polls the pane until the condition holds; false after the timeout.
  bool wait_for(const std::function<bool(const std::vector<std::string>&)>& condition,
                std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      last_ = screen();
      if (condition(last_)) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  // "1 <exit status>" once the program has ended, "0 " while it runs.
  std::string pane_state() const {
    std::string state;
    shell(tmux() + " display-message -p -t sift '#{pane_dead} #{pane_dead_status}'", &state);
    return state;
  }

  // Waits for row (1-based) to read exactly text; gives up at once when the
  // program has ended without showing it.
  bool wait_for_row(int row, const std::string& text) {
    bool ended = false;
    bool shown = wait_for([&](const std::vector<std::string>& rows) {
      if (rows[static_cast<size_t>(row - 1)] == text) return true;
      ended = pane_state().rfind("1 ", 0) == 0;
      return ended;
    });
    return shown && !ended;
  }

  std::string dump() const {
    std::string text;
    for (const std::string& line : last_) text += "|" + line + "\n";
    return text;
  }

  std::string socket_;
  TempDir config_;
  std::vector<std::string> last_;
};

std::string pad(const std::string& text, int column) {
  return std::string(static_cast<size_t>(column - 1), ' ') + text;
}

TEST_F(SifterTerminalTest, lists_searches_and_quits) {
  TempDir dir;
  std::vector<std::string> lines;
  std::string log;
  for (int i = 1; i <= 30; ++i) {
    std::string name = i == 5 ? "CHESS.ZIP" : "FILE" + std::to_string(i) + ".ZIP";
    lines.push_back("C:\\BBS\\UPLOADS\\" + name + "  JOHN DOE  ?\?-?\?-????  9:41 PM");
    log += lines.back() + "\r\n";
  }
  dir.write("UPLOADLG.DEF", log);
  ASSERT_TRUE(start(dir.path()));

  const std::string menu = pad("Enter L)ist, S)earch, Q)uit. (L,S,Q) ?", 20);
  ASSERT_TRUE(wait_for_row(12, menu)) << dump();

  type_line("L");
  ASSERT_TRUE(wait_for_row(24, pad("Press ENTER to Continue?", 20))) << dump();
  for (int r = 1; r <= 23; ++r)
    EXPECT_EQ(last_[static_cast<size_t>(r - 1)], lines[static_cast<size_t>(r - 1)]);

  type_line("");
  ASSERT_TRUE(wait_for_row(24, pad("End of file, please press Enter To Continue!?", 20))) << dump();
  for (int r = 1; r <= 7; ++r)
    EXPECT_EQ(last_[static_cast<size_t>(r - 1)], lines[static_cast<size_t>(r + 22)]);
  EXPECT_EQ(last_[7], "");

  type_line("");
  ASSERT_TRUE(wait_for_row(12, menu)) << dump();
  type_line("s");
  ASSERT_TRUE(wait_for_row(12, pad("Enter filename you wish to search for?", 20))) << dump();
  type_line("chess.zip");
  ASSERT_TRUE(wait_for_row(19, "Do you wish to try another search Y/n?")) << dump();
  EXPECT_EQ(last_[11], pad("Enter filename you wish to search for? chess.zip", 20));
  EXPECT_EQ(last_[14], "Found file listed in UPLOADLG.DEF on line  # 5");
  EXPECT_EQ(last_[15], lines[4]);

  type_line("n");
  ASSERT_TRUE(wait_for_row(12, menu)) << dump();
  EXPECT_EQ(last_[14], "");  // the results went with the cleared screen

  type_line("q");
  // The farewell stands for about a second before the screen is cleared.
  EXPECT_TRUE(wait_for_row(12, pad("Goodbye!", 35))) << dump();
  std::string status;
  ASSERT_TRUE(wait_for([&](const std::vector<std::string>&) {
    status = dir.read("exit_status");
    return status != "<missing>" && pane_state().rfind("1 ", 0) == 0;
  })) << status;
  EXPECT_EQ(status, "0\n");
  // Empty but for the note tmux writes below a pane that has ended.
  for (const std::string& line : screen()) {
    if (line.rfind("Pane is dead", 0) != 0) {
      EXPECT_EQ(line, "");
    }
  }
}

}  // namespace
