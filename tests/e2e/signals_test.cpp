// File: signals_test.cpp
// SIGTERM, SIGHUP and SIGINT sent to a real GLEANLOG process in the middle of a
// long scan end it as a break does: "*Break*", exit status 128 + the signal
// (143, 129, 130), and an upload log of whole CR LF lines holding every line
// handed on (one for each upload record shown, but for a last one not yet
// handed on). A transcript reader that goes away ends nothing. A program
// started with a standard stream closed ends promptly.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "tests/support/e2e.h"
#include "tests/support/texts.h"

namespace {

using testing_support::CommandResult;
using testing_support::Process;
using testing_support::record;
using testing_support::run_command;
using testing_support::run_tool;
using testing_support::TempDir;

constexpr int kPairs = 50000;  // caller and upload records: a scan far longer than a pipe

// The text of upload record i, without its trailing blanks, as the transcript shows it.
std::string upload_text(int i) {
  return "F" + std::to_string(i) + ".ZIP >> uploaded << 9:15 PM ok";
}

std::string log_line(int i) {
  return "C:\\UP\\F" + std::to_string(i) + ".ZIP  CALLER " + std::to_string(i) +
         "  ??"
         "-??"
         "-????  09:15 PM\r\n";
}

// GLEANLOG started in dir with pipes on its standard input and output and no terminal.
Process start_gleanlog(const std::string& dir) {
  return testing_support::start_process({testing_support::tool_path("gleanlog")}, dir, false, [] {
    // Signals as a shell or a scheduler leaves them: none ignored or blocked.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
  });
}

// Reads the transcript until it holds at least `lines` lines (or ends).
void read_lines(int fd, std::string& transcript, size_t lines) {
  char buffer[4096];
  size_t seen = 0;
  for (char c : transcript) seen += c == '\n';
  while (seen < lines) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return;
    for (ssize_t i = 0; i < n; ++i) seen += buffer[i] == '\n';
    transcript.append(buffer, size_t(n));
  }
}

void read_all(int fd, std::string& transcript) {
  read_lines(fd, transcript, SIZE_MAX);
}

// The log holds whole lines only, the expected ones in order: one for every
// upload record the transcript shows, but for a last one not yet handed on.
void expect_every_line_handed_on(const std::string& transcript, const std::string& log) {
  int shown = 0;
  for (size_t start = 0, end; (end = transcript.find('\n', start)) != std::string::npos;
       start = end + 1) {
    std::string line = transcript.substr(start, end - start);
    if (line.find(">> uploaded <<") == std::string::npos) continue;
    ASSERT_EQ(line, upload_text(shown)) << "the records were not shown in order";
    ++shown;
  }
  int lines = 0;
  size_t at = 0;
  while (at < log.size()) {
    std::string expected = log_line(lines);
    ASSERT_EQ(log.compare(at, expected.size(), expected), 0)
        << "line " << lines + 1 << " is not whole or not the expected one";
    at += expected.size();
    ++lines;
  }
  EXPECT_GT(lines, 1000);
  EXPECT_LT(shown, kPairs);
  EXPECT_TRUE(lines == shown || lines == shown - 1)
      << lines << " lines for " << shown << " uploads shown";
}

// Starts GLEANLOG on a long caller log, lets the scan run, then stops reading
// its transcript so that it soon waits on the full pipe mid-scan, and sends the
// signals then. The keys stay open, so only the signals can end the run early.
struct BlockedRun {
  explicit BlockedRun(std::initializer_list<int> signals) {
    std::string callers;
    callers.reserve(size_t(kPairs) * 128);
    for (int i = 0; i < kPairs; ++i) {
      callers += record("CALLER " + std::to_string(i) + " from TOWN");
      callers += record(upload_text(i));
    }
    dir.write("CALLERS", callers);
    dir.write("UPLOADLG.DEF", "");
    Process child = start_gleanlog(dir.path());
    if (child.pid <= 0) return;
    const std::string answers = "uploadlg.def\nc:\\up\\\n";
    if (::write(child.in, answers.data(), answers.size()) != ssize_t(answers.size())) return;
    read_lines(child.out, transcript, 3000);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (int sig : signals) {
      ::kill(child.pid, sig);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    read_all(child.out, transcript);
    ::waitpid(child.pid, &status, 0);
    ::close(child.in);
    ::close(child.out);
    started = true;
  }
  TempDir dir;
  std::string transcript;
  int status = 0;
  bool started = false;
};

class SignalsTest : public ::testing::TestWithParam<int> {};

TEST_P(SignalsTest, a_signal_during_the_scan_ends_gleanlog_as_a_break_and_keeps_every_line) {
  BlockedRun run({GetParam()});
  ASSERT_TRUE(run.started);
  ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << WTERMSIG(run.status);
  EXPECT_EQ(WEXITSTATUS(run.status), 128 + GetParam());
  EXPECT_NE(run.transcript.find("*Break*"), std::string::npos);
  EXPECT_EQ(run.transcript.find("Number of files added"), std::string::npos)
      << "the scan ran to its end";
  expect_every_line_handed_on(run.transcript, run.dir.read("UPLOADLG.DEF"));
}

// A second signal that comes while the program still waits to take the first
// (its transcript reader has stopped reading) only waits for it too: the lines
// buffered for the log are not lost.
TEST(SignalsTwice, a_second_signal_before_the_first_is_taken_keeps_every_line) {
  BlockedRun run({SIGTERM, SIGTERM});
  ASSERT_TRUE(run.started);
  expect_every_line_handed_on(run.transcript, run.dir.read("UPLOADLG.DEF"));
}

// A transcript reader that goes away (gleanlog | head) stops nothing: the scan
// runs to its end and every line reaches the log.
TEST(TranscriptReader, gone_in_the_middle_of_the_scan_leaves_the_whole_log) {
  TempDir dir;
  std::string callers;
  std::string lines;
  for (int i = 0; i < kPairs; ++i) {
    callers += record("CALLER " + std::to_string(i) + " from TOWN");
    callers += record(upload_text(i));
    lines += log_line(i);
  }
  dir.write("CALLERS", callers);
  Process child = start_gleanlog(dir.path());
  ASSERT_GT(child.pid, 0);
  const std::string answers = "uploadlg.def\nc:\\up\\\n";
  ASSERT_EQ(::write(child.in, answers.data(), answers.size()), ssize_t(answers.size()));
  std::string transcript;
  read_lines(child.out, transcript, 1000);
  ::close(child.out);
  int status = 0;
  ASSERT_EQ(::waitpid(child.pid, &status, 0), child.pid);
  ::close(child.in);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(dir.read("UPLOADLG.DEF") == lines) << "the log is not whole";
}

// A board of one upload: its caller log, its upload log and POSTMAKR's configuration.
void write_board(const TempDir& dir) {
  dir.write("CALLERS", record("CALLER 1 from TOWN") + record(upload_text(1)));
  dir.write("UPLOADLG.DEF", log_line(1));
  dir.write("POSTMAKR.CFG", "BOARD\r\n0\r\n0\r\nBULLET7\r\n");
}

// A program started with one of its standard streams closed (a job started as
// `gleanlog <&-`) ends promptly and as that stream's end says: a closed standard
// input is the end of the keys (a break), a closed standard output or error
// takes the screen or the messages nowhere, never into the board's files.
TEST(ClosedStreams, a_program_started_with_a_standard_stream_closed_ends_promptly) {
  TempDir reference;  // what POSTMAKR writes with every stream open
  write_board(reference);
  ASSERT_EQ(run_tool("postmakr", reference.path(), "").status, 0);
  const std::string bulletin = reference.read("BULLET7");

  struct StreamCase {
    const char* command;  // run in the board's directory; timeout ends a hang (124)
    int status;
    const char* transcript_end;  // the last line shown; "" where the screen goes nowhere
    const char* written;         // the file the run writes ("" none) ...
    std::string bytes;           // ... and what it holds
  };
  const StreamCase cases[] = {
      {"timeout 10 gleanlog <&-", 130, " Filename is : ? *Break*\n", "", ""},
      {"timeout 10 sifter <&-", 130, "Enter L)ist, S)earch, Q)uit. (L,S,Q) ? *Break*\n", "", ""},
      {"timeout 10 postmakr < /dev/null >&-", 0, "", "BULLET7", bulletin},
      {"printf 'NEW.DEF\\nC:\\\\UP\\\\\\n' | timeout 10 gleanlog 2>&-", 0,
       "Number of files added to NEW.DEF is  1\n", "NEW.DEF", log_line(1)},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.command);
    TempDir dir;
    write_board(dir);
    // In braces, so that the command's own redirections come after run_command's.
    CommandResult result =
        run_command("cd " + testing_support::shell_quoted(dir.path()) +
                    " && { PATH=" + testing_support::shell_quoted(testing_support::tool_path("")) +
                    ":$PATH; " + c.command + "; }");
    EXPECT_EQ(result.status, c.status);
    EXPECT_TRUE(result.output.ends_with(c.transcript_end)) << result.output;
    EXPECT_EQ(dir.read("UPLOADLG.DEF"), log_line(1));
    if (*c.written) {
      EXPECT_EQ(dir.read(c.written), c.bytes);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalsTest, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return std::string(sigabbrev_np(param.param));
                         });

}  // namespace
