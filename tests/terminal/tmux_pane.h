// File: tmux_pane.h
// A fixture for the tests in a real terminal: a detached tmux session of its own
// (its own server, no status line) running a shell command in one pane, keys sent
// to it by name, the pane's rows, cursor and recorded bytes read back.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/texts.h"

namespace testing_support {

// The first count lines of text (without their line ends), as many as there are,
// then empty ones.
inline std::vector<std::string> lines_of(const std::string& text, size_t count) {
  std::vector<std::string> rows;
  size_t start = 0;
  while (start < text.size() && rows.size() < count) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    rows.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  rows.resize(count);
  return rows;
}

class TmuxPaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!shell("command -v tmux")) GTEST_SKIP() << "tmux is not installed";
    take_a_new_server();
    ::unsetenv("NO_COLOR");  // the colours of these tests, whatever the environment of the run
    config_.write("tmux.conf", "set -g status off\n");
  }
  void TearDown() override {
    if (!socket_.empty()) shell(tmux() + " kill-server");
  }
  // A server of its own for each session: one that is still going away after its
  // last session ended must not refuse the next session.
  void take_a_new_server() {
    static int servers = 0;
    socket_ = "term-test-" + std::to_string(::getpid()) + "-" + std::to_string(++servers);
  }
  std::string tmux() const {
    // -u: the pane speaks UTF-8 whatever the test's locale.
    return "tmux -u -L " + shell_quoted(socket_) + " -f " +
           shell_quoted(config_.path() + "/tmux.conf");
  }
  // Runs the shell command in the pane, in the directory dir_; its exit status
  // goes to the file exit_status (tmux itself does not always learn it). The
  // shell survives the Ctrl+C that the program takes as a break.
  bool start(const std::string& command, int columns = 80, int rows = 25) {
    std::string script = "trap : INT; " + command + "; echo $? > exit_status";
    return shell(tmux() + " new-session -d -s demo -x " + std::to_string(columns) + " -y " +
                 std::to_string(rows) + " -c " + shell_quoted(dir_.path()) + " " +
                 shell_quoted("sh -c " + shell_quoted(script)));
  }
  // Runs the command once the pane's output is recorded: every byte written to
  // the terminal also goes to the file bytes.log.
  bool start_recorded(const std::string& command, int columns = 80, int rows = 25) {
    return start("until [ -e go ]; do sleep 0.02; done; " + command, columns, rows) &&
           shell(tmux() + " pipe-pane -t demo " +
                 shell_quoted("cat >> " + shell_quoted(dir_.path() + "/bytes.log"))) &&
           (dir_.write("go", ""), true);
  }
  std::string recorded() const { return dir_.read("bytes.log"); }
  // Ends the session and forgets its exit status and recording, for the next start.
  void stop() {
    shell(tmux() + " kill-server");
    take_a_new_server();
    for (const char* name : {"exit_status", "bytes.log", "go"}) {
      std::remove((dir_.path() + "/" + name).c_str());
    }
  }
  void resize(int columns, int rows) {
    shell(tmux() + " resize-window -t demo -x " + std::to_string(columns) + " -y " +
          std::to_string(rows));
  }
  void send(const std::string& key) { shell(tmux() + " send-keys -t demo " + key); }

  // The command as a shell that writes its process id to the file program.pid and
  // then becomes the command, so that the test can signal it.
  static std::string noting_its_pid(const std::string& command) {
    return "sh -c " + shell_quoted("echo $$ > program.pid; exec " + command);
  }
  // The process id noted by noting_its_pid; -1 while there is none.
  pid_t noted_pid() const {
    const std::string text = dir_.read("program.pid");
    if (text.empty() || text.back() != '\n') return -1;
    return static_cast<pid_t>(std::stol(text));
  }

  // The pane's rows 1 to 25: glyphs, or glyphs with their SGR sequences.
  std::vector<std::string> screen(bool with_colours = false) const {
    std::string text;
    shell(tmux() + " capture-pane -p -N " + (with_colours ? "-e " : "") + "-t demo", &text);
    std::vector<std::string> rows = lines_of(text, 25);
    if (!with_colours) {
      for (std::string& row : rows) row = without_trailing_blanks(row);
    }
    return rows;
  }
  std::string query(const std::string& format) const {
    std::string out;
    shell(tmux() + " display-message -p -t demo " + shell_quoted(format), &out);
    return without_trailing_blanks(out.substr(0, out.find('\n')));
  }
  bool wait_for(const std::function<bool()>& condition,
                std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }
  bool wait_for_row(int row, const std::string& text) {
    return wait_for([&] { return screen()[static_cast<size_t>(row - 1)] == text; });
  }
  // Waits for a line (ended by "\n") in the file name; the line, or what the file
  // holds at the timeout.
  bool wait_for_line(const std::string& name, std::string& line,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    return wait_for(
        [&] {
          line = dir_.read(name);
          return !line.empty() && line.back() == '\n';
        },
        timeout);
  }
  // Waits for the program's end; its exit status as the shell saw it.
  bool wait_for_end(std::string& status,
                    std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    return wait_for_line("exit_status", status, timeout);
  }
  std::string dump() const {
    std::string text;
    for (const std::string& line : screen()) text += "|" + line + "\n";
    return text;
  }

  std::string socket_;
  TempDir config_;
  TempDir dir_;
};

}  // namespace testing_support
