// File: host_paths.cpp
// Normalised DOS names mapped onto the host tree below drive C:'s directory,
// each component matched to a host entry without regard to case.
#include "platform/host_paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <string>
#include <vector>

namespace platform {

namespace {

// ASCII letters match without regard to case; every other byte exactly.
bool same_dos_name(const char* a, const std::string& b) {
  return ::strcasecmp(a, b.c_str()) == 0;
}

// The host entry in directory dir that has the DOS name `name`: the entry of
// that exact name, else the first (in byte order) that differs only in letter
// case; "" when there is none.
std::string find_entry(const std::string& dir, const std::string& name) {
  struct stat st;
  if (::lstat((dir + "/" + name).c_str(), &st) == 0) return name;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return {};
  std::string best;
  while (struct dirent* entry = ::readdir(d)) {
    if (same_dos_name(entry->d_name, name) && (best.empty() || best > entry->d_name))
      best = entry->d_name;
  }
  ::closedir(d);
  return best;
}

// The most symlinks one path may pass through, as the kernel allows.
constexpr int kMaxLinks = 40;

// The components of a path, "." and empty ones dropped.
std::deque<std::string> components(const std::string& path) {
  std::deque<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
    start = end + 1;
  }
  return parts;
}

std::string joined(const std::vector<std::string>& parts) {
  std::string path;
  for (const std::string& part : parts) path += (path.empty() ? "" : "/") + part;
  return path.empty() ? "." : path;
}

// The contents of the symlink at path below root_fd; false when it is none.
bool read_link(int root_fd, const std::string& path, std::string& target) {
  char buffer[4096];
  ssize_t n = ::readlinkat(root_fd, path.c_str(), buffer, sizeof buffer);
  if (n < 0 || size_t(n) >= sizeof buffer) return false;
  target.assign(buffer, size_t(n));
  return true;
}

// The walk of open_beneath in user space: each component looked at in turn, a
// symlink's text put in its place, ".." taking back the component before it.
int walk_beneath(int root_fd, const std::string& rel, std::string& out) {
  std::vector<std::string> done;
  std::deque<std::string> todo = components(rel);
  int links = 0;
  while (!todo.empty()) {
    std::string part = std::move(todo.front());
    todo.pop_front();
    if (part == "..") {
      if (done.empty()) return EXDEV;
      done.pop_back();
      continue;
    }
    done.push_back(std::move(part));
    std::string path = joined(done);
    struct stat st;
    if (::fstatat(root_fd, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT && todo.empty()) break;  // a file to create
      return errno;
    }
    if (!S_ISLNK(st.st_mode)) continue;
    std::string target;
    if (++links > kMaxLinks) return ELOOP;
    if (!read_link(root_fd, path, target)) return EACCES;
    if (!target.empty() && target[0] == '/') return EXDEV;
    done.pop_back();
    std::deque<std::string> inner = components(target);
    todo.insert(todo.begin(), inner.begin(), inner.end());
  }
  out = joined(done);
  return 0;
}

// openat2 with RESOLVE_BENEATH; -1 with ENOSYS where the kernel has none.
int openat2_beneath(int root_fd, const std::string& rel, int flags, mode_t mode) {
#ifdef SYS_openat2
  struct open_how how {};
  how.flags = uint64_t(flags);
  how.mode = (flags & O_CREAT) != 0 ? mode : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  int fd;
  do {
    fd = int(::syscall(SYS_openat2, root_fd, rel.c_str(), &how, sizeof how));
  } while (fd < 0 && errno == EINTR);
  return fd;
#else
  errno = ENOSYS;
  return -1;
#endif
}

}  // namespace

int resolve_beneath(int root_fd, const std::string& rel, std::string& out) {
  return walk_beneath(root_fd, rel, out);
}

int open_beneath(int root_fd, const std::string& rel, int flags, mode_t mode, Beneath how) {
  if (how == Beneath::kernel) {
    int fd = openat2_beneath(root_fd, rel, flags, mode);
    if (fd >= 0 || errno != ENOSYS) return fd;
  }
  std::string path;
  if (int err = walk_beneath(root_fd, rel, path); err != 0) {
    errno = err;
    return -1;
  }
  int fd;
  do {
    fd = ::openat(root_fd, path.c_str(), flags | O_NOFOLLOW, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

DosError host_path(const std::string& root, const std::string& full_name, std::string& out) {
  if (full_name.size() < 3 || full_name[1] != ':') return DosError::path_not_found;
  if (full_name[0] != 'C') return DosError::invalid_drive;
  if (full_name[2] != '\\' && full_name[2] != '/') return DosError::path_not_found;
  std::vector<std::string> parts;
  std::string part;
  for (size_t i = 3; i <= full_name.size(); ++i) {
    if (i == full_name.size() || full_name[i] == '\\' || full_name[i] == '/') {
      parts.push_back(part);
      part.clear();
    } else {
      part += full_name[i];
    }
  }
  std::string path = root;
  for (size_t i = 0; i < parts.size(); ++i) {
    bool last = i + 1 == parts.size();
    const std::string& name = parts[i];
    if (name == "." || name == ".." || name.find('\0') != std::string::npos) {
      return last ? DosError::not_found : DosError::path_not_found;
    }
    if (name.empty()) {
      if (!last) return DosError::path_not_found;
      break;  // "C:\DIR\" names the directory itself
    }
    std::string found = find_entry(path, name);
    if (!last) {
      struct stat st;
      if (found.empty() || ::stat((path + "/" + found).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return DosError::path_not_found;
      }
    }
    path += "/" + (found.empty() ? name : found);
  }
  out = path;
  return DosError::none;
}

}  // namespace platform
