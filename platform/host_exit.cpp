// File: host_exit.cpp
// The list of files that a signal's end of the program removes: fixed slots, so
// that the signal path reads them without allocating or locking.
#include "platform/host_exit.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace platform {

namespace {

// One file to remove.
struct FatalExitFile {
  std::atomic<bool> used{false};  // set once dir_fd and name are whole
  int dir_fd = -1;                // the directory the name is relative to
  char name[PATH_MAX] = {};       // ended by a zero byte
};
FatalExitFile g_files[kFatalExitFiles];

}  // namespace

int remove_at_fatal_exit(int dir_fd, const char* name) {
  const size_t length = std::strlen(name);
  if (length >= PATH_MAX) return -1;
  for (int ticket = 0; ticket < kFatalExitFiles; ++ticket) {
    FatalExitFile& file = g_files[ticket];
    if (file.used.load()) continue;
    file.dir_fd = dir_fd;
    std::memcpy(file.name, name, length + 1);
    file.used.store(true);
    return ticket;
  }
  return -1;
}

void forget_at_fatal_exit(int ticket) {
  if (ticket >= 0 && ticket < kFatalExitFiles) g_files[ticket].used.store(false);
}

void remove_fatal_exit_files() {
  for (FatalExitFile& file : g_files) {
    if (file.used.load()) ::unlinkat(file.dir_fd, file.name, 0);
  }
}

}  // namespace platform
