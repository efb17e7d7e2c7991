// File: scripting_test.cpp
// The built programs as scripts use them: the command line in GNU form, -C DIR,
// standard output that cannot be written.
#include <gtest/gtest.h>

#include <regex>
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
      {"sifter", {"--find"}, "option '--find' requires an argument"},
      {"sifter", {"--find", "a", "--find=b"}, "option '--find' may be given once only"},
      {"gleanlog", {"--find", "a"}, "unrecognized option '--find'"},
      {"postmakr", {"--check=yes"}, "option '--check' doesn't allow an argument"},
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

// The hits of "--find NAME" as (number, line) pairs, from its "number:line" lines.
std::vector<std::pair<std::string, std::string>> find_hits(const std::string& output) {
  std::vector<std::pair<std::string, std::string>> hits;
  size_t start = 0;
  for (size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = output.substr(start, end - start);
    const size_t colon = line.find(':');
    hits.emplace_back(line.substr(0, colon),
                      colon == std::string::npos ? "<no colon>" : line.substr(colon + 1));
  }
  return hits;
}

// The hits of the menu's search, from its transcript: the number after "#" and
// the row below it.
std::vector<std::pair<std::string, std::string>> search_hits(const std::string& transcript) {
  const std::string found = "Found file listed in UPLOADLG.DEF on line  # ";
  std::vector<std::pair<std::string, std::string>> hits;
  for (size_t at = transcript.find(found); at != std::string::npos;
       at = transcript.find(found, at + 1)) {
    const size_t number_end = transcript.find('\n', at);
    const size_t line_end = transcript.find('\n', number_end + 1);
    hits.emplace_back(transcript.substr(at + found.size(), number_end - at - found.size()),
                      transcript.substr(number_end + 1, line_end - number_end - 1));
  }
  return hits;
}

// --find gives exactly the lines and numbers the menu's search shows, one a line.
TEST(Find, prints_the_hits_of_the_search_with_their_numbers) {
  TempDir board;
  board.write("UPLOADLG.DEF",
              crlf_lines({"C:\\UP\\CHESS.ZIP  AL  " + kDate + "  08:00 AM",
                          "C:\\UP\\A.ZIP  SMITH, JOHN  " + kDate + "  08:01 AM",
                          "C:\\UP\\ABCDEFGH.ZIP  BO  " + kDate + "  08:02 AM", "C:\\UP\\",
                          "C:\\UP\\lower.zip  BO  " + kDate + "  08:03 AM",
                          "D:\\CHESS.ZIP  CY  " + kDate + "  08:04 AM"}));
  TempDir elsewhere;
  for (const char* name : {"chess.zip", "ABCDEFGH.ZIP", "", "lower.zip", "a.zip", "none.zip"}) {
    SCOPED_TRACE(name);
    ToolResult search = run("sifter", {}, board.path(), std::string("S\r") + name + "\rn\rQ\r");
    ToolResult find = run("sifter", {"-C", board.path(), "--find", name}, elsewhere.path());
    const auto hits = search_hits(search.transcript);
    EXPECT_EQ(find_hits(find.transcript), hits) << find.transcript;
    EXPECT_EQ(find.status, hits.empty() ? 1 : 0);
    EXPECT_EQ(find.errors, "");
  }
  // The hits themselves, for one name: after the comma's line the numbers are one higher.
  ToolResult find = run("sifter", {"--find=chess.zip"}, board.path());
  EXPECT_EQ(find.transcript, "1:C:\\UP\\CHESS.ZIP  AL  " + kDate +
                                 "  08:00 AM\n7:D:\\CHESS.ZIP  CY  " + kDate + "  08:04 AM\n");
}

// A report ends the search: on standard error, with its number as the status.
TEST(Find, a_report_goes_to_standard_error_with_its_number) {
  TempDir board;
  ToolResult find = run("sifter", {"--find", "chess.zip"}, board.path());
  EXPECT_EQ(find.status, 53);
  EXPECT_EQ(find.transcript, "");
  EXPECT_TRUE(
      std::regex_match(find.errors, std::regex("sifter: File not found in line 100 of module "
                                               "SIFTER   at address [0-9A-F]{4}:[0-9A-F]{4}\n")))
      << find.errors;
  EXPECT_FALSE(board.exists("UPLOADLG.DEF"));
}

// A board for POSTMAKR: a plain configuration, the log, and last night's bulletin.
void postmakr_board(const TempDir& board, const std::vector<std::string>& log) {
  board.write("POSTMAKR.CFG", crlf_lines({"Board", "0", "0", "BULLETIN"}));
  board.write("UPLOADLG.DEF", crlf_lines(log));
  board.write("BULLETIN", "last night's\r\n");
}

// The names in a directory, to show that nothing was written there.
std::string listing(const TempDir& dir) {
  return run_command("ls -A " + shell_quoted(dir.path())).output;
}

const std::string kGoodLine = "C:\\UP\\A.ZIP  AL  " + kDate + "  08:00 AM";

TEST(Check, a_log_that_a_run_can_cut_passes_and_nothing_is_written) {
  TempDir board;
  postmakr_board(board, {kGoodLine, kGoodLine});
  const std::string before = listing(board);
  ToolResult check = run("postmakr", {"--check"}, board.path());
  EXPECT_EQ(check.status, 0);
  EXPECT_EQ(check.transcript + check.errors, "");
  EXPECT_EQ(listing(board), before);
  EXPECT_EQ(board.read("BULLETIN"), "last night's\r\n");
}

// Every line a run would stop on, numbered as the run counts its rows (a comma
// starts a new one), with why and the fix.
TEST(Check, lists_every_line_a_run_cannot_cut_with_why_and_the_fix) {
  TempDir board;
  postmakr_board(board, {kGoodLine, "C:\\UP\\B.ZIP      09:41 PM",
                         "C:\\UP\\C.ZIP  SMITH, JOHN  " + kDate + "  08:01 AM",
                         "C:\\UP\\D.ZIP  ABCDEFGHIJKLMNOPQRSTUVWXYZ123  " + kDate + "  09:41 PM",
                         "", "WORD\x1b[2J", kGoodLine});
  const std::string before = listing(board);
  ToolResult check = run("postmakr", {"--check"}, board.path());
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.errors, "");
  EXPECT_EQ(
      check.transcript,
      "UPLOADLG.DEF:2: cannot cut \"C:\\UP\\B.ZIP      09:41 PM\": an upload found before any "
      "caller record (the path, six blanks, the time): after the blanks only the time is "
      "left, which has no two blanks; fix: put the uploader and the date in "
      "(C:\\RBBS\\UPLOADS\\X.ZIP  SYSOP  " +
          kDate +
          "  09:41 PM), and keep CALLERS whole, so "
          "that it starts with a caller record\n"
          "UPLOADLG.DEF:3: cannot cut \"C:\\UP\\C.ZIP  SMITH\": the line ends before two blanks "
          "follow the uploader, as the part of a line before a comma in the uploader does "
          "(SMITH, JOHN); fix: take the comma out (JOHN SMITH)\n"
          "UPLOADLG.DEF:5: cannot cut \"C:\\UP\\D.ZIP  ABCDEFGHIJKLMNOPQRSTUVWXYZ123  " +
          kDate +
          "  09:41 PM\": an uploader of more than 28 characters: its two blanks fall outside the "
          "31 characters after the first blank; fix: shorten the name to 28 characters\n"
          "UPLOADLG.DEF:6: cannot cut \"\": an empty line: there is no path to cut; fix: delete "
          "the line\n"
          "UPLOADLG.DEF:7: cannot cut \"WORD\u2190[2J\": no blank in it (a single word, or the "
          "part "
          "of a line before a comma): there is no path to cut; fix: delete the line\n");
  EXPECT_EQ(listing(board), before);
  EXPECT_EQ(board.read("BULLETIN"), "last night's\r\n");
}

TEST(Check, a_report_goes_to_standard_error_with_its_number) {
  TempDir board;
  postmakr_board(board, {kGoodLine});
  board.write("POSTMAKR.CFG", crlf_lines({"Board", "0", "2", "only one header"}));
  ToolResult check = run("postmakr", {"--check"}, board.path());
  EXPECT_EQ(check.status, 62);
  EXPECT_EQ(check.transcript, "");
  EXPECT_TRUE(std::regex_match(
      check.errors, std::regex("postmakr: Input past end of file in module POSTMAKR at address "
                               "[0-9A-F]{4}:[0-9A-F]{4}\n")))
      << check.errors;
}

// A run that stops on a line says on standard error which line and why, as
// --check lists it; the screen's report stays as it was.
TEST(PostmakrDiagnostic, the_line_it_stops_on_is_named_with_why_and_the_fix) {
  TempDir board;
  postmakr_board(board, {kGoodLine, "C:\\UP\\C.ZIP  SMITH, JOHN  " + kDate + "  08:01 AM"});
  ToolResult check = run("postmakr", {"--check"}, board.path());
  ToolResult post = run("postmakr", {}, board.path());
  EXPECT_EQ(post.status, 5);
  EXPECT_EQ(post.errors, "postmakr: " + check.transcript);
  EXPECT_NE(check.transcript, "");
  EXPECT_TRUE(std::regex_search(
      post.transcript,
      std::regex(
          "\nIllegal function call in module POSTMAKR at address [0-9A-F]{4}:[0-9A-F]{4}\n$")))
      << post.transcript;
}

// A file written with LF alone is warned of, once, on standard error (never in
// the transcript); a file of CR LF lines is not.
TEST(Warnings, postmakr_and_sifter_warn_of_lf_only_line_ends) {
  TempDir board;
  board.write("UPLOADLG.DEF", kGoodLine + "\n" + kGoodLine + "\n");
  board.write("POSTMAKR.CFG", "Board\n0\n0\nBULLETIN\n");
  const std::string fix = " reads as one long line; fix: convert it to CR LF (sed -i 's/$/\\r/' ";
  ToolResult sift = run("sifter", {}, board.path(), "S\rA.ZIP\rY\rA.ZIP\rN\rQ\r");
  EXPECT_EQ(sift.errors,
            "sifter: warning: UPLOADLG.DEF:1: the line ends with LF alone, not CR LF, "
            "so the file" +
                fix + "UPLOADLG.DEF) or save it so from your editor\n");
  EXPECT_EQ(sift.transcript.find("warning"), std::string::npos);
  ToolResult post = run("postmakr", {}, board.path());
  EXPECT_EQ(post.status, 62) << post.transcript;  // the configuration reads as one item
  EXPECT_NE(post.errors.find("postmakr: warning: UPLOADLG.DEF:1: the line ends with LF alone"),
            std::string::npos)
      << post.errors;
  EXPECT_NE(post.errors.find("\npostmakr: warning: POSTMAKR.CFG:1: the line ends with LF alone"),
            std::string::npos)
      << post.errors;
  board.write("UPLOADLG.DEF", crlf_lines({kGoodLine}));
  EXPECT_EQ(run("sifter", {"--find", "a.zip"}, board.path()).errors, "");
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
