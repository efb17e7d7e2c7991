// File: timed_pause.cpp
// The timed pause: break checks paced to the clock while the console watches.
#include "runtime/timed_pause.h"

#include <thread>

#include "runtime/frame.h"
#include "runtime/run.h"

namespace rt {

void pause_with_break_checks(int passes, std::chrono::microseconds pass_time) {
  Run& run = current_run();
  const bool watched = run.frame.output_is_console;
  // The terminal view is brought up to date on its own only while output
  // flows; the pause writes nothing, so show the screen now.
  if (watched) run.display.present();
  const auto pause_start = std::chrono::steady_clock::now();
  for (int pass = 1; pass <= passes; ++pass) {
    break_check();
    // Each pass waits for its own slot from the start, so that the sleeps'
    // overshoot does not add up over many passes.
    if (watched) std::this_thread::sleep_until(pause_start + pass_time * pass);
  }
}

}  // namespace rt
