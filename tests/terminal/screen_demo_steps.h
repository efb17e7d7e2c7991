// File: screen_demo_steps.h
// The main procedures of the screen demo, shared by the demo program (run in a
// terminal) and the terminal test (run on the memory display, for the rows the
// terminal must show).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/frame.h"
#include "runtime/input.h"
#include "runtime/run.h"
#include "runtime/screen.h"

namespace screen_demo {

inline void put(const std::string& text) {
  rt::screen_put_text(text.data(), text.size());
}

// Scrolled lines, all 256 code-page bytes, the attributes, escape sequences inside
// data, and the cursor shown at (14, 33) in the half-block shape while it waits for a key.
inline void screen_main() {
  rt::Run& run = rt::current_run();
  rt::screen_clear();
  for (int i = 1; i <= 40; ++i) {
    put("scroll line " + std::to_string(i));
    rt::screen_newline();
  }
  for (int row = 0; row < 8; ++row) {
    uint8_t bytes[32];
    for (int i = 0; i < 32; ++i) bytes[i] = static_cast<uint8_t>(row * 32 + i);
    run.display.write_cells(row + 1, 1, bytes, 32, 0x07);
  }
  for (int i = 0; i < 16; ++i) {
    uint8_t c = static_cast<uint8_t>('A' + i);
    run.display.write_cells(9, 1 + i, &c, 1, static_cast<uint8_t>(i));  // the 16 foregrounds
  }
  for (int i = 0; i < 8; ++i) {
    uint8_t c = static_cast<uint8_t>('a' + i);
    run.display.write_cells(10, 1 + i, &c, 1, static_cast<uint8_t>(i << 4 | 0x0F));
  }
  const uint8_t blink = 'Z';
  run.display.write_cells(10, 10, &blink, 1, 0x8C);
  rt::screen_locate(11, 1);
  put("\x1b[2J\x1b[31mnot red\x1b]0;title\x1b\\");
  rt::screen_locate(14, 33);
  rt::screen_sync_cursor();
  rt::screen_show_cursor(true, platform::CursorShape::half_block);
  run.display.present();
  platform::KeyEvent key;
  run.keyboard.wait_key(key);
  rt::screen_show_cursor(false);
  rt::screen_locate(15, 1);
  rt::program_end();
}

// Two prompts for the terminal of 24 rows: one on row 25 (rows 1 and 24 hold
// text), then one on row 12 (row 1 holds text), where Ctrl+T shows the
// function-key line; at the end row 25 holds text again.
inline void prompts_main() {
  rt::screen_clear();
  put("first row");
  rt::screen_locate(24, 1);
  put("row 24");
  rt::screen_locate(25, 1);
  rt::prompt_input("Bottom");
  rt::screen_clear();
  put("first row");
  rt::screen_locate(12, 10);
  rt::prompt_input("Middle");
  rt::screen_locate(25, 1);
  put("last row");
  rt::program_end();
}

// Shows every key as "K ch scan" and every watch request as "R bits", until q.
inline void keys_main() {
  rt::Run& run = rt::current_run();
  rt::statement();  // the first statement check puts the keyboard watch on
  rt::screen_clear();
  put("ready");
  rt::screen_newline();
  for (;;) {
    run.display.present();
    platform::KeyEvent key;
    platform::KeyWait got = run.keyboard.wait_key(key);
    char line[32];
    if (got == platform::KeyWait::end) break;
    if (got == platform::KeyWait::request) {
      std::snprintf(line, sizeof line, "R %u", run.keyboard.take_requests());
    } else {
      if (key.ch == 'q') break;
      std::snprintf(line, sizeof line, "K %02X %02X", key.ch, key.scan);
    }
    put(line);
    rt::screen_newline();
  }
  rt::program_end();
}

}  // namespace screen_demo
