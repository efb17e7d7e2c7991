// File: cp437.cpp
// Code page glyph table (placeholder until the full table lands).
#include "platform/cp437.h"

#include <string>

namespace platform {

std::string_view cp437_utf8(uint8_t byte) {
  static const std::string* table = [] {
    auto* t = new std::string[256];
    for (int i = 0; i < 256; ++i) t[i] = (i >= 0x20 && i < 0x7F) ? std::string(1, char(i)) : std::string(i == 0 ? " " : "?");
    return t;
  }();
  return table[byte];
}

int cp437_from_unicode(uint32_t code_point) { return code_point < 0x80 ? int(code_point) : -1; }

}  // namespace platform
