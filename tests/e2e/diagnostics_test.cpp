// File: diagnostics_test.cpp
// The diagnostic line on standard error of a run that ends with a report: the
// program, the file's DOS name and host path, the operation and the host's
// reason; a line with the message alone for a report without a file; nothing
// after a normal end. The report on the screen and in the transcript stays as
// it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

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

}  // namespace
