// File: fuzz_run.h
// A run on fakes for fuzz targets: memory display, scripted keyboard, DOS files
// in memory; one per input.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/keyboard.h"
#include "platform/memory_display.h"
#include "platform/memory_files.h"
#include "runtime/errors.h"
#include "runtime/run.h"

namespace fuzzing {

struct FuzzRun {
  FuzzRun() : run(display, keyboard, files), scope(run) {}
  platform::MemoryDisplay display;
  platform::ScriptedKeyboard keyboard;
  platform::MemoryFiles files;
  rt::Run run;
  rt::RunScope scope;
};

// Stops the target with a message: a broken invariant is a finding.
[[noreturn]] inline void finding(const char* what) {
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}

// The cursor and the window are where the screen services promise.
inline void check_screen(const FuzzRun& f) {
  const rt::ScreenState& s = f.run.screen;
  if (s.cursor_row < 1 || s.cursor_row > 25 || s.cursor_col < 1 || s.cursor_col > 81) finding("cursor off the screen");
  if (f.display.cursor_row() < 1 || f.display.cursor_row() > 25 || f.display.cursor_col() < 1 ||
      f.display.cursor_col() > 80) {
    finding("display cursor off the screen");
  }
}

}  // namespace fuzzing
