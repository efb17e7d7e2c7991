// File: screen_demo.cpp
// A small program of the run-time services for the terminal tests: "screen_demo"
// draws the screen of screen_main, "screen_demo keys" shows the keys it reads.
#include <cstring>

#include "tests/terminal/screen_demo_steps.h"

int main(int argc, char** argv) {
  static const rt::ModuleRecord kModule{"SCRNDEMO", false, true};
  bool keys = argc > 1 && std::strcmp(argv[1], "keys") == 0;
  return rt::program_start(kModule, keys ? screen_demo::keys_main : screen_demo::screen_main);
}
