// File: host_exit_test.cpp
// The files that a signal's end of the program removes: a program without the
// keyboard watch (POSTMAKR) dies by SIGTERM, SIGINT or SIGHUP, and the files
// registered then are gone, those forgotten stay; a full list refuses more.
#include "platform/host_exit.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/host_terminal.h"
#include "tests/support/e2e.h"

namespace {

using testing_support::TempDir;

// The child of each death test is a fork: it shares the directory and its descriptor.
TEST(FatalExitDeathTest, a_signal_that_ends_the_program_removes_the_files_registered) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sigabbrev_np(sig));
    TempDir dir;
    dir.write("BULL/BULLET7.TMP", "half a bulletin");
    dir.write("BULLET7", "the whole bulletin");
    const int dir_fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dir_fd, 0);
    EXPECT_EXIT(
        {
          platform::install_host_signals();
          platform::remove_at_fatal_exit(dir_fd, "BULL/BULLET7.TMP");
          platform::forget_at_fatal_exit(platform::remove_at_fatal_exit(dir_fd, "BULLET7"));
          ::raise(sig);
          std::_Exit(0);
        },
        testing::KilledBySignal(sig), "");
    ::close(dir_fd);
    EXPECT_FALSE(dir.exists("BULL/BULLET7.TMP"));
    EXPECT_EQ(dir.read("BULLET7"), "the whole bulletin");
  }
}

TEST(FatalExit, a_full_list_or_a_name_too_long_is_refused) {
  int tickets[platform::kFatalExitFiles];
  for (int& ticket : tickets) {
    ticket = platform::remove_at_fatal_exit(AT_FDCWD, "FILE");
    ASSERT_GE(ticket, 0);
  }
  EXPECT_EQ(platform::remove_at_fatal_exit(AT_FDCWD, "ONE.MORE"), -1);
  platform::forget_at_fatal_exit(tickets[3]);
  EXPECT_EQ(platform::remove_at_fatal_exit(AT_FDCWD, "ONE.MORE"), tickets[3]);
  for (int ticket : tickets) platform::forget_at_fatal_exit(ticket);
  EXPECT_EQ(platform::remove_at_fatal_exit(AT_FDCWD, std::string(PATH_MAX, 'A').c_str()), -1);
}

}  // namespace
