// File: sysop_test.cpp
// What the sysop is told: the programs' arguments, the example board and its
// bulletin, the nightly job, and every command of the README, run as written
// (with the board, the build tree and the install prefix put in scratch places).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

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
using testing_support::TempDir;

const std::string kSource = BBS_SOURCE_DIR;
const std::string kBin = BBS_BIN_DIR;
const std::string kBuild = fs::path(BBS_BIN_DIR).parent_path().string();

std::string read_file(const fs::path& path) {
  return testing_support::read_file(path.string());
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string without_cr(std::string s) {
  std::erase(s, '\r');
  return s;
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

// Runs a bash script in dir, with no standard input and the built programs
// first on PATH, as a sysop's shell would after installing them.
Shell run_shell(const std::string& script, const std::string& dir,
                const std::map<std::string, std::string>& env = {}) {
  TempDir scratch;
  fs::path file = fs::path(scratch.path()) / "script.sh";
  std::string text = "export PATH=" + sh_quoted(kBin) + ":\"$PATH\"\n";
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

// The manual pages render without a warning of the formatter (an undefined
// macro, a bad escape), each with the sections a sysop looks for.
TEST(ManualPages, render_cleanly_with_their_sections) {
  if (std::system("command -v groff > /dev/null") != 0) GTEST_SKIP() << "no groff";
  for (const char* program : kPrograms) {
    SCOPED_TRACE(program);
    std::string page = kSource + "/man/" + program + ".1";
    Shell lint = run_shell("groff -man -Tutf8 -ww -z " + sh_quoted(page), kSource);
    EXPECT_EQ(lint.status, 0);
    EXPECT_EQ(lint.err, "");
    Shell text = run_shell("groff -man -Tascii -P-cbou " + sh_quoted(page), kSource);
    for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "FILES", "KEYS", "AUTOMATION",
                                "EXIT STATUS", "SEE ALSO"})
      EXPECT_TRUE(contains(text.out, std::string("\n") + section + "\n")) << section;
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

NightlyRun nightly(const fs::path& board, const std::map<std::string, std::string>& env = {}) {
  NightlyRun run;
  run.shell = run_shell(
      sh_quoted(kSource + "/examples/nightly.sh") + " " + sh_quoted(board.string()), kSource, env);
  run.log = read_file(board / "NIGHTLY.LOG");
  return run;
}

TEST(NightlyJob, archives_the_caller_log_so_a_second_night_adds_nothing_twice) {
  TempDir dir;
  fs::path board = fs::path(dir.path()) / "bbs";
  copy_board(board);
  NightlyRun first = nightly(board);
  ASSERT_EQ(first.shell.status, 0) << first.shell.err << first.log;
  EXPECT_EQ(read_file(board / "BULLET7"), expected_bulletin());
  std::string uploads = read_file(board / "UPLOADLG.DEF");
  EXPECT_EQ(count_of(uploads, "\r\n"), 26u);
  EXPECT_TRUE(contains(first.log, "Number of files added to UPLOADLG.DEF is  26"));
  EXPECT_TRUE(contains(first.log, "WRITING LINE #  26"));
  EXPECT_FALSE(fs::exists(board / "CALLERS"));
  std::vector<fs::path> archived;
  for (const auto& entry : fs::directory_iterator(board / "archive"))
    archived.push_back(entry.path());
  ASSERT_EQ(archived.size(), 1u);
  EXPECT_EQ(read_file(archived[0]), read_file(fs::path(kSource) / "examples/CALLERS"));

  // The next night the board has logged one more upload.
  std::string caller = "ZOE QUINN from ANYTOWN, ST";
  std::string upload = " NEWFILE.ZIP >> uploaded << 9:15 PM  3 blks";
  write_file(board / "CALLERS", caller + std::string(64 - caller.size(), ' ') + upload +
                                    std::string(64 - upload.size(), ' '));
  NightlyRun second = nightly(board);
  ASSERT_EQ(second.shell.status, 0) << second.shell.err << second.log;
  EXPECT_EQ(read_file(board / "UPLOADLG.DEF"),
            uploads + "C:\\RBBS\\UPLOADS\\NEWFILE.ZIP  ZOE QUINN  ?\?-?\?-?\??\?  09:15 PM\r\n");
  EXPECT_TRUE(contains(read_file(board / "BULLET7"), "{C2ZOE QUINN "));
  EXPECT_EQ(std::distance(fs::directory_iterator(board / "archive"), fs::directory_iterator()), 2);

  // A night without a caller log: nothing added, the same bulletin again.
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

// The README's shell blocks, each named by its first command.
std::map<std::string, std::vector<std::string>> readme_commands() {
  std::map<std::string, std::vector<std::string>> commands;
  for (const Block& b : readme_blocks()) {
    if (b.language == "sh" && !b.lines.empty()) commands[b.lines.front()] = b.lines;
  }
  return commands;
}

// The blocks that the tests below run, by their first command.
const char* const kKnownBlocks[] = {
    "scripts/demo",
    "scripts/test",
    "cmake --install build --prefix /usr/local",
    "cpack --config build/CPackConfig.cmake -B build/package",
    "gleanlog --help",
    "cd /srv/bbs",
    "examples/nightly.sh /srv/bbs",
    "bench/run",
};

// A README command as the test runs it: the board, the install prefix and the
// package's scratch places stand in for the sysop's; "build" is this build tree.
std::string adapted(std::string command, const std::string& scratch) {
  auto replace_all = [&](const std::string& from, const std::string& to) {
    for (size_t at = command.find(from); at != std::string::npos;
         at = command.find(from, at + to.size()))
      command.replace(at, from.size(), to);
  };
  replace_all("/srv/bbs", scratch + "/bbs");
  replace_all("/usr/local", scratch + "/prefix");
  replace_all("build/package", scratch + "/package");
  command = std::regex_replace(command, std::regex("(^|\\s)build(?=/|\\s|$)"), "$1" + kBuild);
  // Installing the package on this machine is not the test's to do: it unpacks
  // it into a scratch root instead.
  std::smatch m;
  if (std::regex_match(command, m, std::regex("sudo dpkg -i (\\S+)")))
    command = "dpkg -x " + m[1].str() + " " + scratch + "/root";
  return command;
}

Shell run_block(const std::string& first, const std::string& scratch,
                const std::map<std::string, std::string>& env = {}) {
  auto commands = readme_commands();
  auto it = commands.find(first);
  if (it == commands.end()) {
    ADD_FAILURE() << "the README has no block starting with " << first;
    return {};
  }
  std::string script;
  for (const std::string& line : it->second) script += adapted(line, scratch) + "\n";
  return run_shell(script, kSource, env);
}

TEST(ReadmeCommands, every_shell_block_is_one_that_a_test_runs) {
  auto commands = readme_commands();
  std::set<std::string> known(std::begin(kKnownBlocks), std::end(kKnownBlocks));
  for (const auto& [first, lines] : commands)
    EXPECT_TRUE(known.count(first)) << "untested: " << first;
  for (const std::string& first : known) EXPECT_TRUE(commands.count(first)) << "gone: " << first;
  // Commands stand in shell blocks only; other blocks show files and lines.
  for (const Block& b : readme_blocks())
    EXPECT_TRUE(b.language == "sh" || b.language == "text" || b.language == "crontab" ||
                b.language.empty())
        << b.language;
}

TEST(ReadmeCommands, demo_prints_the_bulletin_of_the_example_board) {
  TempDir scratch;
  Shell run = run_block("scripts/demo", scratch.path(), {{"BUILD_DIR", kBuild}});
  ASSERT_EQ(run.status, 0) << run.err;
  size_t at = run.out.find("=== BULLET7\n");
  ASSERT_NE(at, std::string::npos) << run.out;
  EXPECT_EQ(run.out.substr(at + 12), without_cr(expected_bulletin()));
  EXPECT_TRUE(contains(run.out, "Number of files added to uploadlg.def is  26"));
  EXPECT_FALSE(contains(run.out, "exit status"));
}

TEST(ReadmeCommands, the_test_command_is_the_one_ci_runs) {
  // scripts/test runs this very test; CI runs it through .ci/run.
  std::string ci = read_file(fs::path(kSource) / ".ci/run");
  EXPECT_TRUE(std::regex_search(ci, std::regex("(^|\\n)scripts/test(\\n|$)"))) << ci;
  EXPECT_NE(fs::status(fs::path(kSource) / "scripts/test").permissions() & fs::perms::owner_exec,
            fs::perms::none);
}

TEST(ReadmeCommands, install_puts_programs_pages_and_the_example_board_in_the_prefix) {
  TempDir scratch;
  Shell run = run_block("cmake --install build --prefix /usr/local", scratch.path());
  ASSERT_EQ(run.status, 0) << run.err;
  fs::path prefix = fs::path(scratch.path()) / "prefix";
  for (const char* program : kPrograms) {
    SCOPED_TRACE(program);
    Shell version = run_shell((prefix / "bin" / program).string() + " --version", scratch.path());
    EXPECT_EQ(version.out.substr(0, version.out.find('\n') + 1),
              std::string(program) + " (board tools) 1.0.0\n");
    EXPECT_EQ(read_file(prefix / "share/man/man1" / (std::string(program) + ".1")),
              read_file(fs::path(kSource) / "man" / (std::string(program) + ".1")));
  }
  fs::path docs = prefix / "share/doc/board-tools";
  EXPECT_EQ(read_file(docs / "README.md"), read_file(fs::path(kSource) / "README.md"));
  EXPECT_EQ(read_file(docs / "examples/BULLET7.expected"), expected_bulletin());
  // The crontab line of the README names the installed nightly job.
  for (const Block& b : readme_blocks()) {
    if (b.language != "crontab") continue;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(b.lines.at(0), m, std::regex("/usr/(\\S+nightly\\.sh)")));
    fs::path job = prefix / m[1].str();
    EXPECT_TRUE(fs::exists(job)) << job;
    EXPECT_NE(fs::status(job).permissions() & fs::perms::owner_exec, fs::perms::none);
  }
}

TEST(ReadmeCommands, the_package_is_built_and_unpacks_to_working_programs) {
  TempDir scratch;
  Shell run = run_block("cpack --config build/CPackConfig.cmake -B build/package", scratch.path());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  Shell version = run_shell(scratch.path() + "/root/usr/bin/postmakr --version", scratch.path());
  EXPECT_EQ(version.out.substr(0, version.out.find('\n') + 1), "postmakr (board tools) 1.0.0\n");
}

TEST(ReadmeCommands, help_version_and_a_wrong_argument) {
  TempDir scratch;
  Shell run = run_block("gleanlog --help", scratch.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind("Usage: gleanlog\n", 0), 0u);
  EXPECT_TRUE(contains(run.out, "\nsifter (board tools) 1.0.0\nCopyright (C) 2026")) << run.out;
  EXPECT_TRUE(contains(run.out, "to the extent permitted by law.\nexit status 2\n")) << run.out;
  EXPECT_TRUE(contains(run.err, "usage: postmakr"));
}

TEST(ReadmeCommands, the_job_by_hand_writes_the_log_the_bulletin_and_the_search) {
  TempDir scratch;
  fs::path board = fs::path(scratch.path()) / "bbs";
  copy_board(board);
  Shell run = run_block("cd /srv/bbs", scratch.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "gleanlog: exit status 0\npostmakr: exit status 0\n");
  EXPECT_EQ(read_file(board / "BULLET7"), expected_bulletin());
  std::string log = read_file(board / "NIGHTLY.LOG");
  EXPECT_TRUE(contains(log, "Number of files added to UPLOADLG.DEF is  26"));
  EXPECT_TRUE(contains(log, "WRITING LINE #  26"));
  std::string found = read_file(board / "chess.txt");
  EXPECT_TRUE(contains(found,
                       "Found file listed in UPLOADLG.DEF on line  # 2\n"
                       "C:\\RBBS\\UPLOADS\\CHESS.ZIP  MARY SMITH  ?\?-?\?-?\??\?  08:22 PM\n"))
      << found;
  EXPECT_TRUE(contains(found, "Found file listed in UPLOADLG.DEF on line  # 15\n"));
  EXPECT_TRUE(contains(found, "Goodbye!"));
}

TEST(ReadmeCommands, the_nightly_job_writes_the_bulletin) {
  TempDir scratch;
  fs::path board = fs::path(scratch.path()) / "bbs";
  copy_board(board);
  Shell run = run_block("examples/nightly.sh /srv/bbs", scratch.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(read_file(board / "BULLET7"), expected_bulletin());
  EXPECT_TRUE(contains(read_file(board / "NIGHTLY.LOG"), "nightly: done"));
}

// The developers' commands run long (a Release build and timings, fuzzing for
// minutes); the test runs what shows they work: the benchmark's usage, the
// fuzz script's syntax, and a fresh set of screenshots, which must be the
// committed ones.
TEST(ReadmeCommands, developer_commands_and_current_screenshots) {
  auto commands = readme_commands();
  std::vector<std::string> lines = commands["bench/run"];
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
