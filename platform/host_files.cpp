// File: host_files.cpp
#include "platform/host_files.h"

namespace platform {

std::unique_ptr<DosFiles> make_host_files(const std::string&) { return nullptr; }

}  // namespace platform
