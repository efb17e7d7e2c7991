// File: frame.h
// The program frame: start-up, statement marks with the break check, the error
// reports, and the one end sequence every program leaves through.
#pragma once

#include <source_location>

#include "runtime/frame_state.h"
#include "runtime/run.h"

namespace rt {

// A program's static description for the frame.
struct ModuleRecord {
  const char* name;       // exactly 8 characters, padded with blanks
  bool has_line_labels;   // whether reports carry a "line " part
  bool statement_checks;  // whether break_check runs before every statement
};

// How a run is ending; also its exit status.
enum ExitStatus : int {
  kExitOk = 0,        // program_end
  kExitStartup = 1,   // a start-up form report
  kExitBreak = 130,   // a break, the end of the key stream included
  kExitSignal = 128,  // plus the signal's number: a break by SIGTERM (143) or SIGHUP (129)
  // a statement report exits with the RunError's code (1 to 255)
};

// Runs main_procedure inside the frame on the host platform; returns the exit status.
int program_start(const ModuleRecord& module, void (*main_procedure)());
// The orderly end: closes every channel and leaves with exit status 0; never returns.
[[noreturn]] void program_end();
// Acts on the keyboard watch's requests: printer echo, pause, break.
void break_check();
// The look the countdown calls for: the break check where statement checks are
// on; where they are off, nothing but a countdown that never runs out.
void statement_check();
// Marks the start of a statement: records where it is and counts down to the
// next look at the keyboard, which statement_check makes. Like every service
// it works on the current run (a main procedure runs inside one). Runs before
// every step of every program, so its common case (nothing pending, no look
// due) is one test, inline. On x86-64 the count goes down in memory and is
// tested by the flags of that one instruction; as a signal comes between
// instructions, a request's 0 is then never overwritten.
inline void statement(std::source_location where = std::source_location::current()) {
  FrameState& frame = current_run().frame;
  frame.where = where;
#if defined(__x86_64__)
  asm goto("subl $1, %0\n\tjle %l[look]" : "+m"(frame.countdown.value) : : "cc" : look);
  return;
look:
  statement_check();
#else
  const int left = frame.countdown.value.load(std::memory_order_relaxed) - 1;
  frame.countdown.value.store(left, std::memory_order_relaxed);
  if (left <= 0) [[unlikely]]
    statement_check();
#endif
}
// Enters a labelled block (SIFTER's 1, 100, 500, 1000).
void line_label(int number);

// The break form, for prompted input: "*Break*" at the cursor, then the end.
[[noreturn]] void break_now();

}  // namespace rt
