// File: screen.cpp (placeholder)
#include "runtime/screen.h"

#include "runtime/errors.h"
#include "runtime/run.h"

namespace rt {

void screen_put_char(uint8_t b) {
  Run& r = current_run();
  ScreenState& s = r.screen;
  if (b == '\r' || b == '\n') { screen_newline(); return; }
  if (s.cursor_col > 80) screen_newline();
  r.display.write_cells(s.cursor_row, s.cursor_col, &b, 1, s.attribute);
  ++s.cursor_col;
}
void screen_put_text(const char* p, size_t n) { for (size_t i = 0; i < n; ++i) screen_put_char(uint8_t(p[i])); }
void screen_newline() {
  Run& r = current_run();
  ScreenState& s = r.screen;
  s.cursor_col = 1;
  if (s.cursor_row == 25) s.cursor_row = 24;
  if (s.cursor_row < 24) ++s.cursor_row; else r.display.scroll_up(1, 24, s.attribute);
}
void screen_clear() { Run& r = current_run(); r.display.clear(r.screen.attribute); r.screen.cursor_row = r.screen.cursor_col = 1; }
void screen_locate(int row, int col) {
  ScreenState& s = current_run().screen;
  if (row < 1 || row > 25 || col < 1 || col > 80) run_error(kIllegalFunctionCall);
  s.cursor_row = row; s.cursor_col = col;
}
int screen_column() { return current_run().screen.cursor_col; }
void console_beep() { current_run().display.beep(); }
void show_function_key_line(bool on) { current_run().screen.function_key_line = on; }
void screen_show_cursor(bool v, platform::CursorShape shape) { current_run().display.set_cursor_visible(v, shape); }

}  // namespace rt
