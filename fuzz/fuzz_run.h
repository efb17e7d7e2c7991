// File: fuzz_run.h
// A run on fakes for fuzz targets: memory display, scripted keyboard, DOS files
// in memory; one per input.
#pragma once

#include <algorithm>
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

// Files in memory whose reads may come short, as reads of a pipe or a slow
// medium do: every buffer boundary of the readers gets exercised.
class ChoppyFiles : public platform::MemoryFiles {
 public:
  platform::DosError read(platform::Handle h, void* buffer, size_t n, size_t& got) override {
    return MemoryFiles::read(h, buffer, std::min(n, chunk), got);
  }
  size_t chunk = SIZE_MAX;  // the most bytes one read gives
};

struct FuzzRun {
  FuzzRun() : run(display, keyboard, files), scope(run) {}
  platform::MemoryDisplay display;
  platform::ScriptedKeyboard keyboard;
  ChoppyFiles files;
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
  if (s.cursor_row < 1 || s.cursor_row > 25 || s.cursor_col < 1 || s.cursor_col > 81)
    finding("cursor off the screen");
  if (f.display.cursor_row() < 1 || f.display.cursor_row() > 25 || f.display.cursor_col() < 1 ||
      f.display.cursor_col() > 80) {
    finding("display cursor off the screen");
  }
}

// The end sequence closed every channel: no handle is left open.
inline void check_closed(const FuzzRun& f) {
  if (f.files.open_handles() != 0) finding("a file handle left open after the end");
}

}  // namespace fuzzing
