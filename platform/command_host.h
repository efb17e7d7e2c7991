// File: command_host.h
// What the host gives the command line: another start directory (-C), and the
// platform of a run without the screen, for the options that scripts use.
#pragma once

#include <string>

#include "platform/host.h"

namespace platform {

// Makes dir the start directory, and so drive C:. False with the host's reason
// ("No such file or directory", "Not a directory", ...) when it cannot be.
bool enter_start_directory(const std::string& dir, std::string& reason);

// The platform of a run without the screen: no keys at all (standard input is
// left for the script), the host files of the start directory, and a display
// that nobody sees until the end, when each of its lines that holds anything (a
// report) is written to standard error after "program: ". Nothing else is
// touched: the terminal's mode and the signals stay as they are. False with a
// message when the start directory cannot be drive C:.
bool make_script_platform(HostPlatform& out, const std::string& program, std::string& error);

}  // namespace platform
