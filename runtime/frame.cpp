// File: frame.cpp
// Start-up, the break check, the three report forms and the end sequence.
#include "runtime/frame.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/host.h"
#include "runtime/errors.h"
#include "runtime/notes.h"
#include "runtime/print.h"
#include "runtime/run.h"
#include "runtime/screen.h"
#include "runtime/textfile.h"

namespace rt {

namespace {

FrameState g_no_frame;  // before any run: statements record nothing that matters

// How often, in statements, a terminal keyboard is asked for keys typed meanwhile.
constexpr unsigned kPollEvery = 512;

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
    segment = (segment * 31u + static_cast<unsigned char>(*p)) & 0xFFFFu;
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04X:%04X", segment,
                static_cast<unsigned>(where.line()) & 0xFFFFu);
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
  screen_put_text(module.name, 8);
  write_screen(" at address ");
  write_screen(statement_address(run.frame.where).c_str());
  write_line_end();
}

// Takes the watch's requests in the order printer echo, pause, break.
void take_requests(FrameState& frame, unsigned bits) {
  if (bits & platform::kEchoRequest) frame.printer_echo = !frame.printer_echo;
  bool was_paused = frame.paused;
  if (bits & platform::kPauseRequest) frame.paused = !frame.paused;
  if (bits & platform::kBreakRequest) {
    if (was_paused) {
      frame.paused = false;  // while paused, the break key ends the pause
    } else {
      frame.break_pending = true;
      frame.paused = false;
    }
  }
}

// While paused, any key ends the pause and is itself discarded.
void wait_while_paused(Run& run) {
  FrameState& frame = run.frame;
  while (frame.paused && !frame.break_pending) {
    run.display.present();
    platform::KeyEvent key;
    switch (run.keyboard.wait_key(key)) {
      case platform::KeyWait::key:
        frame.paused = false;
        break;
      case platform::KeyWait::request:
        take_requests(frame, run.keyboard.take_requests());
        break;
      case platform::KeyWait::end:
        frame.break_pending = true;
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
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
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
  bool startup_form = status == kExitStartup && frame.error_code > 255;
  if (frame.error_code != 0 && !startup_form && frame.input_is_console && frame.output_is_console) {
    key_prompt(run);
  }
  run.keyboard.set_watch(false);
  frame.watch_installed = false;
  if (run.screen.function_key_line) {
    run.screen.function_key_line = false;
    run.display.clear_row(run.screen.height, run.screen.attribute);
  }
  run.display.set_cursor(run.screen.cursor_row, run.screen.cursor_col > run.screen.width
                                                    ? run.screen.width
                                                    : run.screen.cursor_col);
  run.display.set_cursor_visible(true, platform::CursorShape::underline);
  run.display.finish();
  return status;
}

}  // namespace

namespace detail {
Run* current_run = nullptr;
FrameState* current_frame = &g_no_frame;
}  // namespace detail

RunScope::RunScope(Run& run) : previous_(detail::current_run) {
  detail::current_run = &run;
  run.frame.keyboard = &run.keyboard;
  detail::current_frame = &run.frame;
}
RunScope::~RunScope() {
  detail::current_run = previous_;
  detail::current_frame = previous_ ? &previous_->frame : &g_no_frame;
}

int run_program(Run& run, const ModuleRecord& module, void (*main_procedure)()) {
  RunScope scope(run);
  FrameState& frame = run.frame;
  frame.module = &module;
  frame.statement_checks = module.statement_checks;
  frame.poll_countdown = kPollEvery;
  int status = kExitOk;
  try {
    main_procedure();
    program_end();
  } catch (const EndRequest&) {
    status = frame.error_code == 0 ? kExitOk : kExitBreak;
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
  } catch (const EndRequest&) {
    return status;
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
  write_notes(run.notes, module.name);  // the display has finished: below the screen
  return status;
}

void program_end() {
  throw EndRequest{};
}

void break_now() {
  Run& run = current_run();
  FrameState& frame = run.frame;
  frame.break_pending = false;
  run.keyboard.flush_typeahead();
  frame.error_code = 256;  // the break condition, above the statement errors
  write_screen("*Break*");
  throw EndRequest{};
}

void break_check() {
  Run& run = current_run();
  FrameState& frame = run.frame;
  if (!frame.watch_installed) {
    frame.watch_installed = true;
    run.keyboard.set_watch(true);
  }
  if (frame.poll_countdown == 0 || --frame.poll_countdown == 0) {
    frame.poll_countdown = kPollEvery;
    run.keyboard.poll();
  }
  if (!run.keyboard.requests_pending() && !frame.break_pending && !frame.paused) return;
  take_requests(frame, run.keyboard.take_requests());
  wait_while_paused(run);
  if (frame.break_pending) break_now();
}

void line_label(int number) {
  detail::current_run->frame.line_label = number;
}

}  // namespace rt
