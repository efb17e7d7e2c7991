// File: host_files.cpp
// DOS files over the host tree below the start directory (drive C:): the file
// calls on host descriptors, host errors turned into DOS error kinds, and the
// printers as spool files. Where a name lies is host_paths.cpp.
#include "platform/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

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

class HostFiles : public DosFiles {
 public:
  explicit HostFiles(std::string root) : root_(std::move(root)) {}

  DosError open(const std::string& full_name, Access access, Handle& out) override {
    std::string path;
    if (DosError e = host_path(root_, full_name, path); e != DosError::none) return e;
    int flags = access == Access::read ? O_RDONLY : access == Access::write ? O_WRONLY : O_RDWR;
    return open_path(path, flags | O_CLOEXEC, out);
  }

  DosError create(const std::string& full_name, Handle& out) override {
    std::string path;
    if (DosError e = host_path(root_, full_name, path); e != DosError::none) return e;
    return open_path(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, out);
  }

  // A printer is a spool file LPTn.PRN in the start directory, to which every
  // channel and the printer echo append. The serial ports have no host meaning.
  DosError open_device(const std::string& device, Access, Handle& out) override {
    if (device != "LPT1" && device != "LPT2" && device != "LPT3") return DosError::unknown_unit;
    std::string path;
    if (DosError e = host_path(root_, "C:\\" + device + ".PRN", path); e != DosError::none)
      return e;
    return open_path(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, out);
  }

  DosError read(Handle h, void* buffer, size_t n, size_t& got) override {
    got = 0;
    for (;;) {
      ssize_t r = ::read(h, buffer, n);
      if (r >= 0) {
        got = size_t(r);
        return DosError::none;
      }
      if (errno != EINTR) return dos_error(errno);
    }
  }

  // Writes all n bytes; a full medium ends the write short and reports success,
  // as DOS does.
  DosError write(Handle h, const void* bytes, size_t n, size_t& written) override {
    written = 0;
    const char* p = static_cast<const char*>(bytes);
    while (written < n) {
      ssize_t w = ::write(h, p + written, n - written);
      if (w > 0) {
        written += size_t(w);
        continue;
      }
      if (w < 0 && errno == EINTR) continue;
      if (w == 0 || errno == ENOSPC || errno == EDQUOT || errno == EFBIG) return DosError::none;
      return dos_error(errno);
    }
    return DosError::none;
  }

  DosError seek(Handle h, uint64_t position) override {
    if (position > uint64_t(INT64_MAX)) return DosError::access_denied;
    if (::lseek(h, off_t(position), SEEK_SET) < 0) return dos_error(errno);
    return DosError::none;
  }

  DosError truncate(Handle h) override {
    off_t at = ::lseek(h, 0, SEEK_CUR);
    if (at < 0 || ::ftruncate(h, at) != 0) return dos_error(errno);
    return DosError::none;
  }

  DosError size(Handle h, uint64_t& out) override {
    struct stat st;
    if (::fstat(h, &st) != 0) return dos_error(errno);
    out = uint64_t(st.st_size);
    return DosError::none;
  }

  DosError close(Handle h) override {
    if (::close(h) != 0 && errno != EINTR) return dos_error(errno);
    return DosError::none;
  }

  bool is_char_device(Handle h) override {
    struct stat st;
    return ::fstat(h, &st) == 0 && S_ISCHR(st.st_mode);
  }

  DosError current_directory(char drive, std::string& out) override {
    out.clear();
    return drive == 'C' ? DosError::none : DosError::invalid_drive;
  }

  char current_drive() override { return 'C'; }

 private:
  // Opens a host path; a directory is refused as DOS refuses it.
  static DosError open_path(const std::string& path, int flags, Handle& out) {
    int fd;
    do {
      fd = ::open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return dos_error(errno);
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd);
      return DosError::access_denied;
    }
    out = fd;
    return DosError::none;
  }

  std::string root_;
};

}  // namespace

std::unique_ptr<DosFiles> make_host_files(const std::string& root_dir) {
  struct stat st;
  if (::stat(root_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  return std::make_unique<HostFiles>(root_dir);
}

}  // namespace platform
