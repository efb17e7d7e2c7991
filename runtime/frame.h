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
  kExitOk = 0,       // program_end
  kExitStartup = 1,  // a start-up form report
  kExitBreak = 130,  // a break, the end of the key stream included
  // a statement report exits with the RunError's code (1 to 255)
};

// Runs main_procedure inside the frame on the host platform; returns the exit status.
int program_start(const ModuleRecord& module, void (*main_procedure)());
// The orderly end: closes every channel and leaves with exit status 0; never returns.
[[noreturn]] void program_end();
// Acts on the keyboard watch's requests: printer echo, pause, break.
void break_check();
// Marks the start of a statement: records where it is and, where statement
// checks are on, makes the break check. Like every service it works on the
// current run (a main procedure runs inside one). Runs before every step of
// every program, so its common case (nothing pending) stays inline.
inline void statement(std::source_location where = std::source_location::current()) {
  Run& run = current_run();
  FrameState& frame = run.frame;
  frame.where = where;
  if (frame.flags == kQuietChecks) {
    // Only the poll countdown and the keyboard's requests remain.
    if (--frame.poll_countdown == 0 || run.keyboard.requests_pending()) break_check();
  } else if (frame.flags & kStatementChecks) {
    // The watch not installed yet, a pause or a break pending: the check acts on it.
    if (frame.flags & kWatchInstalled) --frame.poll_countdown;
    break_check();
  }
}
// Enters a labelled block (SIFTER's 1, 100, 500, 1000).
void line_label(int number);

// The break form, for prompted input: "*Break*" at the cursor, then the end.
[[noreturn]] void break_now();

}  // namespace rt
