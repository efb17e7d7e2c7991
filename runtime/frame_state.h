// File: frame_state.h
// The frame's state of one run. It stands apart from frame.h so that the run can
// hold it and statement(), inline in frame.h, can reach it through the run.
#pragma once

#include <atomic>
#include <cstdint>
#include <source_location>

namespace rt {

struct ModuleRecord;  // frame.h

// The bits of FrameState::flags.
inline constexpr uint8_t kStatementChecks = 1u << 0;  // the module's statement checks are on
inline constexpr uint8_t kWatchInstalled = 1u << 1;   // the keyboard watch is on
inline constexpr uint8_t kPaused = 1u << 2;           // a pause request is in force
inline constexpr uint8_t kBreakPending = 1u << 3;     // a break waits for break_check

// A count that a signal handler may set while the program counts it down: an
// atomic int that copies as its value, so that FrameState stays a plain value.
struct SharedCount {
  std::atomic<int> value{0};
  SharedCount() = default;
  SharedCount(const SharedCount& other) : value(other.value.load(std::memory_order_relaxed)) {}
  SharedCount& operator=(const SharedCount& other) {
    value.store(other.value.load(std::memory_order_relaxed), std::memory_order_relaxed);
    return *this;
  }
};

struct FrameState {
  const ModuleRecord* module = nullptr;  // the program's, from run_program on
  std::source_location where{};          // the statement running now
  int line_label = 0;                    // the labelled block running now; 0 none
  uint16_t error_code = 0;               // the condition ending the program; 0 while none
  bool input_is_console = false;         // keys come from the console
  bool output_is_console = false;        // the screen is the console
  bool printer_echo = false;             // screen output goes to the first printer too
  uint8_t flags = 0;                     // the bits above
  // Statements until the next look at the keyboard: all that statement()
  // tests. A request of the keyboard watch sets it to 0 as it arrives (from a
  // signal handler, too), so that the next statement acts on it; 0 at the
  // start, so that the first statement puts the watch on. Where a statement
  // counts down with a load and a store (not on x86-64, where one instruction
  // does), a signal that comes between them is overwritten; its request stays
  // pending and is acted on when the count runs out, at most a poll's worth of
  // statements later.
  SharedCount countdown;
};

}  // namespace rt
