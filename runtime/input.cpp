// File: input.cpp (placeholder)
#include "runtime/input.h"

#include "runtime/frame.h"

namespace rt {

Text prompt_input(TextView) { break_now(); }
Text line_edit() { break_now(); }
EditKey key_read() { break_now(); }
TextItem input_text_item(TextView line) { return TextItem{Text(line), line.size()}; }

}  // namespace rt
