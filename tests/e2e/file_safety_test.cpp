// File: file_safety_test.cpp
// The board's files under the built programs as they get hurt: GLEANLOG and
// POSTMAKR killed at random moments, two GLEANLOG runs on one log at once,
// POSTMAKR ended by a signal, symlinks in and out of drive C:, a FIFO named as
// the log, and a full disk under the bulletin. After each, every byte left on
// disk is looked at.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/texts.h"

namespace {

namespace fs = std::filesystem;
using testing_support::record;
using testing_support::TempDir;
using testing_support::ToolResult;

const char kAnswers[] = "uploadlg.def\nc:\\up\\\n";

std::string upload_line(int i) {
  return "C:\\UP\\F" + std::to_string(i) + ".ZIP  CALLER " + std::to_string(i) +
         "  ??"
         "-??"
         "-????  09:15 PM\r\n";
}

// A caller log of n callers with one upload each, and the lines GLEANLOG adds for it.
std::string callers_of(int n, std::string* lines = nullptr) {
  std::string callers;
  for (int i = 0; i < n; ++i) {
    callers += record("CALLER " + std::to_string(i) + " from TOWN");
    callers += record("F" + std::to_string(i) + ".ZIP >> uploaded << 9:15 PM ok");
    if (lines != nullptr) *lines += upload_line(i);
  }
  return callers;
}

// A started program whose standard input is a file and whose output goes nowhere.
pid_t spawn(const std::string& tool, const std::string& dir, const std::string& input_file) {
  const std::string path = testing_support::tool_path(tool);
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  int in = ::open(input_file.c_str(), O_RDONLY);
  int null = ::open("/dev/null", O_WRONLY);
  if (in < 0 || null < 0 || ::chdir(dir.c_str()) != 0) ::_exit(126);
  ::dup2(in, 0);
  ::dup2(null, 1);
  ::dup2(null, 2);
  ::setsid();
  ::execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
  ::_exit(127);
}

// The exit status, or 128 + the signal that ended it.
int wait_for(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

long long now_us() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The time of one whole run of the tool in dir, in microseconds.
long long time_of_run(const std::string& tool, const std::string& dir, const std::string& input) {
  long long start = now_us();
  EXPECT_EQ(wait_for(spawn(tool, dir, input)), 0);
  return now_us() - start;
}

// Runs the tool and kills it with SIGKILL after `delay_us`; the status it ended
// with. The program is stopped first, so that the kill lands between two of its
// system calls: inside one write the kernel copies page by page and gives up at
// the next page on a SIGKILL, which cuts that write whatever the program does.
// What the test shows is that the program never hands the host part of a line.
int kill_after(const std::string& tool, const std::string& dir, const std::string& input,
               long long delay_us) {
  pid_t pid = spawn(tool, dir, input);
  std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
  ::kill(pid, SIGSTOP);
  int status = 0;
  if (::waitpid(pid, &status, WUNTRACED) == pid && WIFEXITED(status)) return WEXITSTATUS(status);
  ::kill(pid, SIGKILL);
  return wait_for(pid);
}

// Checks that log is `old`, its last line ended if anything follows it, then
// whole upload lines 0, 1, 2 ... in order; returns how many there are, or -1.
int whole_lines_after(const std::string& log, const std::string& old) {
  if (log.compare(0, old.size(), old) != 0) {
    ADD_FAILURE() << "the old text changed";
    return -1;
  }
  size_t at = old.size();
  if (at < log.size() && !old.empty() && old.back() != '\n') {
    if (log.compare(at, 2, "\r\n") != 0) {
      ADD_FAILURE() << "the first new line joins the old unended one";
      return -1;
    }
    at += 2;
  }
  int lines = 0;
  while (at < log.size()) {
    const std::string expected = upload_line(lines);
    if (log.compare(at, expected.size(), expected) != 0) {
      ADD_FAILURE() << "line " << lines + 1
                    << " after the old text is not whole: " << log.substr(at, 80);
      return -1;
    }
    at += expected.size();
    ++lines;
  }
  return lines;
}

// SIGKILL at random moments of a large append: the log is its old text plus
// whole lines, in order, every time; the run after it adds its lines whole,
// none holding two paths. Half the old logs end in a line without its line
// end (an earlier crash, an editor), which the first new line must not join.
TEST(Kills, gleanlog_killed_at_random_leaves_the_old_log_and_whole_lines) {
  constexpr int kCallers = 50000;
  TempDir dir;
  std::string lines;
  dir.write("CALLERS", callers_of(kCallers, &lines));
  dir.write("keys", kAnswers);
  const std::string keys = dir.path() + "/keys";
  const std::string ended =
      "C:\\OLD\\KEPT.ZIP  SOMEONE  ??"
      "-??"
      "-????  01:00 PM\r\n";
  const std::string unended = ended.substr(0, ended.size() - 2);
  dir.write("UPLOADLG.DEF", "");
  long long whole_run = time_of_run("gleanlog", dir.path(), keys);
  std::mt19937 random(std::random_device{}());
  int cut = 0;
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string& old = round % 2 == 0 ? ended : unended;
    dir.write("UPLOADLG.DEF", old);
    long long delay = std::uniform_int_distribution<long long>(0, whole_run)(random);
    kill_after("gleanlog", dir.path(), keys, delay);
    const std::string killed = dir.read("UPLOADLG.DEF");
    int added = whole_lines_after(killed, old);
    ASSERT_GE(added, 0) << "killed after " << delay << " us";
    cut += added > 0 && added < kCallers;
    // The next run adds every line after what the killed one left.
    ASSERT_EQ(wait_for(spawn("gleanlog", dir.path(), keys)), 0);
    const std::string rerun = dir.read("UPLOADLG.DEF");
    std::string expected = killed;
    if (!killed.empty() && killed.back() != '\n') expected += "\r\n";
    EXPECT_TRUE(rerun == expected + lines) << "the run after the kill did not add whole lines";
  }
  EXPECT_GT(cut, 0) << "no kill landed in the middle of the append";
}

// A POSTMAKR killed at any moment leaves the bulletin as it was, or the whole
// new one; the next run replaces what a killed one left beside it.
TEST(Kills, postmakr_killed_at_random_leaves_the_old_bulletin_or_the_new_one) {
  std::string log;
  for (int i = 0; i < 50000; ++i) log += upload_line(i);
  const std::string config = "Test Board\r\n0\r\n1\r\nNew uploads\r\nBULLET7\r\n";
  const std::string old = "THE OLD BULLETIN\r\n";
  TempDir dir;
  dir.write("UPLOADLG.DEF", log);
  dir.write("POSTMAKR.CFG", config);
  dir.write("BULLET7", old);
  ::chmod((dir.path() + "/BULLET7").c_str(), 0640);
  const std::string none = "/dev/null";
  long long whole_run = time_of_run("postmakr", dir.path(), none);
  const std::string complete = dir.read("BULLET7");
  ASSERT_GT(complete.size(), 1000000u);
  std::mt19937 random(std::random_device{}());
  int olds = 0, news = 0;
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    dir.write("BULLET7", old);
    long long delay = std::uniform_int_distribution<long long>(0, whole_run * 5 / 4)(random);
    kill_after("postmakr", dir.path(), none, delay);
    const std::string bulletin = dir.read("BULLET7");
    ASSERT_TRUE(bulletin == old || bulletin == complete)
        << "killed after " << delay << " us: a bulletin of " << bulletin.size() << " bytes";
    (bulletin == old ? olds : news)++;
  }
  EXPECT_GT(olds, 0);
  const bool root = ::geteuid() == 0;  // root keeps the board's owner and group on it
  if (root) {
    ASSERT_EQ(::chown((dir.path() + "/BULLET7").c_str(), 65534, 65534), 0);
  }
  ASSERT_EQ(wait_for(spawn("postmakr", dir.path(), none)), 0);
  EXPECT_TRUE(dir.read("BULLET7") == complete);
  EXPECT_FALSE(dir.exists(".BULLET7.new")) << "the next run leaves nothing beside the bulletin";
  struct stat st;
  ASSERT_EQ(::stat((dir.path() + "/BULLET7").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "the bulletin keeps its permission bits";
  if (root) {
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
  }
}

// SIGTERM, SIGINT and SIGHUP end POSTMAKR at once, in the middle of the
// bulletin: the old bulletin stays and nothing is left beside it.
TEST(Signals, postmakr_ended_by_a_signal_leaves_the_old_bulletin_and_no_temporary_file) {
  std::string log;
  for (int i = 0; i < 200000; ++i) log += upload_line(i);
  TempDir dir;
  dir.write("UPLOADLG.DEF", log);
  dir.write("POSTMAKR.CFG", "Test Board\r\n0\r\n0\r\nBULLET7\r\n");
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sigabbrev_np(sig));
    dir.write("BULLET7", "OLD\r\n");
    pid_t pid = spawn("postmakr", dir.path(), "/dev/null");
    // Wait until the replacement is being written, then signal.
    const std::string temporary = dir.path() + "/.BULLET7.new";
    for (int i = 0; i < 2000 && (!fs::exists(temporary) || fs::file_size(temporary) == 0); ++i) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ::kill(pid, sig);
    int status = wait_for(pid);
    EXPECT_EQ(status, 128 + sig) << "POSTMAKR ends by the signal";
    EXPECT_EQ(dir.read("BULLET7"), "OLD\r\n");
    EXPECT_FALSE(fs::exists(temporary)) << "the temporary file is left";
  }
}

// Two GLEANLOG runs at once on one log: a run that is refused says "Permission
// denied" with exit status 70 and adds nothing; every run that reports success
// has all of its lines in the log exactly once, whole.
TEST(TwoWriters, two_gleanlog_runs_at_once_keep_every_line_once) {
  TempDir dir;
  std::string lines;
  dir.write("CALLERS", callers_of(50000, &lines));
  dir.write("keys", kAnswers);
  const std::string keys = dir.path() + "/keys";
  const std::string old =
      "C:\\OLD\\KEPT.ZIP  SOMEONE  ??"
      "-??"
      "-????  01:00 PM\r\n";
  int refused = 0;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    dir.write("UPLOADLG.DEF", old);
    pid_t first = spawn("gleanlog", dir.path(), keys);
    pid_t second = spawn("gleanlog", dir.path(), keys);
    int statuses[] = {wait_for(first), wait_for(second)};
    int succeeded = 0;
    for (int status : statuses) {
      EXPECT_TRUE(status == 0 || status == 70) << "status " << status;
      succeeded += status == 0;
      refused += status == 70;
    }
    std::string expected = old;
    for (int i = 0; i < succeeded; ++i) expected += lines;
    EXPECT_TRUE(dir.read("UPLOADLG.DEF") == expected)
        << succeeded << " runs succeeded; the log is not their lines once each";
  }
  EXPECT_GT(refused, 0) << "the runs never overlapped";
  // What the refused run tells, in its transcript.
  dir.write("UPLOADLG.DEF", old);
  pid_t first = spawn("gleanlog", dir.path(), keys);
  ToolResult second;
  for (int i = 0; i < 100 && second.status != 70; ++i)
    second = testing_support::run_tool("gleanlog", dir.path(), kAnswers);
  wait_for(first);
  if (second.status == 70) {
    EXPECT_NE(second.transcript.find("Permission denied in line No line number in module "
                                     "GLEANLOG at address "),
              std::string::npos)
        << second.transcript;
  }
}

// A second POSTMAKR while one writes the bulletin is refused at once, before
// it touches the bulletin or the first one's replacement of it.
TEST(TwoWriters, a_second_postmakr_is_refused_and_the_first_one_finishes) {
  std::string log;
  for (int i = 0; i < 200000; ++i) log += upload_line(i);
  TempDir dir;
  dir.write("UPLOADLG.DEF", log);
  dir.write("POSTMAKR.CFG", "Test Board\r\n0\r\n0\r\nBULLET7\r\n");
  dir.write("BULLET7", "OLD\r\n");
  ASSERT_EQ(wait_for(spawn("postmakr", dir.path(), "/dev/null")), 0);
  const std::string complete = dir.read("BULLET7");
  dir.write("BULLET7", "OLD\r\n");
  pid_t first = spawn("postmakr", dir.path(), "/dev/null");
  const std::string temporary = dir.path() + "/.BULLET7.new";
  for (int i = 0; i < 2000 && !fs::exists(temporary); ++i)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  ToolResult second = testing_support::run_tool("postmakr", dir.path(), "");
  int first_status = wait_for(first);
  EXPECT_EQ(first_status, 0);
  EXPECT_EQ(second.status, 70);
  EXPECT_NE(second.transcript.find("Permission denied in module POSTMAKR"), std::string::npos)
      << second.transcript;
  EXPECT_TRUE(dir.read("BULLET7") == complete) << "the bulletin is not the first run's whole";
  EXPECT_FALSE(fs::exists(temporary));
}

// Readers while GLEANLOG appends: they never wait for it to finish, and never
// take a line half written as a row. POSTMAKR cuts every line it reads (a
// torn last line would stop it with "Illegal function call" or cut its row).
TEST(TwoWriters, readers_while_gleanlog_appends_see_whole_lines_only) {
  TempDir dir;
  dir.write("CALLERS", callers_of(100000));
  dir.write("keys", kAnswers);
  dir.write("POSTMAKR.CFG", "Test Board\r\n0\r\n0\r\nBULLET7\r\n");
  const std::string keys = dir.path() + "/keys";
  const std::string log = dir.path() + "/UPLOADLG.DEF";
  int overlapped = 0;
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    dir.write("UPLOADLG.DEF", upload_line(0));
    const auto start_size = fs::file_size(log);
    pid_t writer = spawn("gleanlog", dir.path(), keys);
    // The readers start once the writer has begun to append, so they meet
    // it at work even when the machine is slow to start it.
    for (int i = 0; i < 10000 && fs::file_size(log) == start_size; ++i)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    int status = -1;
    for (int i = 0; i < 5; ++i) {
      // A reader started while the writer still runs has met it at work.
      if (status < 0) {
        int waited = 0;
        if (::waitpid(writer, &waited, WNOHANG) == writer) {
          status = WIFEXITED(waited) ? WEXITSTATUS(waited) : 128;
        } else {
          ++overlapped;
        }
      }
      ToolResult r = testing_support::run_tool("postmakr", dir.path(), "");
      ASSERT_EQ(r.status, 0) << r.transcript;
      const std::string bulletin = dir.read("BULLET7");
      ASSERT_EQ(bulletin.substr(bulletin.size() - 5), "{C0\r\n") << "the bulletin is not whole";
    }
    if (status < 0) status = wait_for(writer);
    EXPECT_EQ(status, 0);
  }
  EXPECT_GT(overlapped, 0) << "no reader ran while the log was written";
}

// Symlinks that stay in drive C: are followed (an Output replaces the file the
// link names and the link stays); those that leave it are refused with
// "Path/File access error", their targets untouched and nothing made outside.
TEST(Symlinks, inside_drive_c_followed_outside_refused) {
  TempDir outside;
  outside.write("LOG", "OUTSIDE LOG\r\n");
  outside.write("BULLETIN", "OUTSIDE BULLETIN\r\n");
  const std::string config = "Test Board\r\n0\r\n0\r\nBULLET7\r\n";
  const std::string line = upload_line(0);
  const std::string glean_error =
      "Path/File access error in line No line number in module GLEANLOG";
  const std::string post_error = "Path/File access error in module POSTMAKR";

  {
    SCOPED_TRACE("inside");
    TempDir dir;
    dir.write("CALLERS", callers_of(1));
    dir.write("LOGS/REAL.DEF", "");
    fs::create_symlink("LOGS/REAL.DEF", dir.path() + "/UPLOADLG.DEF");
    ToolResult glean = testing_support::run_tool("gleanlog", dir.path(), kAnswers);
    EXPECT_EQ(glean.status, 0) << glean.transcript;
    EXPECT_EQ(dir.read("LOGS/REAL.DEF"), line);
    dir.write("POSTMAKR.CFG", config);
    dir.write("BULLETINS/B7.TXT", "OLD\r\n");
    fs::create_symlink("BULLETINS/B7.TXT", dir.path() + "/BULLET7");
    ToolResult post = testing_support::run_tool("postmakr", dir.path(), "");
    EXPECT_EQ(post.status, 0) << post.transcript;
    EXPECT_TRUE(fs::is_symlink(dir.path() + "/BULLET7")) << "the link itself was replaced";
    EXPECT_NE(dir.read("BULLETINS/B7.TXT").find("F0.ZIP"), std::string::npos);
  }
  const struct {
    const char* name;
    const char* tool;
    const char* link;    // the name in drive C:
    std::string target;  // where it points
    const std::string& error;
  } cases[] = {
      {"log, absolute", "gleanlog", "UPLOADLG.DEF", outside.path() + "/LOG", glean_error},
      {"log, relative", "gleanlog", "UPLOADLG.DEF",
       "../" + fs::path(outside.path()).filename().string() + "/LOG", glean_error},
      {"dangling caller log", "gleanlog", "CALLERS", outside.path() + "/MADE", glean_error},
      {"bulletin", "postmakr", "BULLET7", outside.path() + "/BULLETIN", post_error},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (std::string(c.link) != "CALLERS") dir.write("CALLERS", callers_of(1));
    dir.write("UPLOADLG.DEF", line);
    dir.write("POSTMAKR.CFG", config);
    fs::remove(dir.path() + "/" + c.link);
    fs::create_symlink(c.target, dir.path() + "/" + c.link);
    // POSTMAKR reads no keys, and GLEANLOG opens CALLERS before its questions.
    const bool keys = std::string(c.tool) == "gleanlog" && std::string(c.link) != "CALLERS";
    ToolResult r = testing_support::run_tool(c.tool, dir.path(), keys ? kAnswers : "");
    EXPECT_EQ(r.status, 75) << r.transcript;
    EXPECT_NE(r.transcript.find(c.error), std::string::npos) << r.transcript;
    EXPECT_EQ(outside.read("LOG"), "OUTSIDE LOG\r\n");
    EXPECT_EQ(outside.read("BULLETIN"), "OUTSIDE BULLETIN\r\n");
    EXPECT_FALSE(outside.exists("MADE"));
    EXPECT_FALSE(outside.exists(".BULLETIN.new"));
  }
}

// A FIFO named as the upload log is refused at once: no hang, no lines swallowed.
TEST(Symlinks, a_fifo_as_the_log_is_refused_at_once) {
  TempDir dir;
  dir.write("CALLERS", callers_of(3));
  ASSERT_EQ(::mkfifo((dir.path() + "/UPLOADLG.DEF").c_str(), 0666), 0);
  long long start = now_us();
  ToolResult r = testing_support::run_tool("gleanlog", dir.path(), kAnswers);
  EXPECT_LT(now_us() - start, 10'000'000) << "it waited on the FIFO";
  EXPECT_EQ(r.status, 75) << r.transcript;
  EXPECT_NE(r.transcript.find("Path/File access error in line No line number in module GLEANLOG"),
            std::string::npos)
      << r.transcript;
}

}  // namespace
