// File: screen_demo.cpp
// A small program of the run-time services for the terminal tests: "screen_demo"
// draws the screen of screen_main, "screen_demo keys" shows the keys it reads,
// "screen_demo prompts" asks on row 25 and on row 12.
#include <cstring>

#include "tests/terminal/screen_demo_steps.h"

int main(int argc, char** argv) {
  static const rt::ModuleRecord kModule{"SCRNDEMO", false, true};
  const char* mode = argc > 1 ? argv[1] : "";
  void (*procedure)() = screen_demo::screen_main;
  if (std::strcmp(mode, "keys") == 0) procedure = screen_demo::keys_main;
  if (std::strcmp(mode, "prompts") == 0) procedure = screen_demo::prompts_main;
  return rt::program_start(kModule, procedure);
}
