// File: host_locks.cpp
// Byte-range locks of the open file description, with the process's locks as
// the fallback of an older kernel.
#include "platform/host_locks.h"

#include <cerrno>

namespace platform {

LockResult lock_range(int fd, short type, off_t start, off_t length, bool wait) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = start;
  range.l_len = length;
  int command = wait ? F_OFD_SETLKW : F_OFD_SETLK;
  for (;;) {
    if (::fcntl(fd, command, &range) == 0) return LockResult::taken;
    if (errno == EINTR) continue;
    if (errno == EINVAL && (command == F_OFD_SETLK || command == F_OFD_SETLKW)) {
      command = wait ? F_SETLKW : F_SETLK;  // a kernel without OFD locks
      continue;
    }
    // A file system without locks (an NFS mount without its lock service)
    // keeps no writer out: the file is used as before.
    return errno == EAGAIN || errno == EACCES ? LockResult::held_elsewhere : LockResult::no_locks;
  }
}

void unlock_data(int fd) {
  lock_range(fd, F_UNLCK, 0, kDataRange, false);
}

}  // namespace platform
