// File: host_paths.h
// Where a normalised DOS name lies in the host tree: drive C: is the directory
// the program started in, "C:\X\Y.Z" names root/X/Y.Z, and each component
// matches a host entry without regard to case. Used by the host files.
#pragma once

#include <string>

#include "platform/dos_files.h"

namespace platform {

// The host path of full_name ("C:\X\Y.Z") below root. Each component names an
// existing host entry matched without regard to case; a last component that
// matches none keeps its DOS name (a file to create). Components "." and ".."
// are never followed, so the path stays below the root. path_not_found when a
// directory of the path is missing, invalid_drive for a drive other than C:.
DosError host_path(const std::string& root, const std::string& full_name, std::string& out);

}  // namespace platform
