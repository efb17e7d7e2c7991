// File: keys_test.cpp
// The key decoder: the byte sequences that real terminals send, the stream rules
// (CR, LF, CR LF as one Enter; ESC as a key of its own), UTF-8 to the code page,
// broken input, and the keys the keyboard watch takes.
#include "platform/keys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using platform::KeyDecoder;
using platform::KeyEvent;

constexpr KeyDecoder::Options kTerminal{true, false};
constexpr KeyDecoder::Options kStream{false, true};

std::string show(const std::vector<KeyEvent>& keys) {
  std::string out;
  for (const KeyEvent& key : keys) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "{%02X,%02X}", key.ch, key.scan);
    out += buffer;
  }
  return out;
}

std::string escaped(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    char buffer[8];
    if (c < 0x20 || c >= 0x7F) {
      std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
      out += buffer;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Decodes bytes fed at once, then flushed as after the wait for more.
std::vector<KeyEvent> decode(const std::string& bytes, KeyDecoder::Options options) {
  KeyDecoder decoder(options);
  std::vector<KeyEvent> keys;
  decoder.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), keys);
  decoder.flush(keys);
  return keys;
}

// The same bytes fed one at a time, as a slow line delivers them.
std::vector<KeyEvent> decode_bytewise(const std::string& bytes, KeyDecoder::Options options) {
  KeyDecoder decoder(options);
  std::vector<KeyEvent> keys;
  for (unsigned char c : bytes) decoder.feed(&c, 1, keys);
  decoder.flush(keys);
  return keys;
}

struct Case {
  const char* bytes;
  std::vector<KeyEvent> keys;
};

void check_cases(const std::vector<Case>& cases, KeyDecoder::Options options) {
  for (const Case& c : cases) {
    std::string bytes(c.bytes);
    SCOPED_TRACE(escaped(bytes));
    EXPECT_EQ(show(decode(bytes, options)), show(c.keys));
    EXPECT_EQ(show(decode_bytewise(bytes, options)), show(c.keys));
  }
}

constexpr KeyEvent kEnter{0x0D, 0x1C};
constexpr KeyEvent kEsc{0x1B, 0x01};
constexpr KeyEvent kBackspace{0x08, 0x0E};
constexpr KeyEvent kLeft{0xE0, 0x4B};
constexpr KeyEvent kUp{0xE0, 0x48};

TEST(KeyDecoder, terminal_control_bytes_and_characters) {
  check_cases(
      {
          {"\r", {kEnter}},
          {"\x7f", {kBackspace}},
          {"\x08", {kBackspace}},
          {"\t", {{0x09, 0x0F}}},
          {"\n", {{0x0A, 0x24}}},    // Ctrl+J
          {"\x01", {{0x01, 0x1E}}},  // Ctrl+A
          {"\x05", {{0x05, 0x12}}},  // Ctrl+E
          {"\x1a", {{0x1A, 0x2C}}},  // Ctrl+Z reaches the editor (no suspend)
          {"\x1c", {{0x1C, 0x2B}}},  // Ctrl+\ (no quit)
          {"\x1d", {{0x1D, 0x1B}}},  // Ctrl+]
          {"\x1e", {{0x1E, 0x07}}},  // Ctrl+^
          {"\x1f", {{0x1F, 0x0C}}},  // Ctrl+_
          {"aA1! ~",
           {{'a', 0x1E}, {'A', 0x1E}, {'1', 0x02}, {'!', 0x02}, {' ', 0x39}, {'~', 0x29}}},
      },
      kTerminal);
  // Ctrl+2 (00h) is a key of its own.
  EXPECT_EQ(show(decode(std::string(1, '\0'), kTerminal)), show({{0x00, 0x03}}));
}

TEST(KeyDecoder, terminal_cursor_and_editing_keys_with_modifiers) {
  check_cases(
      {
          {"\x1b[A", {kUp}},
          {"\x1b[B", {{0xE0, 0x50}}},
          {"\x1b[C", {{0xE0, 0x4D}}},
          {"\x1b[D", {kLeft}},
          {"\x1bOA", {kUp}},  // application cursor mode
          {"\x1bOD", {kLeft}},
          {"\x1b[1;2D", {kLeft}},         // Shift+Left
          {"\x1b[1;5D", {{0xE0, 0x73}}},  // Ctrl+Left
          {"\x1b[1;5C", {{0xE0, 0x74}}},  // Ctrl+Right
          {"\x1b[1;5A", {{0xE0, 0x8D}}},  // Ctrl+Up
          {"\x1b[1;5B", {{0xE0, 0x91}}},  // Ctrl+Down
          {"\x1b[1;3D", {{0x00, 0x9B}}},  // Alt+Left
          {"\x1b[1;7D", {{0x00, 0x9B}}},  // Ctrl+Alt+Left: Alt wins
          {"\x1bOa", {{0xE0, 0x8D}}},     // rxvt Ctrl+Up
          {"\x1b[d", {kLeft}},            // rxvt Shift+Left
          {"\x1b[H", {{0xE0, 0x47}}},
          {"\x1bOH", {{0xE0, 0x47}}},
          {"\x1b[1~", {{0xE0, 0x47}}},  // Home: tmux, the Linux console
          {"\x1b[7~", {{0xE0, 0x47}}},  // Home: rxvt
          {"\x1b[F", {{0xE0, 0x4F}}},
          {"\x1b[4~", {{0xE0, 0x4F}}},
          {"\x1b[8~", {{0xE0, 0x4F}}},
          {"\x1b[1;5H", {{0xE0, 0x77}}},  // Ctrl+Home
          {"\x1b[1;5F", {{0xE0, 0x75}}},  // Ctrl+End
          {"\x1b[4;5~", {{0xE0, 0x75}}},
          {"\x1b[2~", {{0xE0, 0x52}}},
          {"\x1b[3~", {{0xE0, 0x53}}},
          {"\x1b[5~", {{0xE0, 0x49}}},
          {"\x1b[6~", {{0xE0, 0x51}}},
          {"\x1b[5;5~", {{0xE0, 0x84}}},  // Ctrl+PgUp
          {"\x1b[6;5~", {{0xE0, 0x76}}},  // Ctrl+PgDn
          {"\x1b[6^", {{0xE0, 0x76}}},    // rxvt Ctrl+PgDn
          {"\x1b[3$", {{0xE0, 0x53}}},    // rxvt Shift+Del
          {"\x1b[E", {{0x00, 0x4C}}},     // keypad centre
          {"\x1bOE", {{0x00, 0x4C}}},
          {"\x1b[G", {{0x00, 0x4C}}},  // the Linux console's keypad centre
          {"\x1b[Z", {{0x00, 0x0F}}},  // Shift+Tab
          {"\x1bOM", {{0x0D, 0xE0}}},  // keypad Enter
          {"\x1bOq", {{'1', 0x4F}}},   // keypad 1 in application mode
      },
      kTerminal);
}

TEST(KeyDecoder, terminal_function_keys) {
  check_cases(
      {
          {"\x1bOP", {{0, 0x3B}}},     {"\x1bOS", {{0, 0x3E}}},
          {"\x1b[11~", {{0, 0x3B}}},   {"\x1b[15~", {{0, 0x3F}}},
          {"\x1b[17~", {{0, 0x40}}},   {"\x1b[21~", {{0, 0x44}}},
          {"\x1b[23~", {{0, 0x85}}},   {"\x1b[24~", {{0, 0x86}}},
          {"\x1b[[A", {{0, 0x3B}}},                                 // the Linux console's F1 to F5
          {"\x1b[[E", {{0, 0x3F}}},    {"\x1b[1;2P", {{0, 0x54}}},  // Shift+F1
          {"\x1bO2P", {{0, 0x54}}},                                 // Shift+F1, older xterm
          {"\x1b[15;5~", {{0, 0x62}}},                              // Ctrl+F5
          {"\x1b[21;3~", {{0, 0x71}}},                              // Alt+F10
          {"\x1b[23;2~", {{0, 0x87}}},                              // Shift+F11
          {"\x1b[24;5~", {{0, 0x8A}}},                              // Ctrl+F12
          {"\x1b[24;3~", {{0, 0x8C}}},                              // Alt+F12
          {"\x1b[25~", {{0, 0x56}}},  // Shift+F3 as the Linux console sends it
          {"\x1b[34~", {{0, 0x5D}}},  // Shift+F10
      },
      kTerminal);
}

TEST(KeyDecoder, terminal_alt_as_esc_prefix) {
  check_cases(
      {
          {"\x1bx", {{0, 0x2D}}},
          {"\x1bp", {{0, 0x19}}},
          {"\x1bP", {{0, 0x19}}},  // Alt+Shift+P is Alt+P
          {"\x1b"
           "1",
           {{0, 0x78}}},
          {"\x1b"
           "0",
           {{0, 0x81}}},
          {"\x1b-", {{0, 0x82}}},
          {"\x1b=", {{0, 0x83}}},
          {"\x1b\x7f", {{0, 0x0E}}},         // Alt+Backspace
          {"\x1b\r", {{0, 0x1C}}},           // Alt+Enter
          {"\x1b\x1b[A", {{0, 0x98}}},       // Alt+Up, ESC-prefix style
          {"\x1b[97;5u", {{0x01, 0x1E}}},    // Ctrl+A reported by code
          {"\x1b[13;5u", {{0x0A, 0x1C}}},    // Ctrl+Enter
          {"\x1b[27;5;9~", {{0x00, 0x94}}},  // Ctrl+Tab, xterm's other keys
          {"\x1b[27;3;101~", {{0, 0x12}}},   // Alt+E
      },
      kTerminal);
}

TEST(KeyDecoder, lone_esc_waits_then_is_the_esc_key) {
  KeyDecoder decoder(kTerminal);
  std::vector<KeyEvent> keys;
  const uint8_t esc = 0x1B;
  decoder.feed(&esc, 1, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(decoder.pending());
  decoder.flush(keys);
  EXPECT_EQ(show(keys), show({kEsc}));
  EXPECT_FALSE(decoder.pending());

  // What a lone prefix stands for when nothing more comes.
  check_cases({{"\x1b\x1b", {{0, 0x01}}},  // Alt+Esc
               {"\x1b[", {{0, 0x1A}}},     // Alt+[
               {"\x1bO", {{0, 0x18}}}},    // Alt+Shift+O
              kTerminal);
}

TEST(KeyDecoder, several_keys_in_one_read) {
  check_cases(
      {{"ab\x1b[Dc\x1b[3~\r", {{'a', 0x1E}, {'b', 0x30}, kLeft, {'c', 0x2E}, {0xE0, 0x53}, kEnter}},
       {"\x1b[A\x1b[A", {kUp, kUp}}},
      kTerminal);
}

TEST(KeyDecoder, unknown_and_broken_sequences_are_consumed_whole) {
  std::string long_sequence = "\x1b[" + std::string(200, '1') + "~z";
  check_cases(
      {
          {"\x1b[99;99;99Xq", {{'q', 0x10}}},
          {"\x1b[?1;2cq", {{'q', 0x10}}},  // a terminal's answer to an enquiry
          {"\x1b[200~q", {{'q', 0x10}}},   // the start of a paste
          {"\x1b[99~q", {{'q', 0x10}}},
          {"\x1bO9zq", {{'q', 0x10}}},
          {"\x1b[1;5\r", {kEnter}},  // a sequence cut by a control byte
          {"\x1b[1;5", {}},          // an unfinished sequence at the end
          {"\x1b[[\x7f", {kBackspace}},
          {long_sequence.c_str(), {{'z', 0x2C}}},
      },
      kTerminal);
}

TEST(KeyDecoder, stream_line_ends_are_one_enter_each) {
  check_cases(
      {
          {"a\rb", {{'a', 0x1E}, kEnter, {'b', 0x30}}},
          {"a\nb", {{'a', 0x1E}, kEnter, {'b', 0x30}}},
          {"a\r\nb", {{'a', 0x1E}, kEnter, {'b', 0x30}}},
          {"\r\r", {kEnter, kEnter}},
          {"\n\r", {kEnter, kEnter}},
          {"\n\n", {kEnter, kEnter}},
          {"\r\n\r\n", {kEnter, kEnter}},
          {"\r\r\n", {kEnter, kEnter}},
      },
      kStream);

  // CR at the end of one read and LF at the start of the next are still one Enter.
  KeyDecoder decoder(kStream);
  std::vector<KeyEvent> keys;
  decoder.feed(reinterpret_cast<const uint8_t*>("x\r"), 2, keys);
  decoder.flush(keys);
  decoder.feed(reinterpret_cast<const uint8_t*>("\ny"), 2, keys);
  EXPECT_EQ(show(keys), show({{'x', 0x2D}, kEnter, {'y', 0x15}}));
}

TEST(KeyDecoder, stream_bytes_are_keys_and_esc_is_a_key_of_its_own) {
  check_cases(
      {
          {"\x1bx", {kEsc, {'x', 0x2D}}},
          {"\x1b", {kEsc}},
          {"\x1b\x1b", {kEsc, kEsc}},
          {"\x1b[", {kEsc, {'[', 0x1A}}},
          {"\x1b[A", {kUp}},
          {"\x1bOP", {{0, 0x3B}}},
          {"\x1b[1;5D", {{0xE0, 0x73}}},
          {"\x7f", {{0x7F, 0x0E}}},  // DEL is the character 7Fh here
          {"\x08", {kBackspace}},
          {"\t", {{0x09, 0x0F}}},
          {"\x03", {{0x03, 0x2E}}},
          {"\xff", {{0xFF, 0x00}}},  // not UTF-8: the byte is the character
          {"\x82", {{0x82, 0x00}}},
      },
      kStream);
}

TEST(KeyDecoder, utf8_becomes_the_code_page_character) {
  for (KeyDecoder::Options options : {kTerminal, kStream}) {
    check_cases(
        {
            {"\xc3\xa9", {{0x82, 0}}},      // é
            {"\xe2\x94\x9c", {{0xC3, 0}}},  // ├
            {"\xe2\x98\xba", {{0x01, 0}}},  // ☺
            {"\xc2\xa0", {{0xFF, 0}}},      // no-break space
            {"caf\xc3\xa9", {{'c', 0x2E}, {'a', 0x1E}, {'f', 0x21}, {0x82, 0}}},
            {"\xc3x", {{0xC3, 0}, {'x', 0x2D}}},                  // a lead byte without its rest
            {"\xc0\xaf", {{0xC0, 0}, {0xAF, 0}}},                 // an overlong form is no UTF-8
            {"\xed\xa0\x80", {{0xED, 0}, {0xA0, 0}, {0x80, 0}}},  // a surrogate
        },
        options);
  }
}

TEST(KeyDecoder, utf8_without_a_code_page_character_is_dropped_and_counted) {
  KeyDecoder decoder(kTerminal);
  std::vector<KeyEvent> keys;
  std::string bytes =
      "a\xe2\x82\xac"
      "b\xf0\x9f\x98\x80";  // a € b 😀
  decoder.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), keys);
  EXPECT_EQ(show(keys), show({{'a', 0x1E}, {'b', 0x30}}));
  EXPECT_EQ(decoder.dropped(), 2);
}

TEST(KeyDecoder, utf8_split_across_reads) {
  KeyDecoder decoder(kStream);
  std::vector<KeyEvent> keys;
  decoder.feed(reinterpret_cast<const uint8_t*>("\xe2\x94"), 2, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(decoder.pending());
  decoder.feed(reinterpret_cast<const uint8_t*>("\x9c"), 1, keys);
  EXPECT_EQ(show(keys), show({{0xC3, 0}}));
}

TEST(KeyDecoder, reset_forgets_a_held_sequence) {
  KeyDecoder decoder(kTerminal);
  std::vector<KeyEvent> keys;
  decoder.feed(reinterpret_cast<const uint8_t*>("\x1b[1;"), 4, keys);
  decoder.reset();
  EXPECT_FALSE(decoder.pending());
  decoder.feed(reinterpret_cast<const uint8_t*>("5D"), 2, keys);
  EXPECT_EQ(show(keys), show({{'5', 0x06}, {'D', 0x20}}));
}

TEST(KeyDecoder, esc_with_any_two_bytes_holds_nothing_and_never_makes_the_break_key) {
  for (KeyDecoder::Options options : {kTerminal, kStream}) {
    for (int a = 0; a < 256; ++a) {
      for (int b = 0; b < 256; ++b) {
        KeyDecoder decoder(options);
        std::vector<KeyEvent> keys;
        const uint8_t bytes[3] = {0x1B, static_cast<uint8_t>(a), static_cast<uint8_t>(b)};
        decoder.feed(bytes, 3, keys);
        decoder.flush(keys);
        ASSERT_LE(keys.size(), 3u) << a << " " << b;
        ASSERT_FALSE(decoder.pending());
        for (const KeyEvent& key : keys) ASSERT_FALSE(key == KeyEvent{}) << a << " " << b;
      }
    }
  }
}

TEST(WatchKeys, alt_p_pauses_and_alt_e_toggles_printer_echo) {
  struct WatchCase {
    const char* bytes;
    unsigned request;
  };
  const WatchCase cases[] = {
      {"\x1bp", platform::kPauseRequest},
      {"\x1bP", platform::kPauseRequest},
      {"\x1b"
       "e",
       platform::kEchoRequest},
      {"\x1b[27;3;112~", platform::kPauseRequest},
      {"p", 0},
      {"\x10", 0},  // Ctrl+P is a character for the editor
      {"\x1bq", 0},
      {"\x1b[1;3P", 0},  // Alt+F1
  };
  for (const WatchCase& c : cases) {
    SCOPED_TRACE(escaped(c.bytes));
    std::vector<KeyEvent> keys = decode(c.bytes, kTerminal);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(platform::watch_request_of(keys[0]), c.request);
  }
}

}  // namespace
