// File: timed_pause_test.cpp
// The timed pause: a break check on every pass, the screen shown first where the
// console watches, and the program going on after the last pass.
#include "runtime/timed_pause.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/keyboard.h"
#include "platform/memory_display.h"
#include "platform/memory_files.h"
#include "runtime/frame.h"
#include "runtime/run.h"
#include "runtime/screen.h"

namespace {

using namespace std::chrono_literals;

const rt::ModuleRecord kSift{"SIFTER  ", true, true};

// A display that counts the times it is brought up to date.
class CountingDisplay : public platform::MemoryDisplay {
 public:
  void present() override { ++presents; }
  int presents = 0;
};

// A keyboard on which Ctrl+C is struck as the watch polls it the break_at-th
// time: the frame polls only every few hundred checks, so a break that comes
// then is seen only if the pause goes on checking.
class BreakAtPoll : public platform::ScriptedKeyboard {
 public:
  void poll() override {
    if (++polls == break_at) post_request(platform::kBreakRequest);
  }
  int polls = 0;
  int break_at = 0;  // 0: never
};

// The pause the next run makes, and what the run saw once it was over.
int g_passes = 0;
std::chrono::microseconds g_pass_time{};
const CountingDisplay* g_display = nullptr;
int g_presents_after_pause = -1;

void farewell() {
  rt::screen_put_text("Goodbye!", 8);
  rt::pause_with_break_checks(g_passes, g_pass_time);
  g_presents_after_pause = g_display->presents;
  rt::screen_put_text(" after", 6);
}

std::string trimmed_row(const platform::MemoryDisplay& display, int row) {
  std::string bytes = display.row_bytes(row);
  while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
  return bytes;
}

TEST(TimedPause, checks_for_breaks_throughout_and_shows_a_watched_screen_first) {
  const struct {
    const char* what;
    bool watched;  // the screen is the console
    int passes;
    std::chrono::microseconds pass_time;
    int break_at;      // the poll that brings Ctrl+C; 0 none
    int status;        // the run's exit status
    std::string row1;  // what the run left on row 1
    int presents;      // the screen shown before the pause was over; -1: never over
  } cases[] = {
      {"unwatched: all passes at once, then on", false, 20000, 50us, 0, rt::kExitOk,
       "Goodbye! after", 0},
      {"watched: the screen shown once, then on", true, 3, 1us, 0, rt::kExitOk, "Goodbye! after",
       1},
      {"a break late in the pause ends it", false, 20000, 50us, 2, rt::kExitBreak,
       "Goodbye!*Break*", -1},
      {"a break ends a watched pause too", true, 20000, 1us, 2, rt::kExitBreak, "Goodbye!*Break*",
       -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CountingDisplay display;
    BreakAtPoll keyboard;
    platform::MemoryFiles files;
    rt::Run run(display, keyboard, files);
    run.frame.output_is_console = c.watched;
    keyboard.break_at = c.break_at;
    g_passes = c.passes;
    g_pass_time = c.pass_time;
    g_display = &display;
    g_presents_after_pause = -1;
    EXPECT_EQ(rt::run_program(run, kSift, farewell), c.status);
    EXPECT_EQ(trimmed_row(display, 1), c.row1);
    EXPECT_EQ(g_presents_after_pause, c.presents);
  }
}

}  // namespace
