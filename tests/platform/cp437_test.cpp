// File: cp437_test.cpp
// The code page's glyphs in UTF-8 and the way back from Unicode.
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::cp437_code_point;
using platform::cp437_from_unicode;
using platform::cp437_utf8;

// Decodes one UTF-8 sequence of 1 to 3 bytes; 0xFFFFFFFF when it is not one.
uint32_t decode_utf8(std::string_view s) {
  auto cont = [&](size_t i) { return static_cast<uint8_t>(s[i]) & 0x3F; };
  uint8_t b0 = static_cast<uint8_t>(s[0]);
  if (s.size() == 1 && b0 < 0x80) return b0;
  if (s.size() == 2 && (b0 & 0xE0) == 0xC0) {
    uint32_t cp = (uint32_t(b0 & 0x1F) << 6) | cont(1);
    return cp >= 0x80 ? cp : 0xFFFFFFFF;
  }
  if (s.size() == 3 && (b0 & 0xF0) == 0xE0) {
    uint32_t cp = (uint32_t(b0 & 0x0F) << 12) | (cont(1) << 6) | cont(2);
    return cp >= 0x800 ? cp : 0xFFFFFFFF;
  }
  return 0xFFFFFFFF;
}

TEST(Cp437, glyphs_of_named_bytes) {
  struct Case {
    uint8_t byte;
    const char* utf8;
  };
  const Case cases[] = {
      {0x00, " "}, {0x01, "☺"}, {0x02, "☻"},      {0x07, "•"}, {0x0A, "◙"}, {0x0D, "♪"},
      {0x13, "‼"}, {0x14, "¶"}, {0x15, "§"},      {0x1A, "→"}, {0x1B, "←"}, {0x1C, "∟"},
      {0x1F, "▼"}, {0x20, " "}, {0x41, "A"},      {0x7E, "~"}, {0x7F, "⌂"}, {0x80, "Ç"},
      {0x9E, "₧"}, {0x9F, "ƒ"}, {0xA9, "⌐"},      {0xB0, "░"}, {0xB3, "│"}, {0xC4, "─"},
      {0xC9, "╔"}, {0xCD, "═"}, {0xDB, "█"},      {0xDF, "▀"}, {0xE0, "α"}, {0xE1, "ß"},
      {0xE6, "µ"}, {0xEC, "∞"}, {0xF0, "≡"},      {0xF9, "∙"}, {0xFA, "·"}, {0xFC, "ⁿ"},
      {0xFD, "²"}, {0xFE, "■"}, {0xFF, "\u00A0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.byte));
    EXPECT_EQ(cp437_utf8(c.byte), c.utf8);
  }
}

// Every byte has a well-formed glyph that agrees with its code point, and every
// byte but 00h (shown as a blank) comes back from its glyph.
TEST(Cp437, every_byte_round_trips) {
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    std::string_view glyph = cp437_utf8(uint8_t(byte));
    ASSERT_GE(glyph.size(), 1u);
    EXPECT_EQ(decode_utf8(glyph), cp437_code_point(uint8_t(byte)));
    int back = cp437_from_unicode(cp437_code_point(uint8_t(byte)));
    EXPECT_EQ(back, byte == 0 ? 0x20 : byte);
  }
}

// The glyphs of 01h-1Fh and 80h-FFh are all distinct and none is plain ASCII, so
// a transcript line can be read back byte for byte.
TEST(Cp437, glyphs_are_distinct) {
  for (int a = 1; a < 256; ++a) {
    for (int b = a + 1; b < 256; ++b) {
      ASSERT_NE(cp437_code_point(uint8_t(a)), cp437_code_point(uint8_t(b))) << a << " " << b;
    }
  }
}

TEST(Cp437, ascii_and_control_code_points_map_to_themselves) {
  for (uint32_t cp = 0; cp < 0x80; ++cp) EXPECT_EQ(cp437_from_unicode(cp), int(cp)) << cp;
}

TEST(Cp437, code_points_without_a_byte) {
  const uint32_t none[] = {0x80,   0x9F,   0xA4,    0xA8,    0xC0,     0x20AC,    0x2603,
                           0xFFFD, 0xFFFF, 0x10000, 0x1F600, 0x10FFFF, 0xFFFFFFFF};
  for (uint32_t cp : none) EXPECT_EQ(cp437_from_unicode(cp), -1) << std::hex << cp;
}

}  // namespace
