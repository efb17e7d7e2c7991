// File: permissions_test.cpp
// GLEANLOG on files the host will not let it write: a CALLERS that can only be
// read is still scanned; an upload log that can only be read is refused with
// the error of its kind and left as it was; a disk that fills up during the
// scan gives "Disk full" with the whole lines before it intact; and POSTMAKR's
// bulletin on a disk that fills stays as it was.
//
// A file's mode binds no one running as root, so as root a read-only file is
// made the way a read-only medium is: a read-only bind mount, or a small tmpfs
// for the full disk, in a mount namespace of the program's own (unshare -m), so
// that no mount outlives the run. Without root the file mode is used, and the
// mount cases are skipped with a message.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/texts.h"

namespace {

using testing_support::record;
using testing_support::TempDir;
using testing_support::ToolResult;

constexpr int kNoMount = 99;  // the exit of a script whose mounts failed

// Runs argv in dir with the input on standard input and no terminal, as an
// unprivileged user when `unprivileged`; TOOL names the built GLEANLOG.
ToolResult run_in(const std::string& dir, const std::vector<std::string>& argv,
                  const std::string& input, bool unprivileged = false,
                  const std::string& program = "gleanlog") {
  const std::string tool = testing_support::tool_path(program);
  return testing_support::run_process(argv, dir, input, [&] {
    if (unprivileged &&
        (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      ::_exit(125);
    }
    ::setenv("TOOL", tool.c_str(), 1);
  });
}

// GLEANLOG in its own mount namespace, after the mount commands and before the
// commands that follow it (all run in dir); its exit status is the script's.
ToolResult gleanlog_after_mounts(const std::string& dir, const std::string& mounts,
                                 const std::string& input, const std::string& after = ":",
                                 const std::string& program = "gleanlog") {
  std::string script = "{ " + mounts + "; } >/dev/null 2>&1 || exit " + std::to_string(kNoMount) +
                       "\n\"$TOOL\"; status=$?\n" + after + "\nexit $status";
  return run_in(dir, {"unshare", "-m", "--propagation", "private", "sh", "-c", script}, input,
                false, program);
}

bool is_root() {
  return ::geteuid() == 0;
}

// A caller log of n callers, each with one upload, and the lines it gives.
std::string callers_of(int n, std::string* lines = nullptr) {
  std::string callers;
  for (int i = 0; i < n; ++i) {
    callers += record("CALLER " + std::to_string(i) + " from TOWN");
    callers += record("FILE" + std::to_string(i) + ".ZIP >> uploaded << 9:15 PM ok");
    if (lines != nullptr) {
      *lines += "C:\\UP\\FILE" + std::to_string(i) + ".ZIP  CALLER " + std::to_string(i) +
                "  ??"
                "-??"
                "-????  09:15 PM\r\n";
    }
  }
  return callers;
}

const char kAnswers[] = "uploadlg.def\nc:\\up\\\n";
const char kOldLog[] =
    "C:\\OLD\\KEPT.ZIP  SOMEONE  ??"
    "-??"
    "-????  01:00 PM\r\n";

// A directory that an unprivileged user may work in.
void open_to_all(const TempDir& dir) {
  ::chmod(dir.path().c_str(), 0777);
}

TEST(Permissions, a_callers_that_can_only_be_read_by_its_mode_is_scanned) {
  TempDir dir;
  open_to_all(dir);
  std::string lines;
  dir.write("CALLERS", callers_of(3, &lines));
  ::chmod((dir.path() + "/CALLERS").c_str(), 0444);
  ToolResult r = run_in(dir.path(), {testing_support::tool_path("gleanlog")}, kAnswers, is_root());
  ASSERT_NE(r.status, 125) << "could not become an unprivileged user";
  EXPECT_EQ(r.status, 0) << r.transcript << r.errors;
  EXPECT_NE(r.transcript.find("Number of files added to uploadlg.def is  3"), std::string::npos)
      << r.transcript;
  EXPECT_EQ(dir.read("UPLOADLG.DEF"), lines);
  EXPECT_EQ(dir.read("CALLERS"), callers_of(3));
}

// A read-only medium refuses the read-write open as write-protected; the open
// falls back to read-only access and the caller log is scanned.
TEST(Permissions, a_callers_on_a_read_only_mount_is_scanned) {
  if (!is_root()) GTEST_SKIP() << "a read-only mount needs root";
  TempDir dir;
  std::string lines;
  dir.write("CALLERS", callers_of(3, &lines));
  ToolResult r = gleanlog_after_mounts(
      dir.path(), "mount --bind CALLERS CALLERS && mount -o remount,bind,ro CALLERS", kAnswers);
  if (r.status == kNoMount) GTEST_SKIP() << "no mount namespace here: " << r.errors;
  EXPECT_EQ(r.status, 0) << r.transcript;
  EXPECT_EQ(dir.read("UPLOADLG.DEF"), lines);
}

TEST(Permissions, an_upload_log_that_can_only_be_read_is_refused_and_kept) {
  const struct {
    const char* how;
    bool mount;  // a read-only mount, else the file's mode
    const char*
        message;  // a read-only file is refused access; a read-only medium is write-protected
    int status;
    const char* diagnostic;  // the line on standard error
  } cases[] = {
      {"file mode", false, "Path/File access error", 75,
       "gleanlog: C:\\UPLOADLG.DEF (./UPLOADLG.DEF): open for append: Permission denied\n"},
      {"read-only mount", true, "Permission denied", 70,
       "gleanlog: C:\\UPLOADLG.DEF (./UPLOADLG.DEF): open for append: Read-only file system\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    if (c.mount && !is_root()) {
      std::printf("skipped (%s): a read-only mount needs root\n", c.how);
      continue;
    }
    TempDir dir;
    open_to_all(dir);
    dir.write("CALLERS", callers_of(3));
    dir.write("UPLOADLG.DEF", kOldLog);
    ToolResult r;
    if (c.mount) {
      r = gleanlog_after_mounts(
          dir.path(),
          "mount --bind UPLOADLG.DEF UPLOADLG.DEF && mount -o remount,bind,ro UPLOADLG.DEF",
          kAnswers);
      if (r.status == kNoMount) {
        std::printf("skipped (%s): no mount namespace here: %s\n", c.how, r.errors.c_str());
        continue;
      }
    } else {
      ::chmod((dir.path() + "/UPLOADLG.DEF").c_str(), 0444);
      ::chmod((dir.path() + "/CALLERS").c_str(), 0666);
      r = run_in(dir.path(), {testing_support::tool_path("gleanlog")}, kAnswers, is_root());
    }
    EXPECT_EQ(r.status, c.status) << r.transcript << r.errors;
    EXPECT_NE(r.transcript.find(std::string(c.message) +
                                " in line No line number in module GLEANLOG at address "),
              std::string::npos)
        << r.transcript;
    EXPECT_NE(r.transcript.find(" Upload directory is : ? c:\\up\\"), std::string::npos)
        << "the log is opened after both questions";
    EXPECT_EQ(dir.read("UPLOADLG.DEF"), kOldLog);
    EXPECT_EQ(dir.read("CALLERS"), callers_of(3));
    EXPECT_EQ(r.errors, c.diagnostic);
  }
}

TEST(Permissions, a_disk_that_fills_during_the_scan_gives_disk_full_and_keeps_the_lines_before) {
  if (!is_root()) GTEST_SKIP() << "mounting a small tmpfs needs root";
  TempDir dir;
  std::string lines;
  dir.write("CALLERS", callers_of(20000, &lines));  // about 1.2 MB of lines for 256 KiB
  dir.write("OLD.DEF", kOldLog);
  ::mkdir((dir.path() + "/FULL").c_str(), 0755);
  ToolResult r = gleanlog_after_mounts(
      dir.path(), "mount -t tmpfs -o size=256k tmpfs FULL && cp OLD.DEF FULL/UPLOADLG.DEF",
      "full\\uploadlg.def\nc:\\up\\\n", "cp FULL/UPLOADLG.DEF AFTER.DEF");
  if (r.status == kNoMount) GTEST_SKIP() << "no mount namespace here: " << r.errors;
  EXPECT_EQ(r.status, 61) << r.transcript;
  EXPECT_NE(r.transcript.find("Disk full in line No line number in module GLEANLOG at address "),
            std::string::npos);
  EXPECT_EQ(r.transcript.find("Number of files added"), std::string::npos);
  // The tmpfs goes with the namespace: the log is read from the copy made after the run.
  std::string log = dir.read("AFTER.DEF");
  ASSERT_EQ(log.compare(0, sizeof kOldLog - 1, kOldLog), 0) << "the old line changed";
  std::string added = log.substr(sizeof kOldLog - 1);
  EXPECT_GT(added.size(), 100000u) << "the disk filled too early";
  EXPECT_LT(added.size(), lines.size());
  EXPECT_EQ(added, lines.substr(0, added.size()))
      << "the lines before the full disk are not intact";
  EXPECT_EQ(added.substr(added.size() - 2), "\r\n") << "a line written in part";
}

// POSTMAKR on a disk that fills while it writes the bulletin: "Disk full", and
// the old bulletin whole, with nothing left beside it.
TEST(Permissions, a_disk_that_fills_under_the_bulletin_leaves_the_old_one_whole) {
  if (!is_root()) GTEST_SKIP() << "mounting a small tmpfs needs root";
  TempDir dir;
  std::string log;
  for (int i = 0; i < 3000; ++i) {
    log += "C:\\UP\\FILE" + std::to_string(i) + ".ZIP  CALLER " + std::to_string(i) +
           "  ??"
           "-??"
           "-????  09:15 PM\r\n";
  }
  dir.write("BOARD/UPLOADLG.DEF", log);  // about 190 KB, for a bulletin of about 270 KB
  dir.write("BOARD/POSTMAKR.CFG", "Test Board\r\n0\r\n0\r\nBULLET7\r\n");
  dir.write("BOARD/BULLET7", "THE OLD BULLETIN\r\n");
  ::mkdir((dir.path() + "/FULL").c_str(), 0755);
  ToolResult r = gleanlog_after_mounts(
      dir.path(), "mount -t tmpfs -o size=256k tmpfs FULL && cp BOARD/* FULL/ && cd FULL", "",
      "ls -A > ../AFTER.LS; cp BULLET7 ../AFTER.B7", "postmakr");
  if (r.status == kNoMount) GTEST_SKIP() << "no mount namespace here: " << r.errors;
  EXPECT_EQ(r.status, 61) << r.transcript;
  EXPECT_NE(r.transcript.find("Disk full in module POSTMAKR at address "), std::string::npos);
  EXPECT_EQ(dir.read("AFTER.B7"), "THE OLD BULLETIN\r\n");
  EXPECT_EQ(dir.read("AFTER.LS"), "BULLET7\nPOSTMAKR.CFG\nUPLOADLG.DEF\n")
      << "something left beside the bulletin";
}

}  // namespace
