// File: line_buffer.h
// The line editor's state and its edits, apart from the screen, and the prompt
// loop with its item conversion as a parameter (private to input.cpp and its tests).
#pragma once

#include <cstddef>

#include "runtime/input.h"
#include "runtime/text.h"

namespace rt {

constexpr size_t kLineMax = 255;      // the longest typed line
constexpr size_t kTypeAheadMax = 16;  // characters put into the text as one group

// One prompted input's line; each prompt (and each new start) begins with a fresh one.
struct LineBuffer {
  Text text;            // the typed line: 0 to 255 bytes, never 00h
  size_t cursor = 0;    // 0 to length: where the next typed character goes
  bool insert = false;  // insert mode; every input starts in overwrite mode
  Text group;           // characters typed ahead, read but not yet put into the text
  size_t length() const { return text.size(); }
};

// What the editor does after a key has acted on the buffer.
enum class EditResult {
  edited,             // text, cursor or mode may have changed: show them
  beep,               // a refused group or a key that only beeps: console_beep
  function_key_line,  // show or hide the function-key line
  enter,              // editing ends
  brk,                // the break form
};

// Puts the group into the text at the cursor (inserting or overwriting) and
// empties it; false, the text unchanged, when the line would pass 255 characters.
bool line_put_group(LineBuffer& line);
// Acts on one key; a character key is a group of one.
EditResult line_apply(LineBuffer& line, EditKey key);

// prompt_input with the conversion of the typed line given: a RunError raised by
// convert is shown with "Redo from start".
Text prompt_input_with(TextView prompt, TextItem (*convert)(TextView line));

}  // namespace rt
