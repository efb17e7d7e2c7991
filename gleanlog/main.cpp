// File: main.cpp
// GLEANLOG: turns the board's caller log into lines of the upload log.
#include "gleanlog/builder.h"
#include "runtime/frame.h"

namespace {

const char kHelp[] =
    "gleanlog: appends one line to the upload log for every upload recorded in\n"
    "CALLERS, the board's caller log in the current directory.\n"
    "\n"
    "It asks for the upload log's name (normally uploadlg.def) and the board's\n"
    "upload directory (written into the log in capitals). Answers may be piped in;\n"
    "the screen is then written to standard output as text.\n"
    "Exit status: 0 after the summary, the error's number after a run-time error,\n"
    "130 after a break or the end of the piped answers.\n";

}  // namespace

int main(int argc, char** argv) {
  int status = 0;
  if (rt::program_arguments(argc, argv, kHelp, status)) return status;
  return rt::program_start(gleanlog::kGleanlogModule, gleanlog::gleanlog_main);
}
