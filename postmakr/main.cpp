// File: main.cpp
// POSTMAKR: writes the "Who uploaded what" bulletin from the upload log.
#include "postmakr/postmakr.h"
#include "runtime/frame.h"

namespace {

const char kHelp[] =
    "postmakr: writes the \"Who uploaded what\" bulletin from the upload log\n"
    "UPLOADLG.DEF of the current directory, with the settings of POSTMAKR.CFG\n"
    "(board name, attribute strings, header lines, the bulletin's file name).\n"
    "\n"
    "It asks nothing; the line counter it shows is written to standard output as\n"
    "text when that is not a terminal.\n"
    "Exit status: 0 after the bulletin is written, the error's number after a\n"
    "run-time error.\n";

}  // namespace

int main(int argc, char** argv) {
  int status = 0;
  if (rt::program_arguments(argc, argv, kHelp, status)) return status;
  return rt::program_start(postmakr::kPostmakrModule, postmakr::postmakr_main);
}
