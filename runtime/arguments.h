// File: arguments.h
// The programs' command line.
#pragma once

namespace rt {

// The command line: the programs take no arguments but --help (prints help_text)
// and --version; anything else is refused with a short usage message. Returns
// true when the program is to exit at once, with exit_status.
bool program_arguments(int argc, char** argv, const char* help_text, int& exit_status);

}  // namespace rt
