// File: frame_state.h
// The frame's state of one run. It stands apart from frame.h so that the run can
// hold it and statement(), inline in frame.h, can reach it through the run.
#pragma once

#include <cstdint>
#include <source_location>

namespace rt {

struct ModuleRecord;  // frame.h

// The bits of FrameState::flags: all that statement() looks at, in one byte, so
// that its common case is one compare with kQuietChecks.
inline constexpr uint8_t kStatementChecks = 1u << 0;  // the module's statement checks are on
inline constexpr uint8_t kWatchInstalled = 1u << 1;   // the keyboard watch is on
inline constexpr uint8_t kPaused = 1u << 2;           // a pause request is in force
inline constexpr uint8_t kBreakPending = 1u << 3;     // a break waits for break_check
// The common case: checks on, the watch installed, no pause and no break pending.
inline constexpr uint8_t kQuietChecks = kStatementChecks | kWatchInstalled;

struct FrameState {
  const ModuleRecord* module = nullptr;  // the program's, from run_program on
  std::source_location where{};          // the statement running now
  int line_label = 0;                    // the labelled block running now; 0 none
  uint16_t error_code = 0;               // the condition ending the program; 0 while none
  bool input_is_console = false;         // keys come from the console
  bool output_is_console = false;        // the screen is the console
  bool printer_echo = false;             // screen output goes to the first printer too
  uint8_t flags = 0;                     // the bits above
  unsigned poll_countdown = 0;           // statements until the keyboard is polled again
};

}  // namespace rt
