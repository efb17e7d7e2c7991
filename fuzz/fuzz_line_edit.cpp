// File: fuzz_line_edit.cpp
// Prompted input over arbitrary key sequences (pairs of character and scan code):
// the run ends by a typed line or by the end of the keys, the screen stays sane.
#include <cstdint>

#include "fuzz/fuzz_run.h"
#include "runtime/frame.h"
#include "runtime/input.h"
#include "runtime/screen.h"

namespace {

const rt::ModuleRecord kModule{"SIFTER  ", true, true};

void prompt_main() {
  rt::screen_clear();
  rt::screen_locate(12, 20);
  for (int i = 0; i < 4; ++i) {
    rt::Text answer = rt::prompt_input("Enter L)ist, S)earch, Q)uit. (L,S,Q) ");
    if (answer.size() > 255) fuzzing::finding("answer longer than a line");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::FuzzRun f;
  for (size_t i = 0; i + 1 < size; i += 2)
    f.keyboard.push(platform::KeyEvent{data[i], data[i + 1]});
  int status = rt::run_program(f.run, kModule, prompt_main);
  if (status != 0 && status != 130) fuzzing::finding("prompted input ended with an error");
  fuzzing::check_screen(f);
  return 0;
}
