// File: cp437.h
// The PC's code page: every byte's glyph as UTF-8, and the way back from Unicode.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace platform {

// One glyph in UTF-8: 1 to 3 bytes (every glyph is a code point below 10000h).
struct Utf8Glyph {
  char bytes[3];
  uint8_t size;
};

// The glyphs of all 256 bytes, built once at compile time (cp437.cpp).
extern const std::array<Utf8Glyph, 256> kCp437Glyphs;

// The glyph of a code-page byte as UTF-8 (1 to 3 bytes): a table lookup. 00h
// shows as a blank, 01h-1Fh and 7Fh as the display's symbols.
// Example: cp437_utf8(0x01) is "☺", cp437_utf8(0xB0) is "░".
inline std::string_view cp437_utf8(uint8_t byte) {
  const Utf8Glyph& glyph = kCp437Glyphs[byte];
  return {glyph.bytes, glyph.size};
}

// The Unicode code point of a byte's glyph (U+0020 for 00h).
// Example: cp437_code_point(0xFE) is U+25A0.
uint32_t cp437_code_point(uint8_t byte);

// The code-page byte of a Unicode code point, or -1 when the code page has none.
// Both the symbol and the control meaning of 01h-1Fh map back: U+263A and U+0001
// give 01h; U+007F and U+2302 give 7Fh; every code point below 80h is its own byte.
int cp437_from_unicode(uint32_t code_point);

}  // namespace platform
