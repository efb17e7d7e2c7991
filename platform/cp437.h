// File: cp437.h
// The PC's code page: every byte's glyph as UTF-8, and the way back from Unicode.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// The glyph of a code-page byte as UTF-8 (1 to 3 bytes). 00h shows as a blank,
// 01h-1Fh and 7Fh as the display's symbols.
// Example: cp437_utf8(0x01) is "☺", cp437_utf8(0xB0) is "░".
std::string_view cp437_utf8(uint8_t byte);

// The code-page byte of a Unicode code point, or -1 when the code page has none.
// Both the symbol and the control meaning of 01h-1Fh map back: U+263A and U+0001 give 01h.
int cp437_from_unicode(uint32_t code_point);

}  // namespace platform
