// File: diagnostics_test.cpp
// The diagnostic line on standard error of a run that ends with a report: the
// program, the file's DOS name and host path, the operation and the host's
// reason; a line with the message alone for a report without a file; nothing
// after a normal end. The report on the screen and in the transcript stays as
// it is.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include "tests/support/e2e.h"
#include "tests/support/texts.h"

namespace {

using testing_support::TempDir;
using testing_support::ToolResult;

TEST(Diagnostics, a_report_ends_with_one_line_on_standard_error) {
  const std::string config = "Test Board\r\n0\r\n0\r\nBULLET7\r\n";
  const std::string log = testing_support::log_line("C:\\UP\\A.ZIP");
  const struct {
    const char* name;
    const char* tool;
    const char* keys;
    bool config, log, callers;
    const char* link;  // BULLET7 made a symlink out of drive C:
    const char* report;
    const char* diagnostic;
  } cases[] = {
      {"a missing configuration", "postmakr", "", false, true, false, nullptr,
       "File not found in module POSTMAKR at address ",
       "postmakr: C:\\POSTMAKR.CFG (./POSTMAKR.CFG): open for input: No such file or directory\n"},
      {"a missing log, in SIFTER's search", "sifter", "S\rA.ZIP\rn\rQ\r", false, false, false,
       nullptr, "File not found in line 100 of module SIFTER   at address ",
       "sifter: C:\\UPLOADLG.DEF (./UPLOADLG.DEF): open for input: No such file or directory\n"},
      {"a bulletin that leaves drive C:", "postmakr", "", true, true, false, "/tmp",
       "Path/File access error in module POSTMAKR at address ",
       "postmakr: C:\\BULLET7 (./BULLET7): open for output: the path leaves drive C: through a "
       "symlink\n"},
      {"a report without a file", "gleanlog", "callers\rc:\\up\\\r", false, false, true, nullptr,
       "File already open in line No line number in module GLEANLOG at address ",
       "gleanlog: File already open\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.config) dir.write("POSTMAKR.CFG", config);
    if (c.log) dir.write("UPLOADLG.DEF", log);
    if (c.callers) dir.write("CALLERS", testing_support::record("X from Y"));
    if (c.link != nullptr) std::filesystem::create_symlink(c.link, dir.path() + "/BULLET7");
    ToolResult r = testing_support::run_tool(c.tool, dir.path(), c.keys);
    EXPECT_EQ(r.errors, c.diagnostic);
    EXPECT_NE(r.transcript.find(c.report), std::string::npos) << r.transcript;
    EXPECT_TRUE(std::regex_search(r.transcript, std::regex("at address [0-9A-F]{4}:[0-9A-F]{4}\n")))
        << "the report changed: " << r.transcript;
    EXPECT_EQ(r.transcript.find("./"), std::string::npos) << "the diagnostic reached the screen";
  }
}

TEST(Diagnostics, a_normal_end_and_a_break_write_nothing_there) {
  TempDir dir;
  dir.write("UPLOADLG.DEF", testing_support::log_line("C:\\UP\\A.ZIP"));
  ToolResult done = testing_support::run_tool("sifter", dir.path(), "Q\r");
  EXPECT_EQ(done.status, 0);
  EXPECT_EQ(done.errors, "");
  ToolResult broken = testing_support::run_tool("sifter", dir.path(), "S\r");
  EXPECT_EQ(broken.status, 130);
  EXPECT_EQ(broken.errors, "");
}

// On a terminal the line comes once the program has left its screen: below
// the report and the key prompt, never over them.
TEST(Diagnostics, on_a_terminal_the_line_comes_below_the_screen) {
  if (std::system("command -v tmux > /dev/null") != 0) GTEST_SKIP() << "no tmux";
  TempDir dir;
  const std::string session = "diag" + std::to_string(::getpid());
  const std::string tmux = "tmux -L " + session + " ";
  const std::string command =
      "cd " + testing_support::shell_quoted(dir.path()) + " && " +
      testing_support::shell_quoted(testing_support::tool_path("postmakr")) +
      "; echo EXIT=$?; sleep 60";
  ASSERT_TRUE(testing_support::shell(tmux + "new-session -d -s s -x 80 -y 25 " +
                                     testing_support::shell_quoted(command)));
  std::string screen;
  auto capture = [&] {
    testing_support::shell(tmux + "capture-pane -p -t s", &screen);
    return screen;
  };
  for (int i = 0; i < 100 && capture().find("Hit any key") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(screen.find("postmakr:"), std::string::npos) << "the line came before the key\n"
                                                         << screen;
  // Keys typed in the short pause before the prompt do not count.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  testing_support::shell(tmux + "send-keys -t s x");
  for (int i = 0; i < 100 && capture().find("EXIT=") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  testing_support::shell(tmux + "kill-server");
  size_t report = screen.find("File not found in module POSTMAKR at address ");
  size_t prompt = screen.find("Hit any key to return to system");
  size_t line = screen.find("postmakr: C:\\UPLOADLG.DEF (./UPLOADLG.DEF): open for input:");
  ASSERT_NE(line, std::string::npos) << screen;
  EXPECT_LT(report, prompt) << screen;
  EXPECT_LT(prompt, line) << "the line is not below the screen\n" << screen;
  EXPECT_NE(screen.find("EXIT=53"), std::string::npos) << screen;
}

}  // namespace
