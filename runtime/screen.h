// File: screen.h
// The text screen: 80 by 25, a text window of rows 1 to 24 that scrolls, row 25
// that never moves (the function-key line), and the cursor with its column-81 state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/display.h"

namespace rt {

struct ScreenState {
  // The screen's size and its text window, which never change.
  static constexpr int width = platform::kScreenWidth;    // columns, 80
  static constexpr int height = platform::kScreenHeight;  // rows, 25
  static constexpr int window_top = 1;                    // the text window, rows 1 to 24
  static constexpr int window_bottom = platform::kTextWindowRows;
  int cursor_row = 1;              // 1 to 25
  int cursor_col = 1;              // 1 to 81; 81: the row is full
  uint8_t attribute = 0x07;        // light grey on black
  bool function_key_line = false;  // row 25 shows the function-key line
  bool echo_suspended = false;     // the line editor echoes: no printer echo
};

// Printer echo: while FrameState::printer_echo is on and echo_suspended is off,
// every byte that screen_put_char or screen_put_text handles also goes to
// printer_write, after the screen has shown it.

// Writes one byte at the cursor: CR/LF, the control-character table, printable bytes.
void screen_put_char(uint8_t byte);
// Writes bytes in order, as screen_put_char each; runs of printable bytes are
// stored in one operation.
void screen_put_text(const char* bytes, size_t n);
// A text as screen_put_text writes it, when it can go in one store: all
// ASCII, at least one byte and no more than the cursor's row holds, while
// nothing goes to the printer. Returns whether it did; any other text is left
// as it is, and nothing is done.
bool screen_put_plain_text(const char* bytes, size_t n);
// A text and its line end, as screen_put_text then screen_put_char('\r'), when
// the text is one screen_put_plain_text would take: then in one step. Returns
// whether it did; any other text is left as it is, and nothing is done.
bool screen_put_plain_line(const char* bytes, size_t n);
// screen_put_plain_line with the ASCII test in blocks of 32, compiled for
// AVX2: the print items' line takes it only where platform::has_avx2.
bool screen_put_plain_line_wide(const char* bytes, size_t n);
// Texts and their line end, as screen_put_text of each in turn then
// screen_put_char('\r'), when together they are one text that
// screen_put_plain_line would take: then in one step, each text stored from
// where it is. Returns whether it did; nothing is done when it does not.
// The texts whose bit is set in `plain` (bit 0 the first) are known to be
// plain ASCII (a number's characters) and are not tested again.
bool screen_put_plain_texts_line(const std::string_view* texts, size_t count, uint32_t plain = 0);
// Column 1 of the next row; row 24 scrolls the window; row 25 goes to 24 first.
void screen_newline();
// Clears rows 1 to 24 (and row 25, or redraws the function-key line) and homes the cursor.
void screen_clear();
// Places the cursor ("Illegal function call" outside the screen).
void screen_locate(int row, int column);
// The cursor column, 1 to 81.
int screen_column();
// Sounds the bell once.
void console_beep();
// Shows (draws) or hides (blanks) the function-key line on row 25.
void show_function_key_line(bool on);
// Shows the cursor in a shape, or hides it.
void screen_show_cursor(bool visible,
                        platform::CursorShape shape = platform::CursorShape::underline);
// Puts the display's cursor where ScreenState has it (column 81 shows at 80), for
// services that move ScreenState's cursor themselves.
void screen_sync_cursor();

}  // namespace rt
