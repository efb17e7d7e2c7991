// File: input.cpp
// Prompted input: the key translation, the line buffer's edits, the echo of the
// line on the screen, and the one text item of a typed line.
#include "runtime/input.h"

#include <algorithm>
#include <array>

#include "platform/keyboard.h"
#include "runtime/errors.h"
#include "runtime/frame.h"
#include "runtime/line_buffer.h"
#include "runtime/run.h"
#include "runtime/screen.h"

namespace rt {

namespace {

// ---------------------------------------------------------------------------
// Key translation

// The keys with a character code below 20h, by code: typed control characters
// (Key::character) and editing codes. Esc (1Bh) counts as Ctrl+U.
// clang-format off
constexpr std::array<Key, 0x20> kControlKeys = {
  Key::none,              Key::character,  Key::word_left,    Key::brk,         // 00 ^A ^B ^C
  Key::character,         Key::erase_to_end, Key::word_right, Key::beep,        // ^D ^E ^F ^G
  Key::backspace,         Key::tab,        Key::line_feed,    Key::home,        // ^H ^I ^J ^K
  Key::beep,              Key::enter,      Key::end,          Key::character,   // ^L ^M ^N ^O
  Key::character,         Key::character,  Key::insert,       Key::character,   // ^P ^Q ^R ^S
  Key::function_key_line, Key::erase_line, Key::character,    Key::character,   // ^T ^U ^V ^W
  Key::character,         Key::character,  Key::character,    Key::erase_line,  // ^X ^Y ^Z Esc
  Key::right,             Key::left,       Key::beep,         Key::beep,        // ^\ ^] ^^ ^_
};
// clang-format on

// The keys without a character code that have a meaning of their own, by scan code.
struct ScanKey {
  uint8_t scan;
  EditKey key;
};
constexpr std::array<ScanKey, 21> kScanKeys = {{
    {0x00, {Key::brk}},  // Ctrl+Break comes with no code at all
    {0x4B, {Key::left}},
    {0x4D, {Key::right}},
    {0x47, {Key::home}},
    {0x4F, {Key::end}},
    {0x52, {Key::insert}},
    {0x53, {Key::del}},
    {0x73, {Key::word_left}},     // Ctrl+Left
    {0x74, {Key::word_right}},    // Ctrl+Right
    {0x75, {Key::erase_to_end}},  // Ctrl+End
    {0x85, {Key::function_key, 11}},
    {0x86, {Key::function_key, 12}},
    {0x48, {Key::beep}},  // Up
    {0x50, {Key::beep}},  // Down
    {0x49, {Key::beep}},  // PgUp
    {0x51, {Key::beep}},  // PgDn
    {0x76, {Key::beep}},  // Ctrl+PgDn
    {0x77, {Key::beep}},  // Ctrl+Home
    {0x84, {Key::beep}},  // Ctrl+PgUp
    {0x0F, {Key::beep}},  // Shift+Tab
    {0x03, {Key::beep}},  // Ctrl+2
}};

// The scan codes of the letter keys, which beep with Alt.
bool is_letter_scan(uint8_t scan) {
  return (scan >= 0x10 && scan <= 0x19) || (scan >= 0x1E && scan <= 0x26) ||
         (scan >= 0x2C && scan <= 0x32);
}

// A key without a character code, by its scan code.
EditKey scan_key(uint8_t scan) {
  for (const ScanKey& entry : kScanKeys) {
    if (entry.scan == scan) return entry.key;
  }
  if (scan >= 0x3B && scan <= 0x44) return {Key::function_key, static_cast<uint8_t>(scan - 0x3A)};
  bool shifted_function_key = (scan >= 0x54 && scan <= 0x71) || (scan >= 0x87 && scan <= 0x8C);
  bool alt_digit_row = scan >= 0x78 && scan <= 0x83;  // Alt+1 to Alt+0, Alt+-, Alt+=
  if (shifted_function_key || alt_digit_row || is_letter_scan(scan)) return {Key::beep};
  return {Key::none};  // Alt+Esc, Ctrl+Up, the keypad's centre key, ...
}

// One PC key event as the line editor sees it.
EditKey translate_key(platform::KeyEvent event) {
  // E0h and F0h with a scan code mark the extended keyboard's separate keys.
  bool marked = (event.ch == 0xE0 || event.ch == 0xF0) && event.scan != 0;
  if (event.ch == 0 || marked) return scan_key(event.scan);
  if (event.ch < 0x20) {
    Key key = kControlKeys[event.ch];
    return {key, key == Key::character ? event.ch : uint8_t{0}};
  }
  if (event.ch == 0xFD) return {Key::none};
  return {Key::character, event.ch};
}

// ---------------------------------------------------------------------------
// Line buffer edits

// Letters and digits make words for the word moves.
bool is_word_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Whether a key switches insert mode off before it acts.
bool ends_insert_mode(Key key) {
  switch (key) {
    case Key::enter:
    case Key::erase_line:
    case Key::erase_to_end:
    case Key::left:
    case Key::right:
    case Key::home:
    case Key::end:
    case Key::word_left:
    case Key::word_right:
    case Key::line_feed:
    case Key::brk:
      return true;
    default:
      return false;
  }
}

// Backspace: the character left of the cursor, or at index 0 the one under it.
void line_backspace(LineBuffer& line) {
  if (line.text.empty()) return;
  if (line.cursor == 0) {
    line.text.erase(0, 1);
    return;
  }
  line.text.erase(--line.cursor, 1);
}

// Start of the word before the cursor: back over the others, then over the word.
void line_word_left(LineBuffer& line) {
  size_t& i = line.cursor;
  while (i > 0 && !is_word_char(line.text[i - 1])) --i;
  while (i > 0 && is_word_char(line.text[i - 1])) --i;
}

// Start of the next word: over the rest of this word, then over the others.
void line_word_right(LineBuffer& line) {
  size_t& i = line.cursor;
  while (i < line.length() && is_word_char(line.text[i])) ++i;
  while (i < line.length() && !is_word_char(line.text[i])) ++i;
}

// Types a group of its own and tells whether it went in.
EditResult type_group(LineBuffer& line, Text group) {
  line.group = std::move(group);
  return line_put_group(line) ? EditResult::edited : EditResult::beep;
}

// ---------------------------------------------------------------------------
// The echo

// Where the typed line stands on the screen: the cell of its first character,
// moved up whenever the echo scrolls the window. Every other position follows
// from it, 80 characters a row.
class LineEcho {
 public:
  // The echo begins at the cursor; a full row (column 81) begins on the next one.
  LineEcho() : screen_(current_run().screen) {
    if (screen_.cursor_col > screen_.width) screen_newline();
    row_ = screen_.cursor_row;
    col_ = screen_.cursor_col;
  }

  // Writes the text again from its first changed position, blanks what the old
  // text covered beyond the new one, and takes the cursor back to the cursor index.
  void show(const LineBuffer& line, TextView before) {
    size_t common = std::min(before.size(), line.length());
    size_t first = static_cast<size_t>(
        std::mismatch(before.begin(), before.begin() + common, line.text.begin()).first -
        before.begin());
    if (first < std::max(before.size(), line.length())) write_from(line, first, before.size());
    place_cursor(line, line.cursor);
  }

  // Writes the text from index `from` to its end, then blanks up to old_length.
  void write_from(const LineBuffer& line, size_t from, size_t old_length) {
    place_for_writing(from);
    for (size_t i = from; i < line.length(); ++i) put(static_cast<uint8_t>(line.text[i]));
    for (size_t i = line.length(); i < old_length; ++i) put(' ');
  }

  // The cursor on the cell of index i; the end of a text that fills its last row
  // is that row's column 81, so that no row below is needed.
  void place_cursor(const LineBuffer& line, size_t i) {
    if (i == line.length()) {
      place_for_writing(i);
    } else {
      size_t offset = static_cast<size_t>(col_ - 1) + i;
      set_cursor(row_ + static_cast<int>(offset / kWidth), static_cast<int>(offset % kWidth) + 1);
    }
  }

 private:
  static constexpr size_t kWidth = platform::kScreenWidth;

  // The cursor where character i is written next: after character i - 1.
  void place_for_writing(size_t i) {
    if (i == 0) {
      set_cursor(row_, col_);
      return;
    }
    size_t offset = static_cast<size_t>(col_ - 1) + i - 1;
    set_cursor(row_ + static_cast<int>(offset / kWidth), static_cast<int>(offset % kWidth) + 2);
  }

  void set_cursor(int row, int col) {
    screen_.cursor_row = std::clamp(row, 1, screen_.height);
    screen_.cursor_col = col;
    screen_sync_cursor();
  }

  // One character of the echo; a full bottom row scrolls the window and the line with it.
  void put(uint8_t byte) {
    if (screen_.cursor_col > screen_.width && screen_.cursor_row >= screen_.window_bottom) --row_;
    screen_put_char(byte);
  }

  ScreenState& screen_;
  int row_ = 1;  // the first character's cell
  int col_ = 1;
};

// While typing echoes, the screen sends nothing to the printer: the finished line
// goes there as a whole at Enter.
class PrinterQuiet {
 public:
  explicit PrinterQuiet(ScreenState& screen) : screen_(screen) { screen_.echo_suspended = true; }
  ~PrinterQuiet() { end(); }
  PrinterQuiet(const PrinterQuiet&) = delete;
  PrinterQuiet& operator=(const PrinterQuiet&) = delete;
  void end() { screen_.echo_suspended = false; }

 private:
  ScreenState& screen_;
};

// Waits for a key with the cursor shown in the shape of the mode.
EditKey wait_for_key(const LineBuffer& line) {
  screen_show_cursor(
      true, line.insert ? platform::CursorShape::half_block : platform::CursorShape::underline);
  EditKey key = key_read();
  screen_show_cursor(false);
  return key;
}

// Reads the characters typed ahead of the first into its group while keys are
// waiting and the group has room; true, with that key in `next`, when a key that is
// not a character ended the group.
bool collect_type_ahead(LineBuffer& line, EditKey& next) {
  platform::Keyboard& keyboard = current_run().keyboard;
  while (line.group.size() < kTypeAheadMax && keyboard.key_waiting()) {
    next = key_read();
    if (next.key != Key::character) return true;
    line.group.push_back(static_cast<char>(next.ch));
  }
  return false;
}

// Enter: the tail written again (the whole line while printer echo is on, so
// that it reaches the printer), then the cursor back where Enter found it.
void finish_line(LineEcho& echo, const LineBuffer& line, PrinterQuiet& quiet) {
  Run& run = current_run();
  int row = run.screen.cursor_row;
  int col = run.screen.cursor_col;
  size_t from = run.frame.printer_echo ? 0 : line.cursor;
  quiet.end();
  echo.write_from(line, from, line.length());
  run.screen.cursor_row = row;
  run.screen.cursor_col = col;
  screen_sync_cursor();
}

void write_text(TextView text) {
  screen_put_text(text.data(), text.size());
}

// A new row, as screen_newline; written as a carriage return so that, while printer
// echo is on, the printer's copy of the dialog gets its line ends too.
void end_line() {
  screen_put_char('\r');
}

// The message that sends the user back to the prompt.
void redo_from_start() {
  end_line();
  write_text("Redo from start");
  end_line();
}

}  // namespace

bool line_put_group(LineBuffer& line) {
  Text group = std::move(line.group);
  line.group.clear();
  size_t n = group.size();
  size_t length = line.insert ? line.length() + n : std::max(line.length(), line.cursor + n);
  if (length > kLineMax) return false;
  if (line.insert) {
    line.text.insert(line.cursor, group);
  } else {
    line.text.replace(line.cursor, std::min(n, line.length() - line.cursor), group);
  }
  line.cursor += n;
  return true;
}

EditResult line_apply(LineBuffer& line, EditKey key) {
  if (ends_insert_mode(key.key)) line.insert = false;
  switch (key.key) {
    case Key::character:
      return type_group(line, Text(1, static_cast<char>(key.ch)));
    case Key::enter:
      return EditResult::enter;
    case Key::backspace:
      line_backspace(line);
      break;
    case Key::del:
      if (line.cursor < line.length()) line.text.erase(line.cursor, 1);
      break;
    case Key::erase_line:
      line.text.clear();
      line.cursor = 0;
      break;
    case Key::erase_to_end:
      line.text.erase(line.cursor);
      break;
    case Key::left:
      if (line.cursor > 0) --line.cursor;
      break;
    case Key::right:
      if (line.cursor == line.length()) return type_group(line, " ");
      ++line.cursor;
      break;
    case Key::home:
      line.cursor = 0;
      break;
    case Key::end:
      line.cursor = line.length();
      break;
    case Key::word_left:
      line_word_left(line);
      break;
    case Key::word_right:
      line_word_right(line);
      break;
    case Key::tab:
      return type_group(line, Text(8 - line.cursor % 8, ' '));
    case Key::insert:
      line.insert = !line.insert;
      break;
    case Key::function_key_line:
      return EditResult::function_key_line;
    case Key::beep:
      return EditResult::beep;
    case Key::brk:
      return EditResult::brk;
    case Key::none:
    case Key::line_feed:
    case Key::function_key:
      break;
  }
  return EditResult::edited;
}

EditKey key_read() {
  Run& run = current_run();
  for (;;) {
    if (run.keyboard.requests_pending() || (run.frame.flags & kBreakPending)) {
      // On a terminal Ctrl+C arrives as the interrupt signal, not as a key; at a
      // prompt it is still the typed Ctrl+C, which first takes the cursor to the
      // end of the text.
      if ((run.keyboard.peek_requests() & platform::kBreakRequest) && !(run.frame.flags & kPaused))
        return {Key::brk};
      break_check();
    }
    // A typed character that the code page has none for was dropped: one beep.
    if (run.keyboard.take_dropped() > 0) console_beep();
    if (!run.keyboard.key_waiting()) run.display.present();
    platform::KeyEvent event;
    switch (run.keyboard.wait_key(event)) {
      case platform::KeyWait::key:
        return translate_key(event);
      case platform::KeyWait::request:
        break;  // acted on at the top
      case platform::KeyWait::end:
        return {Key::brk};
    }
  }
}

Text line_edit() {
  Run& run = current_run();
  LineEcho echo;
  PrinterQuiet quiet(run.screen);
  LineBuffer line;
  EditKey next;
  bool have_next = false;  // a key read while collecting a group, not yet acted on
  for (;;) {
    EditKey key = have_next ? next : wait_for_key(line);
    have_next = false;
    Text before = line.text;
    EditResult result;
    if (key.key == Key::character) {
      // Characters typed ahead go in together, before the key that ended them.
      line.group.assign(1, static_cast<char>(key.ch));
      have_next = collect_type_ahead(line, next);
      result = line_put_group(line) ? EditResult::edited : EditResult::beep;
    } else {
      result = line_apply(line, key);
    }
    switch (result) {
      case EditResult::edited:
        echo.show(line, before);
        break;
      case EditResult::beep:
        console_beep();
        break;
      case EditResult::function_key_line:
        show_function_key_line(!run.screen.function_key_line);
        break;
      case EditResult::enter:
        finish_line(echo, line, quiet);
        return line.text;
      case EditResult::brk:
        echo.place_cursor(line, line.length());
        quiet.end();
        break_now();
    }
  }
}

Text prompt_input_with(TextView prompt, TextItem (*convert)(TextView line)) {
  for (;;) {
    write_text(prompt);
    write_text("? ");
    Text line = line_edit();
    end_line();  // from the row on which Enter was pressed
    TextItem item;
    try {
      item = convert(line);
    } catch (const RunError& error) {
      end_line();
      write_text(error.message());
      redo_from_start();
      continue;
    }
    if (item.rest == line.size()) return item.item;
    redo_from_start();
  }
}

Text prompt_input(TextView prompt) {
  return prompt_input_with(prompt, input_text_item);
}

TextItem input_text_item(TextView line) {
  auto skippable = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
  size_t i = 0;
  while (i < line.size() && skippable(line[i])) ++i;
  TextView item;
  size_t rest;
  if (i < line.size() && line[i] == '"') {
    size_t close = line.find('"', i + 1);
    size_t end = close == TextView::npos ? line.size() : close;
    item = line.substr(i + 1, end - i - 1);
    rest = close == TextView::npos ? line.size() : close + 1;
    while (rest < line.size() && skippable(line[rest])) ++rest;
  } else {
    rest = std::min(line.find(',', i), line.size());
    item = line.substr(i, rest - i);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
  }
  if (item.size() > static_cast<size_t>(kMaxTextLength)) run_error(kOutOfStringSpace);
  return TextItem{Text(item), rest};
}

}  // namespace rt
