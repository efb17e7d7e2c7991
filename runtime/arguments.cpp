// File: arguments.cpp
// The programs' command line: --help, --version, and the usage message.
#include "runtime/arguments.h"

#include <cstdio>
#include <string>

namespace rt {

bool program_arguments(int argc, char** argv, const char* help_text, int& exit_status) {
  if (argc <= 1) return false;
  std::string program = argv[0];
  size_t slash = program.rfind('/');
  if (slash != std::string::npos) program.erase(0, slash + 1);
  std::string first = argv[1];
  if (argc == 2 && (first == "--help" || first == "-h")) {
    std::fputs(help_text, stdout);
    exit_status = 0;
  } else if (argc == 2 && first == "--version") {
    std::printf("%s (board tools) %s\n", program.c_str(), BBS_VERSION);
    exit_status = 0;
  } else {
    std::fprintf(
        stderr,
        "usage: %s (no arguments; answers are typed or piped in)\n       %s --help | --version\n",
        program.c_str(), program.c_str());
    exit_status = 2;
  }
  return true;
}

}  // namespace rt
