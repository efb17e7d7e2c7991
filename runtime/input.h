// File: input.h
// Prompted input: the prompt with "? ", the line editor, and one text item
// taken from the typed line ("Redo from start" otherwise).
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/text.h"

namespace rt {

// Shows prompt and "? ", edits one line, returns its one text item; a line with
// anything after its item gets "Redo from start" and the prompt again.
// Example: typing ` s ` at prompt_input("Menu") shows "Menu? " and gives "s".
Text prompt_input(TextView prompt);
// The line editor: echoes and edits the typed line from the cursor on, returns
// the whole line when Enter is pressed, the cursor back where Enter found it.
Text line_edit();

// What one key stroke means to the line editor: soft codes for the PC's keys.
enum class Key : uint8_t {
  none,               // a key that does nothing (an unknown key, the dropped FDh)
  character,          // EditKey::ch goes into the text
  enter,              // Enter, Ctrl+M
  backspace,          // Backspace, Ctrl+H
  del,                // Del
  erase_line,         // Esc, Ctrl+U
  erase_to_end,       // Ctrl+End, Ctrl+E
  left,               // Left arrow, Ctrl+]
  right,              // Right arrow, Ctrl+backslash
  home,               // Home, Ctrl+K
  end,                // End, Ctrl+N
  word_left,          // Ctrl+Left arrow, Ctrl+B
  word_right,         // Ctrl+Right arrow, Ctrl+F
  tab,                // Tab, Ctrl+I
  insert,             // Ins, Ctrl+R
  function_key_line,  // Ctrl+T
  line_feed,          // Ctrl+J: nothing, but insert mode goes off
  function_key,       // F1 to F12 (EditKey::ch is the number); no text, so nothing
  beep,               // a key that only beeps
  brk,                // Ctrl+C, Ctrl+Break, and the end of the key stream
};

struct EditKey {
  Key key = Key::none;
  uint8_t ch = 0;  // the character (Key::character) or the key number (Key::function_key)
  bool operator==(const EditKey&) const = default;
};

// Waits for one key and translates it. While it waits, the keyboard watch's
// requests are acted on (a break request ends the program in the break form).
// The end of the key stream reads as Key::brk.
EditKey key_read();

// One text item from the start of line; rest is the offset of what follows it.
// Examples: `  ab  ` gives "ab", rest 6; `"a b"x` gives "a b", rest 5; `a,b` gives "a", rest 1.
struct TextItem {
  Text item;
  size_t rest = 0;  // == line size when the item ends the line
};
// Raises "Out of string space" for an item longer than a Text can be.
TextItem input_text_item(TextView line);

}  // namespace rt
