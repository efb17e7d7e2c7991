// File: main.cpp
// SIFTER: pages through the upload log and finds a file in it.
#include "sifter/finder.h"

namespace {

const char kHelp[] =
    "sifter: lists the upload log UPLOADLG.DEF of the current directory 23 lines\n"
    "a page, or finds the lines on which a file was logged.\n"
    "\n"
    "At the menu answer L (list), S (search) or Q (quit). Keys may be piped in;\n"
    "the screen is then written to standard output as text.\n"
    "Exit status: 0 after Q, the error's number after a run-time error, 130 after\n"
    "a break or the end of the piped keys.\n";

}  // namespace

int main(int argc, char** argv) {
  int status = 0;
  if (rt::program_arguments(argc, argv, kHelp, status)) return status;
  return rt::program_start(sifter::kSifterModule, sifter::finder_menu);
}
