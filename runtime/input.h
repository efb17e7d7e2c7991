// File: input.h
// Prompted input: the prompt with "? ", the line editor, and one text item
// taken from the typed line ("Redo from start" otherwise).
#pragma once

#include <cstddef>

#include "runtime/text.h"

namespace rt {

// Shows prompt and "? ", edits one line, returns its one text item.
// Example: typing ` s ` at prompt_input("Menu") gives "s".
Text prompt_input(TextView prompt);
// The line editor: returns the whole typed line.
Text line_edit();

// What one key stroke means to the line editor.
struct EditKey {
  enum Kind {
    character,  // ch goes into the text
    edit,       // an editing code: code is the key's code (below)
    beep,       // a key of the beep row
    none,       // a key that does nothing
    brk,        // Ctrl+C / Ctrl+Break
  } kind = none;
  unsigned char ch = 0;
  int code = 0;
};
// Waits for one key and translates it.
EditKey key_read();

// One text item from the start of line; rest is the offset of what follows it.
struct TextItem {
  Text item;
  size_t rest;  // == line size when the item ends the line
};
TextItem input_text_item(TextView line);

}  // namespace rt
