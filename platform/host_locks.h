// File: host_locks.h
// The locks that keep the board's files whole while several programs use them.
// Byte-range locks of the open file description (OFD locks: held by the
// descriptor, not the process, and never dropped by closing another
// descriptor of the file). A writer holds one byte far beyond any data for as
// long as its file is open: a second writer's open fails at once. Each write
// takes the data range exclusively and each block read takes it shared, for
// that call only, so a reader never sees a write half done (writes are of
// whole lines) and never keeps a writer waiting longer than one read. Two
// need no data range: a read by the descriptor that holds the writer byte
// (no other writer can be at work) and a write to a replacement's temporary
// file (nobody reads it before it is renamed whole). NFS emulates flock with
// byte-range locks on the whole file; the two kinds here never overlap, so
// readers and the held writer byte stay apart there too.
// Private to platform/.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

namespace platform {

constexpr off_t kWriterByte = off_t(1) << 62;  // held by the one writer
constexpr off_t kDataRange = kWriterByte;      // bytes [0, kDataRange) of the file

enum class LockResult {
  taken,           // the lock is held now
  held_elsewhere,  // another descriptor holds a lock in the way
  no_locks,        // the file system keeps no locks: the file is used as before
};

// Takes (F_RDLCK, F_WRLCK) or drops (F_UNLCK) a lock on [start, start + length)
// of the file open on fd, waiting for it when wait. Falls back on the
// process's locks where the kernel has no OFD locks.
LockResult lock_range(int fd, short type, off_t start, off_t length, bool wait);
// Drops the lock on the data range.
void unlock_data(int fd);

}  // namespace platform
