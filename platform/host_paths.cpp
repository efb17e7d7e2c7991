// File: host_paths.cpp
// Normalised DOS names mapped onto the host tree below drive C:'s directory,
// each component matched to a host entry without regard to case.
#include "platform/host_paths.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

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

}  // namespace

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
