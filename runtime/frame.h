// File: frame.h
// The program frame: start-up, statement marks with the break check, the error
// reports, and the one end sequence every program leaves through.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <source_location>

#include "platform/keyboard.h"

namespace rt {

// A program's static description for the frame.
struct ModuleRecord {
  const char* name;       // exactly 8 characters, padded with blanks
  bool has_line_labels;   // whether reports carry a "line " part
  bool statement_checks;  // whether break_check runs before every statement
};

// The frame's description before a program's own is known: no labels, no checks.
inline constexpr ModuleRecord kNoModule{"        ", false, false};

// How a run is ending; also its exit status.
enum ExitStatus : int {
  kExitOk = 0,       // program_end
  kExitStartup = 1,  // a start-up form report
  kExitBreak = 130,  // a break, the end of the key stream included
  // a statement report exits with the RunError's code (1 to 255)
};

struct FrameState {
  const ModuleRecord* module = &kNoModule;
  std::source_location where{};    // the statement running now
  int line_label = 0;              // the labelled block running now; 0 none
  uint16_t error_code = 0;         // the condition ending the program; 0 while none
  bool input_is_console = false;   // keys come from the console
  bool output_is_console = false;  // the screen is the console
  // The four flags statement() looks at, side by side, in this order: it reads
  // them as one word.
  bool statement_checks = false;  // the module's statement_checks
  bool watch_installed = false;   // the keyboard watch is on
  bool paused = false;
  bool break_pending = false;
  bool printer_echo = false;
  unsigned poll_countdown = 0;             // statements until the keyboard is polled again
  platform::Keyboard* keyboard = nullptr;  // the run's keyboard, for the cheap check
};

namespace detail {
// The frame of the current run (set with the run).
extern FrameState* current_frame;
}  // namespace detail

// Runs main_procedure inside the frame on the host platform; returns the exit status.
int program_start(const ModuleRecord& module, void (*main_procedure)());
// The orderly end: closes every channel and leaves with exit status 0; never returns.
[[noreturn]] void program_end();
// Acts on the keyboard watch's requests: printer echo, pause, break.
void break_check();
// Marks the start of a statement: records where it is and, where statement
// checks are on, makes the break check. Runs before every step of every
// program, so its common case (nothing pending) stays inline.
inline void statement(std::source_location where = std::source_location::current()) {
  FrameState& frame = *detail::current_frame;
  frame.where = where;
  // The common case in one test: checks on, the watch installed, no pause and no
  // break pending. Then only the poll countdown and the keyboard's requests remain.
  static_assert(offsetof(FrameState, watch_installed) ==
                    offsetof(FrameState, statement_checks) + 1 &&
                offsetof(FrameState, paused) == offsetof(FrameState, statement_checks) + 2 &&
                offsetof(FrameState, break_pending) == offsetof(FrameState, statement_checks) + 3);
  constexpr uint32_t kQuiet = std::bit_cast<uint32_t>(std::array<uint8_t, 4>{1, 1, 0, 0});
  uint32_t flags;
  std::memcpy(&flags,
              reinterpret_cast<const char*>(&frame) + offsetof(FrameState, statement_checks),
              sizeof flags);
  if (flags == kQuiet) {
    if (--frame.poll_countdown == 0 || frame.keyboard->requests_pending()) break_check();
  } else if (frame.statement_checks) {
    // Not installed yet, paused or a break pending: the check acts on it.
    if (frame.watch_installed) --frame.poll_countdown;
    break_check();
  }
}
// Enters a labelled block (SIFTER's 1, 100, 500, 1000).
void line_label(int number);

// The break form, for prompted input: "*Break*" at the cursor, then the end.
[[noreturn]] void break_now();

}  // namespace rt
