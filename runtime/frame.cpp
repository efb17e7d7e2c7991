// File: frame.cpp
// Start-up, the break check, the three report forms and the end sequence.
#include "runtime/frame.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <thread>

#include "platform/host.h"
#include "runtime/errors.h"
#include "runtime/file_diagnostic.h"
#include "runtime/notes.h"
#include "runtime/run.h"
#include "runtime/screen.h"
#include "runtime/textfile.h"

namespace rt {

namespace {

// How often, in statements, the keyboard is asked for keys typed meanwhile (a
// terminal's keyboard answers from what it read last until some milliseconds
// have passed: see Keyboard::poll_if_due).
constexpr int kPollEvery = 512;

// The countdown of a module without statement checks: it never runs out in a run.
constexpr int kNoChecks = std::numeric_limits<int>::max();

// The error code of a break: the frame's own condition, above the statement errors.
constexpr uint16_t kBreakCondition = 256;

// The short pause before "Hit any key to return to system"; keys typed in it do not count.
constexpr auto kKeyPromptPause = std::chrono::milliseconds(150);

// A module's name in a report: always 8 characters, its trailing blanks included.
constexpr size_t kModuleNameLength = 8;

// Each half of a statement's address: four hexadecimal digits.
constexpr unsigned kAddressHalf = 0xFFFFu;

// Thrown by program_end and the break form; caught by run_program only.
struct EndRequest {};

void write_screen(const char* text) {
  screen_put_text(text, std::strlen(text));
}
void write_line_end() {
  screen_put_char('\r');
}

// A location within this build that identifies the statement: a hash of its file
// and its line, as four and four hexadecimal digits.
std::string statement_address(const std::source_location& where) {
  unsigned segment = 0;
  for (const char* p = where.file_name(); p && *p; ++p)
    segment = (segment * 31u + static_cast<unsigned char>(*p)) & kAddressHalf;
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04X:%04X", segment,
                static_cast<unsigned>(where.line()) & kAddressHalf);
  return buffer;
}

// The statement form of a report.
void report_statement_error(uint16_t code) {
  Run& run = current_run();
  const ModuleRecord& module = *run.frame.module;
  write_line_end();
  write_screen(error_message(code));
  write_screen(" in ");
  if (module.has_line_labels) {
    write_screen("line ");
    if (run.frame.line_label > 0) {
      write_screen(std::to_string(run.frame.line_label).c_str());
      write_screen(" of ");
    } else {
      write_screen("No line number in ");
    }
  }
  write_screen("module ");
  screen_put_text(module.name, kModuleNameLength);
  write_screen(" at address ");
  write_screen(statement_address(run.frame.where).c_str());
  write_line_end();
}

// Takes the watch's requests in the order printer echo, pause, break.
void take_requests(FrameState& frame, unsigned bits) {
  if (bits & platform::kEchoRequest) frame.printer_echo = !frame.printer_echo;
  const bool was_paused = frame.flags & kPaused;
  if (bits & platform::kPauseRequest) frame.flags ^= kPaused;
  if (bits & platform::kBreakRequest) {
    // While paused, the break key only ends the pause.
    if (!was_paused) frame.flags |= kBreakPending;
    frame.flags &= ~kPaused;
  }
}

// While paused, any key ends the pause and is itself discarded.
void wait_while_paused(Run& run) {
  FrameState& frame = run.frame;
  while ((frame.flags & kPaused) && !(frame.flags & kBreakPending)) {
    run.display.present();
    platform::KeyEvent key;
    switch (run.keyboard.wait_key(key)) {
      case platform::KeyWait::key:
        frame.flags &= ~kPaused;
        break;
      case platform::KeyWait::request:
        take_requests(frame, run.keyboard.take_requests());
        break;
      case platform::KeyWait::end:
        frame.flags |= kBreakPending;
        break;
    }
  }
}

// "Hit any key to return to system": after a short pause in which typed keys do
// not count, one key, not echoed.
void key_prompt(Run& run) {
  write_line_end();
  write_screen("Hit any key to return to system");
  run.display.present();
  std::this_thread::sleep_for(kKeyPromptPause);
  run.keyboard.poll();
  run.keyboard.flush_typeahead();
  run.keyboard.take_requests();
  screen_show_cursor(true);
  for (;;) {
    platform::KeyEvent key;
    platform::KeyWait got = run.keyboard.wait_key(key);
    // Ctrl+C reaches a terminal program as a break request: here it is a key too.
    if (got == platform::KeyWait::request &&
        !(run.keyboard.take_requests() & platform::kBreakRequest)) {
      continue;
    }
    break;
  }
  write_line_end();
}

// The exit status of a break: 130, or 128 plus the signal that asked for the end
// when nobody is there to answer (SIGTERM 143, SIGHUP 129).
int break_status(const Run& run) {
  const int end_signal = run.keyboard.end_signal();
  return end_signal != 0 ? kExitSignal + end_signal : kExitBreak;
}

// The end sequence of every way out; returns the exit status.
int end_sequence(Run& run, int status) {
  FrameState& frame = run.frame;
  for (;;) {
    try {
      file_close_all();
      break;
    } catch (const RunError& error) {
      // A failure while the channels close is reported like any other; the channel
      // that failed is closed by then and the rest are closed again.
      frame.error_code = error.code;
      status = error.code;
      report_statement_error(error.code);
    }
  }
  // After SIGTERM or SIGHUP nobody is there to press the key.
  if (frame.error_code != 0 && frame.input_is_console && frame.output_is_console &&
      run.keyboard.end_signal() == 0) {
    key_prompt(run);
  }
  run.keyboard.set_watch(false);
  run.keyboard.set_request_alarm(nullptr);
  frame.flags &= ~kWatchInstalled;
  // The screen settings the run changed go back: row 25 free, the cursor shown.
  if (run.screen.function_key_line) show_function_key_line(false);
  screen_show_cursor(true);
  run.display.finish();
  return status;
}

}  // namespace

namespace detail {
Run* current_run = nullptr;
}  // namespace detail

RunScope::RunScope(Run& run) : previous_(detail::current_run) {
  detail::current_run = &run;
}
RunScope::~RunScope() {
  detail::current_run = previous_;
}

int run_program(Run& run, const ModuleRecord& module, void (*main_procedure)()) {
  RunScope scope(run);
  FrameState& frame = run.frame;
  frame.module = &module;
  frame.flags &= ~kStatementChecks;
  if (module.statement_checks) frame.flags |= kStatementChecks;
  frame.countdown.value.store(0, std::memory_order_relaxed);  // the first statement looks
  int status = kExitOk;
  try {
    main_procedure();
    program_end();
  } catch (const EndRequest&) {
    status = frame.error_code == 0 ? kExitOk : break_status(run);
  } catch (const RunError& error) {
    frame.error_code = error.code;
    status = error.code;
    try {
      report_statement_error(error.code);
    } catch (const RunError&) {
    }
  }
  try {
    return end_sequence(run, status);
  } catch (const RunError& error) {
    return error.code;
  }
}

int program_start(const ModuleRecord& module, void (*main_procedure)()) {
  platform::HostPlatform host;
  std::string error;
  if (!platform::make_host_platform(host, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return kExitStartup;
  }
  Run run(*host.display, *host.keyboard, *host.files);
  run.frame.input_is_console = host.input_is_console;
  run.frame.output_is_console = host.output_is_console;
  int status = run_program(run, module, main_procedure);
  note_report_diagnostic(run);
  write_notes(run.notes, module.name);  // the display has finished: below the screen
  return status;
}

void program_end() {
  throw EndRequest{};
}

void break_now() {
  Run& run = current_run();
  FrameState& frame = run.frame;
  frame.flags &= ~kBreakPending;
  run.keyboard.flush_typeahead();
  frame.error_code = kBreakCondition;
  write_screen("*Break*");
  throw EndRequest{};
}

void statement_check() {
  FrameState& frame = current_run().frame;
  if (!(frame.flags & kStatementChecks)) {
    frame.countdown.value.store(kNoChecks, std::memory_order_relaxed);
    return;
  }
  break_check();
}

void break_check() {
  Run& run = current_run();
  FrameState& frame = run.frame;
  if (!(frame.flags & kWatchInstalled)) {
    frame.flags |= kWatchInstalled;
    run.keyboard.set_watch(true);
    run.keyboard.set_request_alarm(&frame.countdown.value);
  }
  // Each check counts as a statement for the poll (prompted input checks while
  // it waits). The countdown is set again before the requests are looked at, so
  // that one arriving after the look cuts it short once more.
  const int left = frame.countdown.value.load(std::memory_order_relaxed);
  if (left <= 1) {
    frame.countdown.value.store(kPollEvery, std::memory_order_relaxed);
    run.keyboard.poll_if_due();
  } else {
    frame.countdown.value.store(left - 1, std::memory_order_relaxed);
  }
  if (!run.keyboard.requests_pending() && !(frame.flags & (kBreakPending | kPaused))) return;
  take_requests(frame, run.keyboard.take_requests());
  wait_while_paused(run);
  if (frame.flags & kBreakPending) break_now();
}

void line_label(int number) {
  current_run().frame.line_label = number;
}

}  // namespace rt
