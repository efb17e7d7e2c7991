// File: run.h
// The state of one program run: the platform it runs on and the services' own
// state. program_start makes one for a program, a test fixture makes one with fakes.
#pragma once

#include "platform/display.h"
#include "platform/dos_files.h"
#include "platform/keyboard.h"
#include "runtime/frame_state.h"
#include "runtime/notes.h"
#include "runtime/screen.h"
#include "runtime/textfile.h"

namespace rt {

struct Run {
  Run(platform::Display& d, platform::Keyboard& k, platform::DosFiles& f)
      : display(d), keyboard(k), files(f) {}
  platform::Display& display;
  platform::Keyboard& keyboard;
  platform::DosFiles& files;
  ScreenState screen;
  ChannelTable channels;
  FrameState frame;
  Notes notes;  // the diagnostics and warnings for standard error at the end
};

namespace detail {
extern Run* current_run;  // set by RunScope
}  // namespace detail

// The run the services work on now. Every service call asks for it, so it is a
// plain load.
inline Run& current_run() {
  return *detail::current_run;
}

// Makes a run current for its lifetime (tests, and program_start).
class RunScope {
 public:
  explicit RunScope(Run& run);
  ~RunScope();
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

 private:
  Run* previous_;
};

// Runs main_procedure inside the frame on a run made by the caller: the end
// sequence included, every ending caught; returns the exit status.
int run_program(Run& run, const ModuleRecord& module, void (*main_procedure)());

}  // namespace rt
