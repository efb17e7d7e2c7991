// File: host_paths.h
// Where a normalised DOS name lies in the host tree: drive C: is the directory
// the program started in, "C:\X\Y.Z" names root/X/Y.Z, and each component
// matches a host entry without regard to case. Used by the host files.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/dos_files.h"

namespace platform {

// The host path of full_name ("C:\X\Y.Z") below root. Each component names an
// existing host entry matched without regard to case; a last component that
// matches none keeps its DOS name (a file to create). Components "." and ".."
// are never followed, so the path stays below the root. path_not_found when a
// directory of the path is missing, invalid_drive for a drive other than C:.
DosError host_path(const std::string& root, const std::string& full_name, std::string& out);

// How open_beneath checks that a path stays below its directory.
enum class Beneath {
  kernel,  // openat2 with RESOLVE_BENEATH, or the walk where the kernel has no openat2
  walk,    // the walk alone (for tests)
};

// Opens rel, a path below the directory root_fd, with the open(2) flags and
// mode, following symlinks only while they stay below it: a path that leaves
// it through ".." or a symlink at any component fails with EXDEV, and so does
// an absolute symlink, wherever it points (the board's directory may be seen
// under another path). Returns the descriptor, or -1 with errno set.
int open_beneath(int root_fd, const std::string& rel, int flags, mode_t mode,
                 Beneath how = Beneath::kernel);

// The path below root_fd that rel names once every symlink on its way,
// the last component's included, is followed under the rules of open_beneath;
// a last component that does not exist stays as it is (a file to create).
// Returns 0, or the errno of the failure (EXDEV, ELOOP, ENOENT ...).
int resolve_beneath(int root_fd, const std::string& rel, std::string& out);

}  // namespace platform
