// File: screen.cpp
// The text screen: bytes at the cursor with the control-character rules, new rows
// and the window scroll, clearing, locating, the function-key line and the bell.
#include "runtime/screen.h"

#include <algorithm>
#include <array>
#include <span>

#include "platform/cell_scan.h"
#include "runtime/byte_scan.h"
#include "runtime/errors.h"
#include "runtime/run.h"
#include "runtime/textfile.h"

namespace rt {

namespace {

// Control bytes with an action of their own; the others show as glyphs.
constexpr uint8_t kBell = 0x07;
constexpr uint8_t kTab = 0x09;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kWindowHome = 0x0B;
constexpr uint8_t kFormFeed = 0x0C;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kCursorRight = 0x1C;
constexpr uint8_t kCursorLeft = 0x1D;
constexpr uint8_t kCursorUp = 0x1E;
constexpr uint8_t kCursorDown = 0x1F;

constexpr int kTabStep = 8;
constexpr int kFunctionKeys = 10;
constexpr int kFunctionKeySlot = 8;

// Shows the display's cursor at ScreenState's position; column 81 shows at 80.
void sync_cursor(Run& run) {
  const ScreenState& s = run.screen;
  run.display.set_cursor(s.cursor_row, std::min(s.cursor_col, s.width));
}

// Sends bytes to the printer, the display's cursor first in place: the printer
// may fail, and the screen is already right. Out of line, so that the screen's
// writes do not carry the printer's code while echo is off.
[[gnu::noinline]] void echo_bytes(Run& run, const char* bytes, size_t n) {
  sync_cursor(run);
  printer_write(bytes, n);
}

// Whether the bytes the screen handles go to the printer now.
bool echoing(const Run& run) {
  return run.frame.printer_echo && !run.screen.echo_suspended;
}

// Sends bytes the screen has handled to the printer while printer echo is on.
void echo_to_printer(Run& run, const char* bytes, size_t n) {
  if (echoing(run)) echo_bytes(run, bytes, n);
}

// Sends one byte the screen has handled to the printer; out of line, so that
// writing a byte keeps no copy of it for the printer while echo is off.
[[gnu::noinline]] void echo_byte(Run& run, uint8_t byte) {
  const char echoed = static_cast<char>(byte);
  echo_bytes(run, &echoed, 1);
}

// Column 1 of the next row; the window scrolls from its bottom row, and row 25
// counts as the window's bottom row.
[[gnu::always_inline]] inline void new_row(Run& run) {
  ScreenState& s = run.screen;
  s.cursor_col = 1;
  if (s.cursor_row > s.window_bottom) s.cursor_row = s.window_bottom;
  if (s.cursor_row < s.window_bottom) {
    ++s.cursor_row;
  } else {
    run.display.scroll_up(s.window_top, s.window_bottom, s.attribute);
  }
}

// The cells left on the cursor's row: none at column 81.
size_t room_on_row(const ScreenState& s) {
  return s.cursor_col > s.width ? 0 : static_cast<size_t>(s.width + 1 - s.cursor_col);
}

// Stores a run of printable bytes (or glyphs) from the cursor on, starting new rows
// as they fill: one write per row.
void put_cells(Run& run, const uint8_t* bytes, size_t n) {
  ScreenState& s = run.screen;
  while (n > 0) {
    if (s.cursor_col > s.width) new_row(run);
    int k = static_cast<int>(std::min(n, room_on_row(s)));
    run.display.write_cells(s.cursor_row, s.cursor_col, bytes, k, s.attribute);
    s.cursor_col += k;
    bytes += k;
    n -= static_cast<size_t>(k);
  }
}

// Tab: at least one blank, up to the column after the next multiple of 8.
void put_tab(Run& run) {
  ScreenState& s = run.screen;
  static constexpr std::array<uint8_t, kTabStep> kBlanks = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  if (s.cursor_col > s.width) new_row(run);
  int blanks = kTabStep - (s.cursor_col - 1) % kTabStep;
  put_cells(run, kBlanks.data(), static_cast<size_t>(blanks));
}

// 1Ch: one column right; from the last column to the next row inside the window.
void cursor_right(ScreenState& s) {
  if (s.cursor_col < s.width) {
    ++s.cursor_col;
  } else if (s.cursor_row >= s.window_top && s.cursor_row < s.window_bottom) {
    ++s.cursor_row;
    s.cursor_col = 1;
  }
}

// 1Dh: one column left; from column 1 to the last column of the row above.
void cursor_left(ScreenState& s) {
  if (s.cursor_col > 1) {
    --s.cursor_col;
  } else if (s.cursor_row > s.window_top && s.cursor_row <= s.window_bottom) {
    --s.cursor_row;
    s.cursor_col = s.width;
  }
}

// 1Eh: one row up inside the window.
void cursor_up(ScreenState& s) {
  if (s.cursor_row > s.window_top && s.cursor_row <= s.window_bottom) --s.cursor_row;
}

// 1Fh: one row down inside the window.
void cursor_down(ScreenState& s) {
  if (s.cursor_row >= s.window_top && s.cursor_row < s.window_bottom) ++s.cursor_row;
}

// One byte by the first rule that fits; the display's cursor is not brought along.
void handle_byte(Run& run, uint8_t byte) {
  ScreenState& s = run.screen;
  switch (byte) {
    case kCarriageReturn:
    case kLineFeed:
      new_row(run);
      return;
    case kBell:
      console_beep();
      return;
    case kTab:
      put_tab(run);
      return;
    case kWindowHome:
      s.cursor_row = s.window_top;
      s.cursor_col = 1;
      return;
    case kFormFeed:
      screen_clear();
      return;
    case kCursorRight:
      cursor_right(s);
      return;
    case kCursorLeft:
      cursor_left(s);
      return;
    case kCursorUp:
      cursor_up(s);
      return;
    case kCursorDown:
      cursor_down(s);
      return;
    default:
      put_cells(run, &byte, 1);  // printable bytes and the other control bytes' glyphs
      return;
  }
}

// Writes bytes in order, as screen_put_char each: runs of printable bytes
// stored a row at a time, control bytes by their rules, each part echoed to the
// printer as it is handled. Out of line: the common text is one store.
[[gnu::noinline]] void put_text_in_parts(Run& run, const uint8_t* in, size_t n) {
  const auto* bytes = reinterpret_cast<const char*>(in);
  size_t i = 0;
  if (n > 0 && !run.frame.printer_echo) {
    // While nothing goes to the printer the leading run of printable bytes
    // goes first; the rest as the loop takes it.
    i = scan::printable_run_end(in, 0, n);
    put_cells(run, in, i);
  }
  while (i < n) {
    size_t end = i;
    if (in[i] < 0x20) {
      handle_byte(run, in[i]);
      end = i + 1;
    } else {
      end = scan::printable_run_end(in, i, n);
      put_cells(run, in + i, end - i);
    }
    echo_to_printer(run, bytes + i, end - i);
    i = end;
  }
  sync_cursor(run);
}

// Whether n bytes fit in one store on the cursor's row (n - 1 < room: at
// least one byte, and no more than the row holds) while nothing goes to the
// printer.
[[gnu::always_inline]] inline bool fits_one_store(const Run& run, size_t n) {
  return !run.frame.printer_echo && n - 1 < room_on_row(run.screen);
}

// Whether a text is the common case that goes in one store: plain ASCII that
// fits_one_store. kWide: the ASCII test's 32-byte form, for the writers
// compiled for AVX2.
template <bool kWide = false>
[[gnu::always_inline]] inline bool is_plain_text(const Run& run, const uint8_t* in, size_t n) {
  if (!fits_one_store(run, n)) return false;
#if BBS_AVX2_PATH
  if constexpr (kWide) return platform::scan::all_ascii_avx2(in, static_cast<int>(n));
#endif
  return platform::scan::all_ascii(in, static_cast<int>(n));
}

// A plain text in the one store put_cells would make, the display told it is
// ASCII; false, and nothing done, for any other. The cursor moves first, so
// that the store is the last step.
[[gnu::always_inline]] inline bool put_plain_text(Run& run, const uint8_t* in, size_t n) {
  if (!is_plain_text(run, in, n)) return false;
  ScreenState& s = run.screen;
  const int col = s.cursor_col;
  s.cursor_col += static_cast<int>(n);
  sync_cursor(run);
  run.display.write_text(s.cursor_row, col, in, static_cast<int>(n), s.attribute);
  return true;
}

// Row 25 with the function-key line: ten slots of 8 columns, each the key number,
// then the key's text (no program assigns one) padded with blanks.
void draw_function_key_line(Run& run) {
  const ScreenState& s = run.screen;
  std::array<uint8_t, platform::kScreenWidth> cells;
  cells.fill(' ');
  for (int key = 1; key <= kFunctionKeys; ++key) {
    int at = (key - 1) * kFunctionKeySlot;
    if (at >= s.width) break;
    if (key < 10) {
      cells[at] = static_cast<uint8_t>('0' + key);
    } else {
      cells[at] = static_cast<uint8_t>('0' + key / 10);
      cells[at + 1] = static_cast<uint8_t>('0' + key % 10);
    }
  }
  run.display.write_cells(s.height, 1, cells.data(), s.width, s.attribute);
}

}  // namespace

void screen_put_char(uint8_t byte) {
  Run& run = current_run();
  if (byte == kCarriageReturn) {
    new_row(run);  // every printed line's end: the first rule, without the table
  } else {
    handle_byte(run, byte);
  }
  sync_cursor(run);
  if (echoing(run)) echo_byte(run, byte);
}

void screen_put_text(const char* bytes, size_t n) {
  Run& run = current_run();
  const auto* in = reinterpret_cast<const uint8_t*>(bytes);
  if (put_plain_text(run, in, n)) return;
  put_text_in_parts(run, in, n);
}

bool screen_put_plain_text(const char* bytes, size_t n) {
  return put_plain_text(current_run(), reinterpret_cast<const uint8_t*>(bytes), n);
}

namespace {

// The line end after the text is new_row's: the window scrolls when the text
// is on its bottom row or on row 25, and the display takes both as one step.
template <bool kWide>
[[gnu::always_inline]] inline bool put_plain_line(const char* bytes, size_t n) {
  Run& run = current_run();
  ScreenState& s = run.screen;
  const auto* in = reinterpret_cast<const uint8_t*>(bytes);
  if (!is_plain_text<kWide>(run, in, n)) return false;
  const int row = s.cursor_row;
  const int col = s.cursor_col;
  s.cursor_col = 1;
  if (row < s.window_bottom) {
    s.cursor_row = row + 1;
    sync_cursor(run);
    run.display.write_text(row, col, in, static_cast<int>(n), s.attribute);
  } else {
    s.cursor_row = s.window_bottom;
    sync_cursor(run);
    run.display.write_text_then_scroll(row, col, in, static_cast<int>(n), s.attribute);
  }
  return true;
}

}  // namespace

bool screen_put_plain_line(const char* bytes, size_t n) {
  return put_plain_line<false>(bytes, n);
}

#if BBS_AVX2_PATH
BBS_AVX2 bool screen_put_plain_line_wide(const char* bytes, size_t n) {
  return put_plain_line<true>(bytes, n);
}
#endif

// Every text is tested where it is, then the row's line end is
// screen_put_plain_line's: the window scrolls from its bottom row or row 25.
bool screen_put_plain_texts_line(const std::string_view* texts, size_t count, uint32_t plain) {
  Run& run = current_run();
  ScreenState& s = run.screen;
  const std::span<const std::string_view> parts(texts, count);
  size_t n = 0;
  for (const std::string_view text : parts) n += text.size();
  if (!fits_one_store(run, n)) return false;
  for (size_t i = 0; i < count; ++i, plain >>= 1) {
    if ((plain & 1u) == 0 &&
        !platform::scan::all_ascii(reinterpret_cast<const uint8_t*>(texts[i].data()),
                                   static_cast<int>(texts[i].size()))) {
      return false;
    }
  }
  const int row = s.cursor_row;
  const int col = s.cursor_col;
  s.cursor_col = 1;
  s.cursor_row = std::min(row + 1, s.window_bottom);
  sync_cursor(run);
  run.display.write_texts(row, col, texts, static_cast<int>(count), s.attribute);
  if (row >= s.window_bottom) run.display.scroll_up(s.window_top, s.window_bottom, s.attribute);
  return true;
}

void screen_newline() {
  Run& run = current_run();
  new_row(run);
  sync_cursor(run);
}

void screen_clear() {
  Run& run = current_run();
  ScreenState& s = run.screen;
  run.display.clear(s.attribute);
  if (s.function_key_line) draw_function_key_line(run);
  s.cursor_row = 1;
  s.cursor_col = 1;
  sync_cursor(run);
}

void screen_locate(int row, int column) {
  Run& run = current_run();
  ScreenState& s = run.screen;
  int last_row = s.function_key_line ? s.window_bottom : s.height;
  if (row < 1 || row > last_row || column < 1 || column > s.width) {
    run_error(kIllegalFunctionCall);
  }
  s.cursor_row = row;
  s.cursor_col = column;
  sync_cursor(run);
}

int screen_column() {
  return current_run().screen.cursor_col;
}

void console_beep() {
  current_run().display.beep();
}

void show_function_key_line(bool on) {
  Run& run = current_run();
  ScreenState& s = run.screen;
  s.function_key_line = on;
  if (on) {
    draw_function_key_line(run);
  } else {
    run.display.clear_row(s.height, s.attribute);
  }
}

void screen_show_cursor(bool visible, platform::CursorShape shape) {
  Run& run = current_run();
  sync_cursor(run);
  run.display.set_cursor_visible(visible, shape);
}

void screen_sync_cursor() {
  sync_cursor(current_run());
}

}  // namespace rt
