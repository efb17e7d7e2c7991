// File: host_files.h
// DOS files over the host tree: drive C: is the directory the program started in,
// "C:\X\Y.Z" names ./X/Y.Z, names match host entries without regard to case, and a
// created file gets its upper-case DOS name. Nothing can leave drive C:, no
// symlink included.
#pragma once

#include <memory>
#include <string>

#include "platform/dos_files.h"

namespace platform {

// Files under root_dir (the start directory in the programs); null when it is
// no directory that can be opened.
std::unique_ptr<DosFiles> make_host_files(const std::string& root_dir);

}  // namespace platform
