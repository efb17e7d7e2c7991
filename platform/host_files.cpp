// File: host_files.cpp
// DOS files over the host tree below the start directory (drive C:): the file
// calls on host descriptors opened beneath it, host errors turned into DOS
// error kinds, the locks that keep one writer to a file and whole lines for its
// readers, replacements renamed into place, and the printers as spool files.
// Where a name lies is host_paths.cpp.
#include "platform/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "platform/host_exit.h"
#include "platform/host_locks.h"
#include "platform/host_paths.h"

namespace platform {

namespace {

// The DOS error kind of a host errno.
DosError dos_error(int err) {
  switch (err) {
    case ENOENT:
      return DosError::not_found;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return DosError::path_not_found;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EBADF:
    case EXDEV:  // the path leaves drive C:
      return DosError::access_denied;
    case EROFS:
      return DosError::write_protected;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return DosError::disk_full;
    case EMFILE:
    case ENFILE:
      return DosError::no_handles;
    case ETXTBSY:
    case EBUSY:
      return DosError::sharing_violation;
    case EAGAIN:
      return DosError::lock_violation;
    case ENXIO:
    case ENODEV:
      return DosError::unknown_unit;
    default:
      return DosError::device_error;  // EIO and every other failure of the drive
  }
}

// ---- The host files -------------------------------------------------------------

// The temporary name of a replacement of `leaf` in the same directory: fixed,
// so that the next run replaces what a killed one left, and with a leading "."
// that no DOS name can have, so that no program ever opens it by name.
std::string replacement_name(const std::string& leaf) {
  return "." + leaf + ".new";
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// The parts of a path below the root: its directory ("." for the root) and its name.
void split_path(const std::string& path, std::string& dir, std::string& leaf) {
  size_t slash = path.rfind('/');
  dir = slash == std::string::npos ? "." : path.substr(0, slash);
  leaf = slash == std::string::npos ? path : path.substr(slash + 1);
}

class HostFiles : public DosFiles {
 public:
  HostFiles(std::string root, int root_fd) : root_(std::move(root)), root_fd_(root_fd) {}
  ~HostFiles() override {
    for (auto& [h, file] : open_) {
      if (file.replacement) discard_files(file);
      release(file);
      ::close(h);
    }
    ::close(root_fd_);
  }

  DosError open(const std::string& full_name, Access access, Handle& out) override {
    std::string rel;
    if (DosError e = relative_path(full_name, rel); e != DosError::none) return e;
    int flags = access == Access::read ? O_RDONLY : access == Access::write ? O_WRONLY : O_RDWR;
    DosError e = open_file(rel, flags, out);
    if (e == DosError::none) open_[out].created = created_.count(rel) > 0;
    return e;
  }

  DosError create(const std::string& full_name, Handle& out) override {
    std::string rel;
    if (DosError e = relative_path(full_name, rel); e != DosError::none) return e;
    // Not cut on opening: the file is cut only once it is held, so that
    // another writer's lines are never lost.
    if (DosError e = open_file(rel, O_WRONLY | O_CREAT, out); e != DosError::none) return e;
    if (::ftruncate(out, 0) != 0) {
      DosError e = fail_on(out, errno);
      close(out);
      return e;
    }
    created_.insert(rel);
    return DosError::none;
  }

  DosError open_replacement(const std::string& full_name, Handle& out) override {
    std::string rel;
    if (DosError e = relative_path(full_name, rel); e != DosError::none) return e;
    // The file a symlink inside drive C: names is replaced, not the link.
    std::string target;
    if (int err = resolve_beneath(root_fd_, rel, target); err != 0) return fail(rel, err);
    OpenFile file;
    file.path = target;
    file.replacement = true;
    std::string dir;
    split_path(target, dir, file.leaf);
    file.dir_fd = open_beneath(root_fd_, dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (file.dir_fd < 0) return fail(dir, errno);
    DosError e = hold_target(file);
    if (e == DosError::none) e = open_temporary(file);
    if (e != DosError::none) {
      close_fd(file.fd);
      release(file);
      return e;
    }
    out = file.fd;
    file.exit_ticket = remove_at_fatal_exit(file.dir_fd, file.temp_leaf.c_str());
    open_[out] = std::move(file);
    return DosError::none;
  }

  // A printer is a spool file LPTn.PRN in the start directory, to which every
  // channel and the printer echo append. It may be a symlink to the host's
  // printer device. The serial ports have no host meaning.
  DosError open_device(const std::string& device, Access, Handle& out) override {
    if (device != "LPT1" && device != "LPT2" && device != "LPT3") return DosError::unknown_unit;
    std::string path = root_ + "/" + device + ".PRN";
    int fd;
    do {
      fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return fail(device + ".PRN", errno);
    out = fd;
    open_[out].path = device + ".PRN";
    return DosError::none;
  }

  // A file this descriptor holds the writer byte of has no other writer that
  // takes the data range: its reads need not take it.
  DosError read(Handle h, void* buffer, size_t n, size_t& got) override {
    got = 0;
    OpenFile* file = find(h);
    bool locked = file != nullptr && file->guarded && !file->writer &&
                  lock_range(h, F_RDLCK, 0, kDataRange, true) == LockResult::taken;
    ssize_t r;
    do {
      r = ::read(h, buffer, n);
    } while (r < 0 && errno == EINTR);
    int err = errno;
    if (locked) unlock_data(h);
    if (r < 0) return fail_on(h, err);
    got = size_t(r);
    return DosError::none;
  }

  // Writes all n bytes in one go for readers; a full medium ends the write
  // short and reports success, as DOS does. A replacement's temporary file has
  // no readers (they read the file it replaces until the commit renames it
  // whole): its writes need not take the data range.
  DosError write(Handle h, const void* bytes, size_t n, size_t& written) override {
    written = 0;
    OpenFile* file = find(h);
    bool locked = file != nullptr && file->guarded && !file->replacement &&
                  lock_range(h, F_WRLCK, 0, kDataRange, true) == LockResult::taken;
    const char* p = static_cast<const char*>(bytes);
    int err = 0;
    while (written < n) {
      ssize_t w = ::write(h, p + written, n - written);
      if (w > 0) {
        written += size_t(w);
        continue;
      }
      if (w < 0 && errno == EINTR) continue;
      err = w == 0 ? ENOSPC : errno;
      break;
    }
    if (locked) unlock_data(h);
    if (err == 0) {
      if (file != nullptr && file->guarded) start_writeback(h, *file, written);
      return DosError::none;
    }
    DosError e = fail_on(h, err);
    return e == DosError::disk_full ? DosError::none : e;
  }

  DosError seek(Handle h, uint64_t position) override {
    if (position > uint64_t(INT64_MAX)) return fail_on(h, EINVAL, DosError::access_denied);
    if (::lseek(h, off_t(position), SEEK_SET) < 0) return fail_on(h, errno);
    return DosError::none;
  }

  DosError truncate(Handle h) override {
    off_t at = ::lseek(h, 0, SEEK_CUR);
    if (at < 0 || ::ftruncate(h, at) != 0) return fail_on(h, errno);
    return DosError::none;
  }

  DosError size(Handle h, uint64_t& out) override {
    struct stat st;
    if (::fstat(h, &st) != 0) return fail_on(h, errno);
    out = uint64_t(st.st_size);
    return DosError::none;
  }

  DosError close(Handle h) override {
    auto it = open_.find(h);
    if (it != open_.end()) {
      if (it->second.replacement) discard_files(it->second);
      release(it->second);
      open_.erase(it);
    }
    if (::close(h) != 0 && errno != EINTR) return fail(std::string(), errno);
    return DosError::none;
  }

  DosError sync(Handle h) override {
    if (!sync_fd(h)) return fail_on(h, errno);
    OpenFile* file = find(h);
    if (file == nullptr || !file->created) return DosError::none;
    std::string dir, leaf;
    split_path(file->path, dir, leaf);
    int dir_fd = open_beneath(root_fd_, dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    bool synced = dir_fd >= 0 && sync_fd(dir_fd);
    int err = errno;
    if (dir_fd >= 0) ::close(dir_fd);
    if (!synced) return fail_on(h, err);
    file->created = false;
    return DosError::none;
  }

  DosError commit(Handle h) override {
    OpenFile* file = find(h);
    if (file == nullptr || !file->replacement) return fail_on(h, EBADF);
    forget_at_fatal_exit(file->exit_ticket);
    file->exit_ticket = -1;
    if (::renameat(file->dir_fd, file->temp_leaf.c_str(), file->dir_fd, file->leaf.c_str()) != 0) {
      return fail_on(h, errno);
    }
    file->replacement = false;  // in place: the close keeps it
    if (!sync_fd(file->dir_fd)) return fail_on(h, errno);
    return DosError::none;
  }

  DosError discard(Handle h) override { return close(h); }

  bool is_char_device(Handle h) override {
    struct stat st;
    return ::fstat(h, &st) == 0 && S_ISCHR(st.st_mode);
  }

  DosError current_directory(char drive, std::string& out) override {
    out.clear();
    return drive == 'C' ? DosError::none : DosError::invalid_drive;
  }

  char current_drive() override { return 'C'; }

  HostFailure last_failure() const override { return last_failure_; }

 private:
  // What the host files keep of an open handle beyond its descriptor.
  struct OpenFile {
    std::string path;      // below the root, as the diagnostics show it
    bool guarded = false;  // a regular disk file: reads and writes take the data range
    bool writer = false;   // holds the writer byte
    bool created = false;  // created in this run: its directory is synced with it
    // A replacement: the temporary file `temp_leaf` (the handle) in the
    // directory dir_fd, renamed over `leaf` at commit; the file it replaces is
    // held open as target_fd, with its writer byte.
    bool replacement = false;
    int fd = -1;
    int dir_fd = -1;
    int target_fd = -1;
    std::string leaf;
    std::string temp_leaf;
    int exit_ticket = -1;  // its ticket for removal on a signal; -1 for none
    size_t not_sent = 0;   // bytes written since its writeback was last started
  };

  // Every disk file written is synced at its close: its dirty pages are sent
  // to the disk as they pile up, a MiB at a time, so that the sync waits
  // for the last of them only, not for the whole file. Advisory: a file
  // system without it just leaves the work to the sync.
  static constexpr size_t kWritebackChunk = size_t{1} << 20;
  static void start_writeback(Handle h, OpenFile& file, size_t written) {
    file.not_sent += written;
    if (file.not_sent < kWritebackChunk) return;
    file.not_sent = 0;
    ::sync_file_range(h, 0, 0, SYNC_FILE_RANGE_WRITE);
  }

  // The host path below the root of a full DOS name ("." for C:\ itself).
  DosError relative_path(const std::string& full_name, std::string& rel) {
    std::string path;
    if (DosError e = host_path(root_, full_name, path); e != DosError::none) {
      last_failure_ = {std::string(),
                       e == DosError::invalid_drive ? "No such drive" : "No such directory"};
      return e;
    }
    rel = path.size() > root_.size() + 1 ? path.substr(root_.size() + 1) : ".";
    return DosError::none;
  }

  std::string shown(const std::string& rel) const { return root_ + "/" + rel; }

  DosError fail(const std::string& rel, int err, DosError kind) {
    const char* reason =
        err == EXDEV ? "the path leaves drive C: through a symlink" : std::strerror(err);
    last_failure_ = {rel.empty() ? std::string() : shown(rel), reason};
    return kind;
  }
  DosError fail(const std::string& rel, int err) { return fail(rel, err, dos_error(err)); }
  DosError fail_on(Handle h, int err, DosError kind) {
    OpenFile* file = find(h);
    return fail(file != nullptr ? file->path : std::string(), err, kind);
  }
  DosError fail_on(Handle h, int err) { return fail_on(h, err, dos_error(err)); }
  DosError refuse(const std::string& rel, const char* reason, DosError kind) {
    last_failure_ = {shown(rel), reason};
    return kind;
  }

  OpenFile* find(Handle h) {
    auto it = open_.find(h);
    return it == open_.end() ? nullptr : &it->second;
  }

  // Opens a regular file below the root. A FIFO, a device or a directory is
  // refused (opened without waiting, so a FIFO never hangs the program); a
  // file opened for writing is held with the writer byte.
  DosError open_file(const std::string& rel, int flags, Handle& out) {
    int fd = open_beneath(root_fd_, rel, flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) {
      if (errno == ENXIO) return refuse(rel, "not a regular file", DosError::access_denied);
      return fail(rel, errno);
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return refuse(rel, "not a regular file", DosError::access_denied);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    OpenFile file;
    file.path = rel;
    file.guarded = true;
    if ((flags & O_ACCMODE) != O_RDONLY) {
      LockResult held = lock_range(fd, F_WRLCK, kWriterByte, 1, false);
      if (held == LockResult::held_elsewhere) {
        ::close(fd);
        return refuse(rel, "another program is writing it", DosError::sharing_violation);
      }
      file.writer = held == LockResult::taken;
    }
    out = fd;
    open_[out] = std::move(file);
    return DosError::none;
  }

  // Opens the file a replacement replaces (created empty when missing) and
  // holds it; the hold is taken again when the file was renamed meanwhile,
  // so that it is on the file that is really there.
  DosError hold_target(OpenFile& file) {
    for (int tries = 0; tries < 100; ++tries) {
      struct stat st;
      bool exists = ::fstatat(file.dir_fd, file.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
      if (exists && !S_ISREG(st.st_mode)) {
        return refuse(file.path, "not a regular file", DosError::access_denied);
      }
      file.target_fd = ::openat(file.dir_fd, file.leaf.c_str(),
                                O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
      if (file.target_fd < 0) {
        if (errno == EINTR) continue;
        return fail(file.path, errno);
      }
      if (!exists) file.created = true;
      if (lock_range(file.target_fd, F_WRLCK, kWriterByte, 1, false) ==
          LockResult::held_elsewhere) {
        return refuse(file.path, "another program is writing it", DosError::sharing_violation);
      }
      if (still_there(file.dir_fd, file.leaf, file.target_fd)) return DosError::none;
      close_fd(file.target_fd);
    }
    return refuse(file.path, "renamed again and again while it was opened",
                  DosError::sharing_violation);
  }

  // Opens the replacement's temporary file empty, held as its target is, with
  // the target's permission bits (and, for root, its owner and group).
  DosError open_temporary(OpenFile& file) {
    file.temp_leaf = replacement_name(file.leaf);
    std::string dir, leaf;
    split_path(file.path, dir, leaf);
    const std::string temp_path = dir == "." ? file.temp_leaf : dir + "/" + file.temp_leaf;
    file.fd = ::openat(file.dir_fd, file.temp_leaf.c_str(),
                       O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (file.fd < 0) return fail(temp_path, errno);
    struct stat st, target;
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      return refuse(temp_path, "not a regular file", DosError::access_denied);
    }
    if (lock_range(file.fd, F_WRLCK, kWriterByte, 1, false) == LockResult::held_elsewhere ||
        !still_there(file.dir_fd, file.temp_leaf, file.fd)) {
      return refuse(temp_path, "another program is writing it", DosError::sharing_violation);
    }
    ::fcntl(file.fd, F_SETFL, ::fcntl(file.fd, F_GETFL) & ~O_NONBLOCK);
    if (::ftruncate(file.fd, 0) != 0 || ::fstat(file.target_fd, &target) != 0) {
      return fail(temp_path, errno);
    }
    if (::geteuid() == 0 && (st.st_uid != target.st_uid || st.st_gid != target.st_gid)) {
      if (::fchown(file.fd, target.st_uid, target.st_gid) != 0) return fail(temp_path, errno);
    }
    if (::fchmod(file.fd, target.st_mode & 07777) != 0) return fail(temp_path, errno);
    file.guarded = true;
    file.writer = true;
    return DosError::none;
  }

  // Whether the entry `leaf` of dir_fd is still the file open on fd.
  static bool still_there(int dir_fd, const std::string& leaf, int fd) {
    struct stat there, held;
    return ::fstatat(dir_fd, leaf.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstat(fd, &held) == 0 && same_file(there, held);
  }

  static bool sync_fd(int fd) {
    int r;
    do {
      r = ::fsync(fd);
    } while (r != 0 && errno == EINTR);
    return r == 0 || errno == EINVAL;  // EINVAL: a file that cannot be synced (nothing to do)
  }

  // Removes a replacement's temporary file, which the caller still holds.
  static void discard_files(OpenFile& file) {
    forget_at_fatal_exit(file.exit_ticket);
    file.exit_ticket = -1;
    if (still_there(file.dir_fd, file.temp_leaf, file.fd)) {
      ::unlinkat(file.dir_fd, file.temp_leaf.c_str(), 0);
    }
    file.replacement = false;
  }

  // Gives back what a handle holds besides its own descriptor.
  static void release(OpenFile& file) {
    forget_at_fatal_exit(file.exit_ticket);
    file.exit_ticket = -1;
    close_fd(file.target_fd);
    close_fd(file.dir_fd);
  }

  std::string root_;
  int root_fd_;                      // drive C:, every name is opened beneath it
  std::map<Handle, OpenFile> open_;  // the handles open now
  std::set<std::string> created_;    // files created in this run, by path below the root
  HostFailure last_failure_;
};

}  // namespace

std::unique_ptr<DosFiles> make_host_files(const std::string& root_dir) {
  int root_fd = ::open(root_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root_fd < 0) return nullptr;
  return std::make_unique<HostFiles>(root_dir, root_fd);
}

}  // namespace platform
