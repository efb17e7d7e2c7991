// File: sysop_test.cpp
// What the sysop is told: the programs' arguments, the example board and its
// bulletin, the nightly job, and every command of the README, run as written
// (with the board, the build tree and the install prefix put in scratch places).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/e2e.h"

namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::TempDir;

const std::string kSource = BBS_SOURCE_DIR;
const std::string kBin = BBS_BIN_DIR;
const std::string kBuild = fs::path(BBS_BIN_DIR).parent_path().string();

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string without_cr(std::string s) {
  std::erase(s, '\r');
  return s;
}

// The text up to its first line end.
std::string first_line(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

bool contains(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

size_t count_of(const std::string& haystack, const std::string& needle) {
  size_t n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + 1))
    ++n;
  return n;
}

std::string sh_quoted(const std::string& s) {
  return testing_support::shell_quoted(s);
}

struct Shell {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs a bash script in dir, with no standard input and the programs of bin
// (the built ones by default) first on PATH, as a sysop's shell would after
// installing them.
Shell run_shell(const std::string& script, const std::string& dir,
                const std::map<std::string, std::string>& env = {}, const std::string& bin = kBin) {
  TempDir scratch;
  fs::path file = fs::path(scratch.path()) / "script.sh";
  std::string text = "export PATH=" + sh_quoted(bin) + ":\"$PATH\"\n";
  for (const auto& [name, value] : env) text += "export " + name + "=" + sh_quoted(value) + "\n";
  text += "cd " + sh_quoted(dir) + " || exit 99\n" + script + "\n";
  write_file(file, text);
  std::string out = scratch.path() + "/out", err = scratch.path() + "/err";
  int raw = std::system(("bash " + sh_quoted(file.string()) + " < /dev/null > " + sh_quoted(out) +
                         " 2> " + sh_quoted(err))
                            .c_str());
  Shell result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  result.out = read_file(out);
  result.err = read_file(err);
  return result;
}

// A copy of the example board (CALLERS and POSTMAKR.CFG) in dir.
void copy_board(const fs::path& dir) {
  fs::create_directories(dir);
  for (const char* name : {"CALLERS", "POSTMAKR.CFG"})
    fs::copy_file(fs::path(kSource) / "examples" / name, dir / name);
}

std::string expected_bulletin() {
  return read_file(fs::path(kSource) / "examples/BULLET7.expected");
}

// ---------------------------------------------------------------------------
// Arguments

const char* const kPrograms[] = {"gleanlog", "postmakr", "sifter"};

TEST(ProgramArguments, help_tells_the_whole_contract_and_version_names_the_release) {
  for (const char* program : kPrograms) {
    SCOPED_TRACE(program);
    TempDir dir;
    Shell help = run_shell(std::string(program) + " --help", dir.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: " + std::string(program) + "\n", 0), 0u) << help.out;
    for (const char* topic : {"Files", "UPLOADLG.DEF", "Automation", "Exit status", "Ctrl+C",
                              "drive C:", "standard output"})
      EXPECT_TRUE(contains(help.out, topic)) << topic;
    if (std::string(program) != "postmakr") {
      for (const char* topic : {"Alt+P", "Alt+E", "LPT1.PRN", "Redo from start", "130"})
        EXPECT_TRUE(contains(help.out, topic)) << topic;
    }
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;

    Shell version = run_shell(std::string(program) + " --version", dir.path());
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out,
              std::string(program) +
                  " (board tools) 1.0.0\n"
                  "Copyright (C) 2026 the board tools authors\n"
                  "License MIT: the LICENSE file that comes with the board tools.\n"
                  "This is free software: you are free to change and redistribute it.\n"
                  "There is NO WARRANTY, to the extent permitted by law.\n");
    // Neither runs the program: nothing is created in the board's directory.
    EXPECT_TRUE(fs::is_empty(dir.path()));
  }
}

TEST(ProgramArguments, any_other_argument_is_refused_with_usage_and_status_2) {
  const char* const kWrong[] = {"--bogus",          "-x", "CALLERS", "--help extra",
                                "--version --help", "''"};
  for (const char* program : kPrograms) {
    for (const char* args : kWrong) {
      SCOPED_TRACE(std::string(program) + " " + args);
      TempDir dir;
      Shell run = run_shell(std::string(program) + " " + args, dir.path());
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.out, "");
      EXPECT_TRUE(contains(run.err, "usage: " + std::string(program))) << run.err;
      EXPECT_TRUE(fs::is_empty(dir.path())) << "the program ran";
    }
  }
}

// The manual pages, each with the sections a sysop looks for.
const struct {
  const char* name;
  bool is_program;  // one of the three programs, with their keys and automation
} kManualPages[] = {
    {"gleanlog", true}, {"postmakr", true}, {"sifter", true}, {"board-nightly", false}};

// They render without a warning of the formatter (an undefined macro, a bad
// escape), with their sections.
TEST(ManualPages, render_cleanly_with_their_sections) {
  if (std::system("command -v groff > /dev/null") != 0) GTEST_SKIP() << "no groff";
  for (const auto& page : kManualPages) {
    SCOPED_TRACE(page.name);
    std::string file = kSource + "/man/" + page.name + ".1";
    Shell lint = run_shell("groff -man -Tutf8 -ww -z " + sh_quoted(file), kSource);
    EXPECT_EQ(lint.status, 0);
    EXPECT_EQ(lint.err, "");
    Shell text = run_shell("groff -man -Tascii -P-cbou " + sh_quoted(file), kSource);
    std::vector<std::string> sections = {"NAME",        "SYNOPSIS",    "DESCRIPTION",
                                         "OPTIONS",     "ENVIRONMENT", "FILES",
                                         "EXIT STATUS", "EXAMPLES",    "SEE ALSO"};
    if (page.is_program) sections.insert(sections.end(), {"KEYS", "AUTOMATION"});
    for (const std::string& section : sections)
      EXPECT_TRUE(contains(text.out, "\n" + section + "\n")) << section;
  }
}

// mandoc's checker, at its strictest, finds nothing to say (a date it cannot
// parse, a macro out of place, a blank line in the text ...).
TEST(ManualPages, mandoc_lint_is_clean) {
  if (auto why = testing_support::missing_tool("mandoc")) {
    if (testing_support::in_ci()) FAIL() << *why;
    GTEST_SKIP() << *why;
  }
  for (const auto& page : kManualPages) {
    SCOPED_TRACE(page.name);
    Shell lint = run_shell(
        "mandoc -T lint -W all " + sh_quoted(kSource + "/man/" + page.name + ".1"), kSource);
    EXPECT_EQ(lint.status, 0);
    EXPECT_EQ(lint.out + lint.err, "");
  }
}

// ---------------------------------------------------------------------------
// The example board

TEST(ExampleBoard, the_generator_writes_the_committed_caller_log) {
  TempDir dir;
  fs::copy_file(fs::path(kSource) / "examples/make_callers.py",
                fs::path(dir.path()) / "make_callers.py");
  Shell run = run_shell("python3 make_callers.py", dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  std::string made = dir.read("CALLERS");
  EXPECT_EQ(made, read_file(fs::path(kSource) / "examples/CALLERS"));
  EXPECT_NE(made.size() % 64, 0u) << "the half-written last record is part of the example";
}

TEST(ExampleBoard, the_programs_write_the_expected_bulletin_byte_for_byte) {
  TempDir dir;
  copy_board(dir.path());
  Shell run = run_shell("gleanlog < " + sh_quoted(kSource + "/examples/gleanlog.answers") +
                            " > glean.txt && postmakr < /dev/null > post.txt",
                        dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(dir.read("BULLET7"), expected_bulletin());
  EXPECT_TRUE(contains(dir.read("glean.txt"), "Number of files added to uploadlg.def is  26\n"));
  std::string log = dir.read("UPLOADLG.DEF");
  EXPECT_EQ(count_of(log, "\r\n"), 26u);
  // The edge records of the example come out as the README says.
  EXPECT_TRUE(
      contains(log, "C:\\RBBS\\UPLOADS\\SORT.COM  MARY SMITH  ?\?-?\?-?\??\?  SORT.COM\r\n"));
  EXPECT_TRUE(contains(log, "C:\\RBBS\\UPLOADS\\CLOCK.ZIP  GEORGE HILL  ?\?-?\?-?\??\?  \r\n"));
  EXPECT_TRUE(contains(log, "  Jim McCoy  ?\?-?\?-?\??\?  08:14 PM\r\n"));
  EXPECT_TRUE(contains(log, "  BARTHOLOMEW VANDERSCHMIDT JR  ?\?-?\?-?\??\?  10:20 AM\r\n"));
  EXPECT_FALSE(contains(log, "SYSOP")) << "FROM in capitals made a caller record";
}

// ---------------------------------------------------------------------------
// The nightly job

struct NightlyRun {
  Shell shell;
  std::string log;
};

// Runs the built nightly command on board, with options (shell words) before it.
NightlyRun nightly(const fs::path& board, const std::map<std::string, std::string>& env = {},
                   const std::string& options = "") {
  NightlyRun run;
  run.shell = run_shell("board-nightly " + options + " " + sh_quoted(board.string()), kSource, env);
  run.log = read_file(board / "NIGHTLY.LOG");
  return run;
}

// The names in a directory, sorted; none when it is missing.
std::vector<std::string> entries(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code missing;
  for (const auto& entry : fs::directory_iterator(dir, missing))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A caller log of one caller who uploaded one file.
std::string one_upload(const std::string& caller, const std::string& file) {
  std::string who = caller + " from ANYTOWN, ST";
  std::string upload = " " + file + " >> uploaded << 9:15 PM  3 blks";
  return who + std::string(64 - who.size(), ' ') + upload + std::string(64 - upload.size(), ' ');
}

TEST(NightlyJob, archives_the_caller_log_so_a_second_night_adds_nothing_twice) {
  TempDir dir;
  fs::path board = fs::path(dir.path()) / "bbs";
  copy_board(board);
  // The board's own caller log stays its own: emptied in place, not replaced.
  fs::permissions(board / "CALLERS", fs::perms::owner_read | fs::perms::owner_write |
                                         fs::perms::group_read | fs::perms::group_write);
  NightlyRun first = nightly(board);
  ASSERT_EQ(first.shell.status, 0) << first.shell.err << first.log;
  EXPECT_EQ(read_file(board / "BULLET7"), expected_bulletin());
  std::string uploads = read_file(board / "UPLOADLG.DEF");
  EXPECT_EQ(count_of(uploads, "\r\n"), 26u);
  EXPECT_TRUE(contains(first.log, "Number of files added to UPLOADLG.DEF is  26"));
  EXPECT_TRUE(contains(first.log, "WRITING LINE #  26"));
  EXPECT_EQ(read_file(board / "CALLERS"), "");
  EXPECT_EQ(fs::status(board / "CALLERS").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::group_write);
  std::vector<fs::path> archived;
  for (const auto& entry : fs::directory_iterator(board / "archive"))
    archived.push_back(entry.path());
  ASSERT_EQ(archived.size(), 1u);
  EXPECT_EQ(read_file(archived[0]), read_file(fs::path(kSource) / "examples/CALLERS"));

  // The next night the board has logged one more upload.
  write_file(board / "CALLERS", one_upload("ZOE QUINN", "NEWFILE.ZIP"));
  NightlyRun second = nightly(board);
  ASSERT_EQ(second.shell.status, 0) << second.shell.err << second.log;
  EXPECT_EQ(read_file(board / "UPLOADLG.DEF"),
            uploads + "C:\\RBBS\\UPLOADS\\NEWFILE.ZIP  ZOE QUINN  ?\?-?\?-?\??\?  09:15 PM\r\n");
  EXPECT_TRUE(contains(read_file(board / "BULLET7"), "{C2ZOE QUINN "));
  EXPECT_EQ(std::distance(fs::directory_iterator(board / "archive"), fs::directory_iterator()), 2);

  // A night without callers: nothing added, the same bulletin again.
  std::string bulletin = read_file(board / "BULLET7");
  NightlyRun third = nightly(board);
  ASSERT_EQ(third.shell.status, 0) << third.shell.err;
  EXPECT_EQ(count_of(read_file(board / "UPLOADLG.DEF"), "\r\n"), 27u);
  EXPECT_EQ(read_file(board / "BULLET7"), bulletin);
}

// A stand-in GLEANLOG that adds half a line to the upload log and fails as a
// full disk does; the job must leave the log as it was and keep CALLERS.
TEST(NightlyJob, a_failing_gleanlog_leaves_the_upload_log_and_the_caller_log_as_they_were) {
  TempDir dir;
  fs::path bin = fs::path(dir.path()) / "bin";
  fs::create_directories(bin);
  write_file(bin / "gleanlog",
             "#!/bin/sh\n"
             "log=$(ls | grep -i -x uploadlg.def || echo UPLOADLG.DEF)\n"
             "printf 'C:\\\\UP\\\\HALF' >> \"$log\"\n"
             "exit 61\n");
  write_file(bin / "postmakr", "#!/bin/sh\necho postmakr ran > POSTMAKR.RAN\n");
  fs::permissions(bin / "gleanlog", fs::perms::owner_all);
  fs::permissions(bin / "postmakr", fs::perms::owner_all);
  for (bool log_exists : {true, false}) {
    SCOPED_TRACE(log_exists ? "an upload log existed" : "no upload log yet");
    fs::path board = fs::path(dir.path()) / (log_exists ? "with" : "without");
    copy_board(board);
    std::string before = "C:\\UP\\OLD.ZIP  ANN  ?\?-?\?-?\??\?  01:00 AM\r\n";
    if (log_exists) write_file(board / "uploadlg.def", before);  // any case names the log
    NightlyRun run = nightly(board, {{"BBS_BIN", bin.string()}});
    EXPECT_EQ(run.shell.status, 61);
    EXPECT_TRUE(contains(run.shell.err, "gleanlog failed with exit status 61")) << run.shell.err;
    EXPECT_TRUE(contains(run.log, "gleanlog failed with exit status 61"));
    if (log_exists) {
      EXPECT_EQ(read_file(board / "uploadlg.def"), before);
    } else {
      EXPECT_FALSE(fs::exists(board / "UPLOADLG.DEF"));
    }
    EXPECT_EQ(read_file(board / "CALLERS"), read_file(fs::path(kSource) / "examples/CALLERS"));
    EXPECT_FALSE(fs::exists(board / "POSTMAKR.RAN"));
    for (const auto& entry : fs::directory_iterator(board))
      EXPECT_NE(entry.path().filename().string().rfind(".UPLOADLG.", 0), 0u)
          << "backup left behind";
  }
}

TEST(NightlyJob, a_line_postmakr_cannot_cut_fails_the_job_with_its_report) {
  TempDir dir;
  fs::path board = fs::path(dir.path()) / "bbs";
  copy_board(board);
  // An upload logged before any caller: path, six blanks, time.
  write_file(board / "UPLOADLG.DEF", "C:\\UP\\X.ZIP      09:41 PM\r\n");
  NightlyRun run = nightly(board, {{"LOG_FILE", dir.path() + "/job.log"}});
  EXPECT_EQ(run.shell.status, 5);
  EXPECT_TRUE(contains(run.shell.err, "postmakr failed with exit status 5"));
  std::string log = read_file(fs::path(dir.path()) / "job.log");
  EXPECT_TRUE(contains(log, "Illegal function call in module POSTMAKR")) << log;
  EXPECT_FALSE(fs::exists(board / "NIGHTLY.LOG"));
  // GLEANLOG's lines were added after the line that stops POSTMAKR.
  EXPECT_EQ(count_of(read_file(board / "UPLOADLG.DEF"), "\r\n"), 27u);
  EXPECT_FALSE(contains(read_file(board / "BULLET7"), "{C0"));
}

// Installed with cmake --install into a /usr/local-style prefix and run under
// cron's PATH, which does not hold the prefix's bin/: the command finds the
// programs beside itself.
TEST(NightlyJob, runs_from_a_usr_local_install_under_crons_path) {
  TempDir scratch;
  fs::path prefix = fs::path(scratch.path()) / "usr/local";
  Shell install =
      run_shell("cmake --install " + sh_quoted(kBuild) + " --prefix " + sh_quoted(prefix.string()),
                scratch.path());
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  fs::path board = fs::path(scratch.path()) / "bbs";
  copy_board(board);
  fs::path home = fs::path(scratch.path()) / "home";
  fs::create_directories(home);
  testing_support::ToolResult run = testing_support::run_process(
      {"env", "-i", "PATH=/usr/bin:/bin", (prefix / "bin/board-nightly").string(), board.string()},
      home.string(), "");
  ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_EQ(run.transcript + run.errors, "");
  EXPECT_EQ(read_file(board / "BULLET7"), expected_bulletin());
  EXPECT_EQ(entries(board / "archive").size(), 1u);
  EXPECT_TRUE(fs::is_empty(home));
}

// The first run is held inside GLEANLOG (a stand-in that waits for the test,
// then runs the real one) while a second run starts on the same board: the
// second stops at once with its own status and leaves the first run's work alone.
TEST(NightlyJob, a_second_run_at_once_stops_at_once_with_status_69) {
  TempDir dir;
  fs::path board = fs::path(dir.path()) / "bbs";
  copy_board(board);
  fs::path bin = fs::path(dir.path()) / "bin";
  fs::create_directories(bin);
  write_file(bin / "gleanlog", ": > ../started\nwhile [ ! -e ../go ]; do sleep 0.02; done\nexec " +
                                   sh_quoted(kBin + "/gleanlog") + "\n");
  write_file(bin / "postmakr", "exec " + sh_quoted(kBin + "/postmakr") + "\n");
  fs::permissions(bin / "gleanlog", fs::perms::owner_all);
  fs::permissions(bin / "postmakr", fs::perms::owner_all);
  Shell run = run_shell("BBS_BIN=" + sh_quoted(bin.string()) +
                            " board-nightly bbs > first.txt 2>&1 &\n"
                            "first=$!\n"
                            "for i in $(seq 500); do [ -e started ] && break; sleep 0.02; done\n"
                            "timeout 10 board-nightly bbs; echo \"second: $?\"\n"
                            ": > go\n"
                            "wait $first; echo \"first: $?\"\n",
                        dir.path());
  EXPECT_EQ(run.out, "second: 69\nfirst: 0\n") << read_file(fs::path(dir.path()) / "first.txt");
  EXPECT_TRUE(contains(run.err, "board-nightly: another board-nightly run is working in " +
                                    board.string() + ": nothing was done"))
      << run.err;
  EXPECT_EQ(read_file(board / "BULLET7"), expected_bulletin());
  EXPECT_EQ(entries(board / "archive").size(), 1u);
  std::string log = read_file(board / "NIGHTLY.LOG");
  EXPECT_EQ(count_of(log, "board-nightly: gleanlog"), 1u) << log;
  EXPECT_EQ(count_of(log, "board-nightly: done"), 1u);
}

// Wrong arguments, and a directory that is not a board's: refused with a
// message, and nothing is created, neither where it was started nor in the
// directory named (GLEANLOG would make an empty CALLERS and an upload log).
TEST(NightlyJob, refuses_wrong_arguments_and_a_directory_without_callers_creating_nothing) {
  const struct {
    const char* args;  // BBS is a copy of the example board, EMPTY an empty directory
    int status;
    const char* message;
  } kCases[] = {
      {"", 2, "one board directory is needed"},
      {"EMPTY", 66, "has no CALLERS, so it is not a board's directory: nothing was done"},
      {"EMPTY/none", 66, "EMPTY/none is not a directory: nothing was done"},
      {"BBS BBS", 2, "one board directory is needed"},
      {"--keep 0 BBS", 2, "--keep needs a number of archives, 1 or more: '0'"},
      {"--keep=two BBS", 2, "--keep needs a number of archives, 1 or more: 'two'"},
      {"BBS --keep", 2, "option '--keep' requires an argument"},
      {"--bogus BBS", 2, "unrecognized option '--bogus'"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.args);
    TempDir dir;
    fs::path start = fs::path(dir.path()) / "start";
    fs::create_directories(start);
    fs::create_directories(fs::path(dir.path()) / "EMPTY");
    copy_board(fs::path(dir.path()) / "BBS");
    std::string args = std::regex_replace(c.args, std::regex("(BBS|EMPTY)"), dir.path() + "/$1");
    Shell run = run_shell("board-nightly " + args, start.string());
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(contains(run.err, "board-nightly: ")) << run.err;
    EXPECT_TRUE(contains(std::regex_replace(run.err, std::regex(dir.path() + "/"), ""), c.message))
        << run.err;
    if (c.status == 2) {
      EXPECT_TRUE(contains(run.err, "Try 'board-nightly --help' for more information.\n"));
    }
    EXPECT_TRUE(fs::is_empty(start));
    EXPECT_TRUE(fs::is_empty(fs::path(dir.path()) / "EMPTY"));
    EXPECT_EQ(entries(fs::path(dir.path()) / "BBS"),
              (std::vector<std::string>{"CALLERS", "POSTMAKR.CFG"}));
  }
}

// Three nights with --keep 2: the oldest archive goes, the two newest stay
// (several nights may fall in one second: their names still sort by age), and
// a file of the sysop's own in archive/ is left alone.
TEST(NightlyJob, keep_leaves_only_the_newest_archives_of_the_caller_log) {
  TempDir dir;
  fs::path board = fs::path(dir.path()) / "bbs";
  copy_board(board);
  fs::create_directories(board / "archive");
  write_file(board / "archive/NOTES.TXT", "mine\r\n");
  std::vector<std::string> nights = {read_file(board / "CALLERS"),
                                     one_upload("ZOE QUINN", "NIGHT2.ZIP"),
                                     one_upload("AL BRANDT", "NIGHT3.ZIP")};
  for (size_t night = 0; night < nights.size(); ++night) {
    write_file(board / "CALLERS", nights[night]);
    NightlyRun run = nightly(board, {}, "--keep 2");
    ASSERT_EQ(run.shell.status, 0) << run.shell.err << run.log;
  }
  std::vector<std::string> kept;
  for (const std::string& name : entries(board / "archive")) {
    if (name != "NOTES.TXT") kept.push_back(read_file(board / "archive" / name));
  }
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{nights[2], nights[1]}));
  EXPECT_EQ(read_file(board / "archive/NOTES.TXT"), "mine\r\n");
  EXPECT_EQ(count_of(read_file(board / "NIGHTLY.LOG"), "removed (--keep 2)"), 1u);
}

// --upload-dir wins over UPLOAD_DIR; --syslog hands each of the job's lines to
// logger (a stand-in first on PATH that records its arguments).
TEST(NightlyJob, upload_dir_option_and_syslog) {
  TempDir dir;
  fs::path board = fs::path(dir.path()) / "bbs";
  copy_board(board);
  fs::path bin = fs::path(dir.path()) / "bin";
  fs::create_directories(bin);
  write_file(bin / "logger", "printf '%s|' \"$@\" >> " + sh_quoted(dir.path() + "/syslog") +
                                 "\necho >> " + sh_quoted(dir.path() + "/syslog") + "\n");
  fs::permissions(bin / "logger", fs::perms::owner_all);
  NightlyRun run = nightly(board,
                           {{"UPLOAD_DIR", "E:\\NOT\\"},
                            {"PATH", bin.string() + ":" + kBin + ":" + std::getenv("PATH")}},
                           "--syslog --upload-dir 'D:\\FILES\\'");
  ASSERT_EQ(run.shell.status, 0) << run.shell.err;
  std::string uploads = read_file(board / "UPLOADLG.DEF");
  EXPECT_EQ(count_of(uploads, "\r\nD:\\FILES\\"), 25u) << uploads;
  EXPECT_EQ(uploads.rfind("D:\\FILES\\", 0), 0u);
  std::string syslog = read_file(fs::path(dir.path()) / "syslog");
  EXPECT_TRUE(contains(syslog, "-t|board-nightly|--|" + board.string() +
                                   ": gleanlog (upload directory D:\\FILES\\)|\n"))
      << syslog;
  EXPECT_TRUE(contains(syslog, "-t|board-nightly|--|" + board.string() + ": done|\n"));
  EXPECT_EQ(count_of(syslog, "\n"), count_of(run.log, "] board-nightly: "));
}

// -C names the board's directory as it does for the programs.
TEST(NightlyJob, dash_c_names_the_board_directory) {
  TempDir dir;
  fs::path board = fs::path(dir.path()) / "bbs";
  copy_board(board);
  Shell run = run_shell("board-nightly -C " + sh_quoted(board.string()), kSource);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(read_file(board / "BULLET7"), expected_bulletin());
  Shell both = run_shell(
      "board-nightly -C " + sh_quoted(board.string()) + " " + sh_quoted(board.string()), kSource);
  EXPECT_EQ(both.status, 2) << both.err;
}

TEST(NightlyJob, help_and_version_in_gnu_form) {
  TempDir dir;
  Shell help = run_shell("board-nightly --help", dir.path());
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: board-nightly [OPTION]... BOARD_DIR\n", 0), 0u) << help.out;
  for (const char* topic : {"--upload-dir DIR", "--keep N", "--syslog", "UPLOAD_DIR", "LOG_FILE",
                            "BBS_BIN", "NIGHTLY.LOG", "Exit status:", "   66  ", "   69  "})
    EXPECT_TRUE(contains(help.out, topic)) << topic;
  std::istringstream lines(help.out);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;

  Shell version = run_shell("board-nightly --version", dir.path());
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(
      std::regex_match(version.out, std::regex("board-nightly \\(board tools\\) 1\\.0\\.0\n"
                                               "Copyright \\(C\\) 2026 the board tools authors\n"
                                               "License MIT: [^\n]+\n"
                                               "(This is free software[^\n]+\n)"
                                               "There is NO WARRANTY[^\n]+\n")))
      << version.out;
  for (const char* option : {"--help", "--version"})
    EXPECT_NE(run_shell(std::string("board-nightly ") + option + " > /dev/full", dir.path()).status,
              0)
        << option << " must fail when its output cannot be written";
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// ---------------------------------------------------------------------------
// The README's commands

struct Block {
  std::string language;
  std::vector<std::string> lines;
};

std::vector<Block> readme_blocks() {
  std::ifstream in(fs::path(kSource) / "README.md");
  std::vector<Block> blocks;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("```", 0) == 0) {
      if (!inside) blocks.push_back({line.substr(3), {}});
      inside = !inside;
    } else if (inside && !line.empty()) {
      blocks.back().lines.push_back(line);
    }
  }
  return blocks;
}

// The README's command blocks in its order: its shell blocks and its crontab
// lines.
std::vector<Block> readme_command_blocks() {
  std::vector<Block> blocks;
  for (Block& b : readme_blocks()) {
    if ((b.language == "sh" || b.language == "crontab") && !b.lines.empty())
      blocks.push_back(std::move(b));
  }
  return blocks;
}

// Where the README's commands run in the test: a fresh clone stands in for the
// newcomer's checkout, and scratch places for the board, the install prefix
// and the root that the package is installed into.
struct Places {
  fs::path clone, board, prefix, root;
};

// A README command as the test runs it: the board and the install prefix are
// the scratch places; installing the package on this machine is not the
// test's to do, so it is unpacked into a scratch root instead. A crontab line
// runs as cron runs it: its command alone, by /bin/sh, with cron's PATH, in an
// empty home, and the package's /usr/bin in place of the machine's.
std::string adapted(std::string command, const Places& at, const std::string& language) {
  auto replace_all = [&](const std::string& from, const std::string& to) {
    for (size_t i = command.find(from); i != std::string::npos;
         i = command.find(from, i + to.size()))
      command.replace(i, from.size(), to);
  };
  replace_all("/srv/bbs", at.board.string());
  replace_all("/usr/local", at.prefix.string());
  std::smatch m;
  if (std::regex_match(command, m, std::regex("sudo dpkg -i (\\S+)")))
    command = "dpkg -x " + m[1].str() + " " + sh_quoted(at.root.string());
  if (language == "crontab") {
    replace_all("/usr/bin/", (at.root / "usr/bin/").string());
    std::string fields = "(\\S+\\s+){5}";  // minute, hour, day, month, weekday
    command = "mkdir -p home && cd home && env -i PATH=/usr/bin:/bin HOME=\"$PWD\" /bin/sh -c " +
              sh_quoted(std::regex_replace(command, std::regex("^" + fields), ""));
  }
  return command;
}

// systemd does not run here: a stand-in for "systemctl enable --now
// NAME@INSTANCE.timer" checks that the package has the timer and starts its
// service once, as systemd would: the service's ExecStart with %f the instance
// unescaped as a path, in a service's environment (the package's /usr/bin in
// place of the machine's).
std::string systemctl_stand_in(const Places& at) {
  return R"(systemctl() {
  [ "$1 $2" = "enable --now" ] || { echo "systemctl stand-in: not handled: $*" >&2; return 1; }
  local units=)" +
         sh_quoted((at.root / "usr/lib/systemd/system").string()) + R"(
  local template=${3%%@*} instance=${3#*@}
  instance=${instance%.timer}
  grep -qx 'WantedBy=timers.target' "$units/$template@.timer" || return 1
  local start path
  start=$(sed -n 's/^ExecStart=//p' "$units/$template@.service")
  path=$(systemd-escape --unescape --path "$instance") || return 1
  env -i PATH=)" +
         sh_quoted((at.root / "usr/bin").string()) +
         R"(:/usr/local/bin:/usr/bin:/bin /bin/sh -c "${start//%f/$path}"
}
)";
}

void check_demo(const Shell& run, const Places& at) {
  size_t bulletin = run.out.find("=== BULLET7\n");
  ASSERT_NE(bulletin, std::string::npos) << run.out;
  EXPECT_EQ(run.out.substr(bulletin + 12), without_cr(expected_bulletin()));
  EXPECT_TRUE(contains(run.out, "Number of files added to uploadlg.def is  26"));
  EXPECT_FALSE(contains(run.out, "exit status"));
  for (const char* program : kPrograms) EXPECT_TRUE(fs::exists(at.clone / "build/bin" / program));
}

void check_install(const Shell&, const Places& at) {
  for (const char* program : kPrograms) {
    SCOPED_TRACE(program);
    Shell version = run_shell((at.prefix / "bin" / program).string() + " --version", at.clone);
    EXPECT_EQ(first_line(version.out), std::string(program) + " (board tools) 1.0.0");
    fs::path page = at.prefix / "share/man/man1" / (std::string(program) + ".1.gz");
    EXPECT_EQ(run_shell("gzip -dc " + sh_quoted(page.string()), at.clone).out,
              read_file(fs::path(kSource) / "man" / (std::string(program) + ".1")));
  }
  fs::path docs = at.prefix / "share/doc/board-tools";
  EXPECT_EQ(read_file(docs / "README.md"), read_file(fs::path(kSource) / "README.md"));
  EXPECT_EQ(read_file(docs / "examples/BULLET7.expected"), expected_bulletin());
}

void check_package(const Shell& run, const Places& at) {
  EXPECT_TRUE(fs::exists(at.clone / "build/package/board-tools_1.0.0_amd64.deb")) << run.out;
  Shell version = run_shell((at.root / "usr/bin/postmakr").string() + " --version", at.clone);
  EXPECT_EQ(first_line(version.out), "postmakr (board tools) 1.0.0");
}

void check_help(const Shell& run, const Places&) {
  EXPECT_EQ(run.out.rfind("Usage: gleanlog\n", 0), 0u);
  EXPECT_TRUE(contains(
      run.out, "\nsifter (board tools) 1.0.0\nCopyright (C) 2026 the board tools authors\n"))
      << run.out;
  EXPECT_TRUE(
      contains(run.out, "There is NO WARRANTY, to the extent permitted by law.\nexit status 2\n"))
      << run.out;
  EXPECT_TRUE(contains(run.err, "postmakr: unrecognized option '--bogus'\n"));
  EXPECT_TRUE(contains(run.err, "Try 'postmakr --help' for more information."));
}

void check_job_by_hand(const Shell& run, const Places& at) {
  EXPECT_EQ(run.out, "gleanlog: exit status 0\npostmakr: exit status 0\n");
  EXPECT_EQ(read_file(at.board / "BULLET7"), expected_bulletin());
  std::string log = read_file(at.board / "NIGHTLY.LOG");
  EXPECT_TRUE(contains(log, "Number of files added to UPLOADLG.DEF is  26"));
  EXPECT_TRUE(contains(log, "WRITING LINE #  26"));
  std::string found = read_file(at.board / "chess.txt");
  EXPECT_TRUE(contains(found,
                       "Found file listed in UPLOADLG.DEF on line  # 2\n"
                       "C:\\RBBS\\UPLOADS\\CHESS.ZIP  MARY SMITH  ?\?-?\?-?\??\?  08:22 PM\n"))
      << found;
  EXPECT_TRUE(contains(found, "Found file listed in UPLOADLG.DEF on line  # 15\n"));
  EXPECT_TRUE(contains(found, "Goodbye!"));
}

// What a night of board-nightly leaves on the example board, however started.
void check_night(const Shell&, const Places& at) {
  EXPECT_EQ(read_file(at.board / "BULLET7"), expected_bulletin());
  EXPECT_TRUE(contains(read_file(at.board / "NIGHTLY.LOG"), "board-nightly: done"));
  EXPECT_EQ(read_file(at.board / "CALLERS"), "");
  EXPECT_EQ(entries(at.board / "archive").size(), 1u);
}

// Every command block of the README by its first line, in the README's order,
// with what it must have done. Two are not run in that order: scripts/test is
// the command that runs these tests (CI runs it through .ci/run), and the
// developers' commands run long (the last test below runs what shows they work).
const struct ReadmeStep {
  const char* first;
  void (*check)(const Shell&, const Places&);
} kReadmeSteps[] = {
    {"scripts/demo", check_demo},
    {"scripts/test", nullptr},
    {"cmake --install build --prefix /usr/local", check_install},
    {"cpack --config build/CPackConfig.cmake -B build/package", check_package},
    {"gleanlog --help", check_help},
    {"cd /srv/bbs", check_job_by_hand},
    {"board-nightly /srv/bbs", check_night},
    {"30 3 * * *  /usr/bin/board-nightly /srv/bbs >/dev/null", check_night},
    {"systemctl enable --now \"board-nightly@$(systemd-escape --path /srv/bbs).timer\"",
     check_night},
    {"bench/run", nullptr},
};

TEST(ReadmeCommands, every_shell_block_is_one_that_a_test_runs) {
  std::set<std::string> blocks, known;
  for (const Block& b : readme_command_blocks()) blocks.insert(b.lines.front());
  for (const ReadmeStep& step : kReadmeSteps) known.insert(step.first);
  for (const std::string& first : blocks) EXPECT_TRUE(known.count(first)) << "untested: " << first;
  for (const std::string& first : known) EXPECT_TRUE(blocks.count(first)) << "gone: " << first;
  // Commands stand in shell blocks (and crontab lines) only; other blocks show
  // files and lines.
  for (const Block& b : readme_blocks())
    EXPECT_TRUE(b.language == "sh" || b.language == "text" || b.language == "crontab" ||
                b.language.empty())
        << b.language;
}

// The README's commands one after the other, as a newcomer meets them, in a
// fresh clone of this tree (with its uncommitted changes, so that the test
// sees what is being committed; files not yet added to git are missing there
// as they would be in a fresh clone). Each block finds what the blocks before
// it left: the build of scripts/demo is the one that is installed and packaged.
TEST(ReadmeCommands, work_in_order_on_a_fresh_clone) {
  if (run_shell("git -C " + sh_quoted(kSource) + " rev-parse", kSource).status != 0)
    GTEST_SKIP() << "the source tree is not a git checkout";
  TempDir scratch;
  Places at{fs::path(scratch.path()) / "clone", fs::path(scratch.path()) / "bbs",
            fs::path(scratch.path()) / "prefix", fs::path(scratch.path()) / "root"};
  Shell clone =
      run_shell("git clone -q " + sh_quoted(kSource) + " " + sh_quoted(at.clone.string()) +
                    " && git -C " + sh_quoted(kSource) + " diff --binary HEAD | git -C " +
                    sh_quoted(at.clone.string()) + " apply --allow-empty --whitespace=nowarn",
                scratch.path());
  ASSERT_EQ(clone.status, 0) << clone.err;

  for (const Block& block : readme_command_blocks()) {
    const std::string& first = block.lines.front();
    SCOPED_TRACE(first);
    const ReadmeStep* step = nullptr;
    for (const ReadmeStep& s : kReadmeSteps) {
      if (first == s.first) step = &s;
    }
    ASSERT_NE(step, nullptr) << "a block no test runs";
    if (step->check == nullptr) continue;
    // Each command that works on the board starts from the example board.
    fs::remove_all(at.board);
    copy_board(at.board);
    std::string script = systemctl_stand_in(at);
    for (const std::string& line : block.lines) script += adapted(line, at, block.language) + "\n";
    // The programs on PATH are the installed ones, as in the sysop's shell.
    Shell run = run_shell(script, at.clone, {{"BUILD_DIR", ""}}, (at.prefix / "bin").string());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    step->check(run, at);
    if (HasFatalFailure()) return;
  }
}

TEST(ReadmeCommands, the_test_command_is_the_one_ci_runs) {
  // scripts/test runs this very test; CI runs it through .ci/run.
  std::string ci = read_file(fs::path(kSource) / ".ci/run");
  EXPECT_TRUE(std::regex_search(ci, std::regex("(^|\\n)scripts/test(\\n|$)"))) << ci;
  EXPECT_NE(fs::status(fs::path(kSource) / "scripts/test").permissions() & fs::perms::owner_exec,
            fs::perms::none);
}

// The developers' commands run long (a Release build and timings, fuzzing for
// minutes); the test runs what shows they work: the benchmark's usage, the
// fuzz script's syntax, and a fresh set of screenshots, which must be the
// committed ones.
TEST(ReadmeCommands, developer_commands_and_current_screenshots) {
  std::vector<std::string> lines;
  for (const Block& b : readme_command_blocks()) {
    if (b.lines.front() == "bench/run") lines = b.lines;
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"bench/run", "fuzz/run-long", "scripts/screenshots"}));
  TempDir scratch;
  Shell bench = run_shell("bench/run --help", kSource);
  EXPECT_EQ(bench.status, 0) << bench.err;
  EXPECT_TRUE(contains(bench.out, "usage: bench/run") || contains(bench.out, "usage: run"));
  Shell fuzz = run_shell("bash -n fuzz/run-long", kSource);
  EXPECT_EQ(fuzz.status, 0) << fuzz.err;

  if (std::system("command -v tmux > /dev/null") != 0) GTEST_SKIP() << "no tmux";
  fs::path shots = fs::path(scratch.path()) / "shots";
  Shell run =
      run_shell("scripts/screenshots", kSource, {{"SHOTS_DIR", shots.string()}, {"BBS_BIN", kBin}});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  for (const char* name : {"gleanlog", "postmakr", "sifter-search", "sifter-list"}) {
    SCOPED_TRACE(name);
    std::string fresh = read_file(shots / (std::string(name) + ".svg"));
    EXPECT_EQ(fresh,
              read_file(fs::path(kSource) / "docs/screenshots" / (std::string(name) + ".svg")))
        << "a screen changed: run scripts/screenshots and commit docs/screenshots";
  }
}

}  // namespace
