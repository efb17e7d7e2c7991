// File: scripting_test.cpp
// The built programs as scripts use them: the command line in GNU form, -C DIR,
// standard output that cannot be written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/e2e.h"

namespace {

using testing_support::run_command;
using testing_support::run_process;
using testing_support::shell_quoted;
using testing_support::TempDir;
using testing_support::tool_path;
using testing_support::ToolResult;

const std::string kDate = "?\?-?\?-?\?\?\?";  // "?\?" is no trigraph

std::string crlf_lines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// One 64-byte record of CALLERS: the text padded with blanks.
std::string record(const std::string& text) {
  std::string r = text.substr(0, 64);
  r.resize(64, ' ');
  return r;
}

ToolResult run(const std::string& tool, const std::vector<std::string>& args,
               const std::string& dir, const std::string& input = "") {
  std::vector<std::string> argv = {tool_path(tool)};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_process(argv, dir, input);
}

// -C DIR runs each program on DIR's files, whatever the directory it starts in.
TEST(StartDirectory, each_program_works_on_the_files_of_dir) {
  TempDir elsewhere, board;
  board.write("CALLERS", record("AL from A") + record(" X.ZIP >> uploaded << 08:00 AM x"));
  board.write("POSTMAKR.CFG", crlf_lines({"Board", "0", "0", "BULLETIN"}));
  ToolResult glean =
      run("gleanlog", {"-C", board.path()}, elsewhere.path(), "uploadlg.def\nc:\\up\\\n");
  EXPECT_EQ(glean.status, 0) << glean.transcript << glean.errors;
  const std::string line = "C:\\UP\\X.ZIP  AL  " + kDate + "  08:00 AM";
  EXPECT_EQ(board.read("UPLOADLG.DEF"), crlf_lines({line}));
  // The attached form, as getopt takes it.
  ToolResult post = run("postmakr", {"-C" + board.path()}, elsewhere.path());
  EXPECT_EQ(post.status, 0) << post.transcript << post.errors;
  EXPECT_NE(board.read("BULLETIN").find("C:\\UP\\X.ZIP"), std::string::npos);
  ToolResult sift = run("sifter", {"-C", board.path()}, elsewhere.path(), "S\rx.zip\rn\rQ\r");
  EXPECT_EQ(sift.status, 0);
  EXPECT_NE(sift.transcript.find("on line  # 1\n" + line + "\n"), std::string::npos)
      << sift.transcript;
  EXPECT_FALSE(elsewhere.exists("CALLERS") || elsewhere.exists("UPLOADLG.DEF"));
}

TEST(StartDirectory, a_dir_that_is_not_a_directory_is_refused_with_status_2) {
  TempDir dir;
  dir.write("FILE", "x");
  const struct {
    std::string dir;
    std::string reason;
  } cases[] = {
      {dir.path() + "/missing", "No such file or directory"},
      {dir.path() + "/FILE", "Not a directory"},
  };
  for (const auto& c : cases) {
    for (const char* program : {"gleanlog", "postmakr", "sifter"}) {
      SCOPED_TRACE(std::string(program) + " -C " + c.dir);
      ToolResult result = run(program, {"-C", c.dir}, dir.path());
      EXPECT_EQ(result.status, 2);
      EXPECT_EQ(result.errors, std::string(program) + ": -C " + c.dir + ": " + c.reason + "\n");
      EXPECT_EQ(result.transcript, "");
    }
  }
  EXPECT_FALSE(dir.exists("CALLERS"));
}

// A wrong command line: what is wrong, the usage, and where to read more.
TEST(CommandLine, a_wrong_argument_is_named_in_gnu_form) {
  const struct {
    const char* program;
    std::vector<std::string> args;
    const char* what;
  } cases[] = {
      {"sifter", {"--bogus"}, "unrecognized option '--bogus'"},
      {"sifter", {"-x"}, "invalid option -- 'x'"},
      {"gleanlog", {"-C"}, "option requires an argument -- 'C'"},
      {"postmakr", {"CALLERS"}, "extra operand 'CALLERS'"},
      {"postmakr", {"--", "x"}, "extra operand 'x'"},
      {"gleanlog",
       {"--version", "--help"},
       "option '--version' cannot be combined with other arguments"},
  };
  const std::string usage[] = {"usage: gleanlog [-C DIR]", "usage: postmakr [-C DIR]",
                               "usage: sifter [-C DIR]"};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.what);
    TempDir dir;
    ToolResult result = run(c.program, c.args, dir.path());
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.transcript, "");
    const std::string program = c.program;
    EXPECT_EQ(result.errors.rfind(program + ": " + c.what + "\nusage: " + program + " [-C DIR]", 0),
              0u)
        << result.errors;
    const std::string tail = "\nTry '" + program + " --help' for more information.\n";
    ASSERT_GE(result.errors.size(), tail.size());
    EXPECT_EQ(result.errors.substr(result.errors.size() - tail.size()), tail);
  }
}

// The help and the version say so when they cannot be written, and fail.
TEST(CommandLine, help_and_version_fail_when_standard_output_cannot_be_written) {
  for (const char* program : {"gleanlog", "postmakr", "sifter"}) {
    for (const char* option : {"--help", "--version"}) {
      SCOPED_TRACE(std::string(program) + " " + option);
      auto result = run_command(
          "{ " + shell_quoted(tool_path(program)) + " " + option + " > /dev/full; }", true);
      EXPECT_EQ(result.status, 2);
      EXPECT_EQ(result.output, std::string(program) + ": write error: No space left on device\n");
    }
  }
}

}  // namespace
