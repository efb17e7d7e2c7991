// File: input_test.cpp
// Prompted input on fakes: the key translation, the line buffer's edits, the echo
// on the screen, the text item, "Redo from start" and the ways input ends in a break.
#include "runtime/input.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "runtime/frame.h"
#include "runtime/line_buffer.h"
#include "runtime/screen.h"
#include "tests/support/run_fixture.h"
#include "tests/support/texts.h"

namespace {

using platform::KeyEvent;
using rt::EditKey;
using rt::EditResult;
using rt::Key;
using testing_support::error_of;
using testing_support::RunFixture;
using testing_support::without_trailing_blanks;

// PC keys as the keyboard reports them (E0h marks the separate cursor keys).
constexpr KeyEvent kEnter{0x0D, 0x1C};
constexpr KeyEvent kBackspace{0x08, 0x0E};
constexpr KeyEvent kTab{0x09, 0x0F};
constexpr KeyEvent kEsc{0x1B, 0x01};
constexpr KeyEvent kCtrlC{0x03, 0x2E};
constexpr KeyEvent kCtrlT{0x14, 0x14};
constexpr KeyEvent kCtrlA{0x01, 0x1E};
// From here the second byte alone tells one key from another, since the first is only a mark. The
// keys above carry their character or control code in the first byte.
constexpr KeyEvent kLeft{0xE0, 0x4B};
constexpr KeyEvent kRight{0xE0, 0x4D};
constexpr KeyEvent kUp{0xE0, 0x48};
constexpr KeyEvent kHome{0xE0, 0x47};
constexpr KeyEvent kEnd{0xE0, 0x4F};
constexpr KeyEvent kIns{0xE0, 0x52};
constexpr KeyEvent kDel{0xE0, 0x53};
constexpr KeyEvent kCtrlLeft{0xE0, 0x73};
constexpr KeyEvent kCtrlRight{0xE0, 0x74};
constexpr KeyEvent kCtrlEnd{0xE0, 0x75};
// F1 comes with a first byte of 0, not E0h. The translation must take both forms as a key without
// a character.
constexpr KeyEvent kF1{0x00, 0x3B};

// The numbers stand 8 columns apart, "1" in column 1, "2" in column 9 and "10" in column 73. The
// literal stops after "10" because the row it is compared with has its trailing blanks cut.
constexpr char kFunctionKeyLine[] =
    "1       2       3       4       5       6       7       8       9       10";

const rt::ModuleRecord kSift{"SIFTER  ", true, true};

// The byte defaults to 0, so a comparison with a key made here also checks that no stray byte came
// along. For a function key it holds the number of the key, 1 to 12.
EditKey key(Key k, uint8_t ch = 0) {
  return EditKey{k, ch};
}
// The cast keeps the byte's value where char is signed, and a braced initializer would not take a
// plain char variable for an unsigned byte.
EditKey typed(char c) {
  return EditKey{Key::character, static_cast<uint8_t>(c)};
}

// ---------------------------------------------------------------------------
// The text item of a line

TEST(InputTextItem, takes_one_item_and_tells_what_follows) {
  struct Case {
    std::string line;
    std::string item;
    // Index in the line at which the item's reading stopped, after the blanks that follow the
    // item. It equals the line's length when nothing else is there; otherwise it points at the
    // comma or the character in the way, as 5 does in "  a  ,b".
    size_t rest;
  };
  // An unquoted item loses blanks, tabs and line feeds in front but only blanks behind. A quoted
  // one keeps everything up to the closing quote, or up to the end of the line if there is none,
  // and blanks and tabs after the quote are passed over.
  const Case cases[] = {
      {"", "", 0},
      {"    ", "", 4},
      {"  word  ", "word", 8},
      {"\t\n word", "word", 7},
      {" a b ", "a b", 5},
      {"ab \t", "ab \t", 4},  // a trailing tab stays, only blanks go
      {"a,b", "a", 1},
      {"  a  ,b", "a", 5},
      {",", "", 0},
      {"\"  word  \"", "  word  ", 10},
      {"\"a,b\"", "a,b", 5},
      {"\"\"", "", 2},
      {"\"open quote ", "open quote ", 12},
      {"  \"ab\"  \t", "ab", 9},
      {"\"ab\"x", "ab", 4},
      {"\"ab\" ,x", "ab", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    rt::TextItem got = rt::input_text_item(c.line);
    EXPECT_EQ(got.item, c.item);
    EXPECT_EQ(got.rest, c.rest);
  }
}

TEST(InputTextItem, item_longer_than_a_text_is_out_of_string_space) {
  std::string line(rt::kMaxTextLength + 1, 'a');
  EXPECT_EQ(error_of([&] { rt::input_text_item(line); }), rt::kOutOfStringSpace);
  // The limit holds for the item and not for the line. The line keeps its length of one over the
  // limit, but the comma in the last place cuts the item to exactly the longest text allowed.
  line.back() = ',';
  EXPECT_EQ(rt::input_text_item(line).item.size(), size_t{rt::kMaxTextLength});
}

// ---------------------------------------------------------------------------
// Key translation

class KeyReadTest : public RunFixture {};

TEST_F(KeyReadTest, translates_every_kind_of_pc_key) {
  struct Case {
    KeyEvent event;
    EditKey want;
    const char* what;
  };
  // Each event is a character byte and a scan code. E0h and F0h are ordinary characters when the
  // scan code is 0 and marks otherwise: F0h with 00h is typed, F0h with 4Dh is Right. Function key
  // numbers come from two ranges, 3Bh to 44h for F1 to F10 and 85h, 86h for F11 and F12. A pair of
  // zeros is a break, so it must not fall in with the keys that have no meaning.
  const Case cases[] = {
      // Characters.
      {{'a', 0x1E}, typed('a'), "letter"},
      {{' ', 0x39}, typed(' '), "blank"},
      {{0x7F, 0x0E}, key(Key::character, 0x7F), "7Fh"},
      {{0x80, 0x00}, key(Key::character, 0x80), "80h"},
      {{0xFF, 0x00}, key(Key::character, 0xFF), "FFh"},
      {{0xE0, 0x00}, key(Key::character, 0xE0), "E0h without a scan code"},
      {{0xF0, 0x00}, key(Key::character, 0xF0), "F0h without a scan code"},
      {{0xFD, 0x00}, key(Key::none), "FDh is dropped"},
      // Control characters: typed, or editing codes.
      {{0x01, 0x1E}, key(Key::character, 0x01), "Ctrl+A"},
      {{0x02, 0x30}, key(Key::word_left), "Ctrl+B"},
      {{0x03, 0x2E}, key(Key::brk), "Ctrl+C"},
      {{0x04, 0x20}, key(Key::character, 0x04), "Ctrl+D"},
      {{0x05, 0x12}, key(Key::erase_to_end), "Ctrl+E"},
      {{0x06, 0x21}, key(Key::word_right), "Ctrl+F"},
      {{0x07, 0x22}, key(Key::beep), "Ctrl+G"},
      {{0x08, 0x0E}, key(Key::backspace), "Backspace"},
      {{0x09, 0x0F}, key(Key::tab), "Tab"},
      {{0x0A, 0x24}, key(Key::line_feed), "Ctrl+J"},
      {{0x0B, 0x25}, key(Key::home), "Ctrl+K"},
      {{0x0C, 0x26}, key(Key::beep), "Ctrl+L"},
      {{0x0D, 0x1C}, key(Key::enter), "Enter"},
      {{0x0D, 0xE0}, key(Key::enter), "keypad Enter"},
      {{0x0E, 0x31}, key(Key::end), "Ctrl+N"},
      {{0x0F, 0x18}, key(Key::character, 0x0F), "Ctrl+O"},
      {{0x10, 0x19}, key(Key::character, 0x10), "Ctrl+P"},
      {{0x11, 0x10}, key(Key::character, 0x11), "Ctrl+Q"},
      {{0x12, 0x13}, key(Key::insert), "Ctrl+R"},
      {{0x13, 0x1F}, key(Key::character, 0x13), "Ctrl+S"},
      {{0x14, 0x14}, key(Key::function_key_line), "Ctrl+T"},
      {{0x15, 0x16}, key(Key::erase_line), "Ctrl+U"},
      {{0x16, 0x2F}, key(Key::character, 0x16), "Ctrl+V"},
      {{0x17, 0x11}, key(Key::character, 0x17), "Ctrl+W"},
      {{0x18, 0x2D}, key(Key::character, 0x18), "Ctrl+X"},
      {{0x19, 0x15}, key(Key::character, 0x19), "Ctrl+Y"},
      {{0x1A, 0x2C}, key(Key::character, 0x1A), "Ctrl+Z"},
      {{0x1B, 0x01}, key(Key::erase_line), "Esc"},
      {{0x1C, 0x2B}, key(Key::right), "Ctrl+\\"},
      {{0x1D, 0x1B}, key(Key::left), "Ctrl+]"},
      {{0x1E, 0x07}, key(Key::beep), "Ctrl+^"},
      {{0x1F, 0x0C}, key(Key::beep), "Ctrl+_"},
      // Keys without a character, by scan code; E0h and F0h mark the separate keys.
      {{0x00, 0x4B}, key(Key::left), "keypad Left"},
      {{0xE0, 0x4B}, key(Key::left), "Left"},
      {{0xF0, 0x4D}, key(Key::right), "F0h-marked Right"},
      {{0xE0, 0x47}, key(Key::home), "Home"},
      {{0xE0, 0x4F}, key(Key::end), "End"},
      {{0xE0, 0x52}, key(Key::insert), "Ins"},
      {{0xE0, 0x53}, key(Key::del), "Del"},
      {{0xE0, 0x73}, key(Key::word_left), "Ctrl+Left"},
      {{0xE0, 0x74}, key(Key::word_right), "Ctrl+Right"},
      {{0xE0, 0x75}, key(Key::erase_to_end), "Ctrl+End"},
      {{0x00, 0x3B}, key(Key::function_key, 1), "F1"},
      {{0x00, 0x44}, key(Key::function_key, 10), "F10"},
      {{0x00, 0x85}, key(Key::function_key, 11), "F11"},
      {{0x00, 0x86}, key(Key::function_key, 12), "F12"},
      {{0xE0, 0x48}, key(Key::beep), "Up"},
      {{0xE0, 0x50}, key(Key::beep), "Down"},
      {{0xE0, 0x49}, key(Key::beep), "PgUp"},
      {{0xE0, 0x51}, key(Key::beep), "PgDn"},
      {{0xE0, 0x76}, key(Key::beep), "Ctrl+PgDn"},
      {{0xE0, 0x77}, key(Key::beep), "Ctrl+Home"},
      {{0xE0, 0x84}, key(Key::beep), "Ctrl+PgUp"},
      {{0x00, 0x0F}, key(Key::beep), "Shift+Tab"},
      {{0x00, 0x03}, key(Key::beep), "Ctrl+2"},
      {{0x00, 0x54}, key(Key::beep), "Shift+F1"},
      {{0x00, 0x5D}, key(Key::beep), "Shift+F10"},
      {{0x00, 0x5E}, key(Key::beep), "Ctrl+F1"},
      {{0x00, 0x67}, key(Key::beep), "Ctrl+F10"},
      {{0x00, 0x68}, key(Key::beep), "Alt+F1"},
      {{0x00, 0x71}, key(Key::beep), "Alt+F10"},
      {{0x00, 0x87}, key(Key::beep), "Shift+F11"},
      {{0x00, 0x8C}, key(Key::beep), "Alt+F12"},
      {{0x00, 0x10}, key(Key::beep), "Alt+Q"},
      {{0x00, 0x19}, key(Key::beep), "Alt+P"},
      {{0x00, 0x1E}, key(Key::beep), "Alt+A"},
      {{0x00, 0x26}, key(Key::beep), "Alt+L"},
      {{0x00, 0x2C}, key(Key::beep), "Alt+Z"},
      {{0x00, 0x32}, key(Key::beep), "Alt+M"},
      {{0x00, 0x78}, key(Key::beep), "Alt+1"},
      {{0x00, 0x83}, key(Key::beep), "Alt+="},
      {{0x00, 0x01}, key(Key::none), "Alt+Esc"},
      {{0x00, 0x1A}, key(Key::none), "Alt+["},
      {{0x00, 0x27}, key(Key::none), "Alt+;"},
      {{0x00, 0x4C}, key(Key::none), "keypad centre"},
      {{0xE0, 0x8D}, key(Key::none), "Ctrl+Up"},
      {{0x00, 0x00}, key(Key::brk), "Ctrl+Break, no code at all"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share one keyboard, so each read must take exactly its own event, even for a key
    // that gives none. An event left behind would shift the result of every later row.
    keyboard.push(c.event);
    EditKey got = rt::key_read();
    EXPECT_EQ(got.key, c.want.key);
    EXPECT_EQ(got.ch, c.want.ch);
  }
}

TEST_F(KeyReadTest, end_of_the_keys_reads_as_break) {
  // Nothing has been pushed, so the script is at its end on the first read. Because that gives a
  // break, a prompt whose keys lack an Enter ends instead of waiting forever.
  EXPECT_EQ(rt::key_read(), key(Key::brk));
}

TEST_F(KeyReadTest, requests_while_waiting_are_acted_on_first) {
  // The count is the number of keys taken before the request arrives; with 0 it comes ahead of the
  // "a". The request is no key, so the read acts on it and goes on waiting, and the echo flag is
  // its only trace.
  keyboard.request_after(platform::kEchoRequest, 0);
  keyboard.type("a");
  EXPECT_EQ(rt::key_read(), typed('a'));
  EXPECT_TRUE(run.frame.printer_echo);

  // A pause takes the next key for itself; the one after it is read.
  keyboard.request_after(platform::kPauseRequest, 0);
  keyboard.type("pq");
  // The "p" ended the pause and is used up. Had the pause left it in the queue, this read would
  // give "p".
  EXPECT_EQ(rt::key_read(), typed('q'));
  EXPECT_FALSE(run.frame.flags & rt::kPaused);
}

// ---------------------------------------------------------------------------
// The line buffer's edits, without a screen

TEST(LineBuffer, every_editing_key_on_the_text_cursor_and_mode) {
  struct Case {
    const char* what;
    std::string text;
    // An index from 0 to the length of the text. At the length it stands behind the last
    // character, where typing adds instead of overwriting.
    size_t cursor;
    bool insert;
    EditKey key;
    std::string want_text;
    size_t want_cursor;
    bool want_insert;
    // What the caller has to do after the edit. Rows that leave it out still check it, against a
    // plain edit.
    EditResult want = EditResult::edited;
  };
  const std::string s255(255, 'x');
  // Typing, Backspace, Del and Tab keep insert mode, while the cursor keys, the erasing keys,
  // Ctrl+J, Enter and a break end it. Tab puts in blanks up to the next multiple of 8: from 3 that
  // is 5 blanks, from 8 it is 8. At 250 the next multiple is 256, over the limit of 255, so
  // nothing goes in. Words are runs of letters and digits, which is why word right in "foo, bar"
  // goes from 0 to 5.
  const Case cases[] = {
      {"overwrite", "abc", 1, false, typed('X'), "aXc", 2, false},
      {"overwrite at the end adds", "ab", 2, false, typed('X'), "abX", 3, false},
      {"insert", "abc", 1, true, typed('X'), "aXbc", 2, true},
      {"256th character refused", s255, 255, false, typed('y'), s255, 255, false, EditResult::beep},
      {"overwrite within a full line", s255, 3, false, typed('y'), "xxxy" + s255.substr(4), 4,
       false},
      {"insert into a full line refused", s255, 3, true, typed('y'), s255, 3, true,
       EditResult::beep},
      {"enter", "abc", 1, true, key(Key::enter), "abc", 1, false, EditResult::enter},
      {"backspace", "abc", 2, true, key(Key::backspace), "ac", 1, true},
      {"backspace at 0 deletes under the cursor", "abc", 0, false, key(Key::backspace), "bc", 0,
       false},
      {"backspace on an empty text", "", 0, false, key(Key::backspace), "", 0, false},
      {"del", "abc", 1, true, key(Key::del), "ac", 1, true},
      {"del at the end", "abc", 3, false, key(Key::del), "abc", 3, false},
      {"esc", "abc", 2, true, key(Key::erase_line), "", 0, false},
      {"ctrl+end", "abcdef", 2, true, key(Key::erase_to_end), "ab", 2, false},
      {"left", "abc", 2, true, key(Key::left), "abc", 1, false},
      {"left at 0", "abc", 0, false, key(Key::left), "abc", 0, false},
      {"right", "abc", 1, true, key(Key::right), "abc", 2, false},
      {"right at the end types a blank", "ab", 2, true, key(Key::right), "ab ", 3, false},
      {"right at the end of a full line", s255, 255, false, key(Key::right), s255, 255, false,
       EditResult::beep},
      {"home", "abc", 2, true, key(Key::home), "abc", 0, false},
      {"end", "abc", 1, true, key(Key::end), "abc", 3, false},
      {"word left from the end", "foo, bar!", 9, true, key(Key::word_left), "foo, bar!", 5, false},
      {"word left from a word start", "foo, bar", 5, false, key(Key::word_left), "foo, bar", 0,
       false},
      {"word left inside a word", "foo bar", 6, false, key(Key::word_left), "foo bar", 4, false},
      {"word left over leading others", "  x", 1, false, key(Key::word_left), "  x", 0, false},
      {"word right", "foo, bar", 0, true, key(Key::word_right), "foo, bar", 5, false},
      {"word right from the others", "foo, bar", 3, false, key(Key::word_right), "foo, bar", 5,
       false},
      {"word right to the end", "foo bar.", 4, false, key(Key::word_right), "foo bar.", 8, false},
      {"word right: digits are word characters", "a1-2b", 0, false, key(Key::word_right), "a1-2b",
       3, false},
      {"tab from 0", "", 0, false, key(Key::tab), "        ", 8, false},
      {"tab to the next multiple of 8", "abc", 3, false, key(Key::tab), "abc     ", 8, false},
      {"tab at a multiple of 8", "abcdefgh", 8, false, key(Key::tab), "abcdefgh        ", 16,
       false},
      {"tab overwrites", "abcdefghij", 2, false, key(Key::tab), "ab      ij", 8, false},
      {"tab inserts", "abc", 1, true, key(Key::tab), "a       bc", 8, true},
      {"tab past 255 refused", s255.substr(0, 250), 250, false, key(Key::tab), s255.substr(0, 250),
       250, false, EditResult::beep},
      {"ins switches on", "abc", 1, false, key(Key::insert), "abc", 1, true},
      {"ins switches off", "abc", 1, true, key(Key::insert), "abc", 1, false},
      {"ctrl+t", "abc", 1, true, key(Key::function_key_line), "abc", 1, true,
       EditResult::function_key_line},
      {"ctrl+j ends insert mode only", "abc", 1, true, key(Key::line_feed), "abc", 1, false},
      {"function key", "abc", 1, true, key(Key::function_key, 1), "abc", 1, true},
      {"beep row", "abc", 1, true, key(Key::beep), "abc", 1, true, EditResult::beep},
      {"key without meaning", "abc", 1, true, key(Key::none), "abc", 1, true},
      {"break", "abc", 1, true, key(Key::brk), "abc", 1, false, EditResult::brk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rt::LineBuffer line;
    line.text = c.text;
    line.cursor = c.cursor;
    line.insert = c.insert;
    EXPECT_EQ(rt::line_apply(line, c.key), c.want);
    EXPECT_EQ(line.text, c.want_text);
    EXPECT_EQ(line.cursor, c.want_cursor);
    EXPECT_EQ(line.insert, c.want_insert);
    // A single key is finished within the call. A character still in the group would be missing
    // from the text and would go in with a later line_put_group.
    EXPECT_TRUE(line.group.empty());
  }
}

// line_put_group puts the collected characters in at the cursor in one step. It compares the
// length the line would have with 255 before it changes anything, so a refusal leaves both text
// and cursor as they were.
TEST(LineBuffer, a_group_goes_in_whole_or_not_at_all) {
  struct Case {
    const char* what;
    size_t length;
    size_t cursor;
    bool insert;
    size_t group;
    bool accepted;
    size_t want_length;
  };
  // When overwriting, only the part past the end lengthens the line: 10 characters at 240 end at
  // 250 and add nothing, 11 at 245 would end at 256 and are refused. In insert mode the whole
  // group counts, so 250 + 6 is refused even at cursor 0.
  const Case cases[] = {
      {"fills to 255", 250, 250, false, 5, true, 255},
      {"one too many", 250, 250, false, 6, false, 250},
      {"overwrite inside stays short", 250, 240, false, 10, true, 250},
      {"overwrite past the end", 250, 245, false, 11, false, 250},
      {"insert counts every character", 250, 0, true, 6, false, 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rt::LineBuffer line;
    line.text.assign(c.length, 'a');
    line.cursor = c.cursor;
    line.insert = c.insert;
    line.group.assign(c.group, 'g');
    EXPECT_EQ(rt::line_put_group(line), c.accepted);
    EXPECT_EQ(line.length(), c.want_length);
    EXPECT_EQ(line.cursor, c.accepted ? c.cursor + c.group : c.cursor);
    // A refused group is dropped as well. If it stayed, it would be tried again together with the
    // next characters.
    EXPECT_TRUE(line.group.empty());
  }
}

// ---------------------------------------------------------------------------
// The editor and the prompt on the screen

class InputTest : public RunFixture {
 protected:
  // screen_clear works on the current run, so this relies on the base fixture having set one up.
  // Base constructors run first, which makes the order right.
  InputTest() { rt::screen_clear(); }

  // The events are only queued. An edit or a prompt runs until it meets Enter or a break, so a
  // test must queue the whole input before it makes the call.
  void keys(std::initializer_list<KeyEvent> events) {
    for (KeyEvent e : events) keyboard.push(e);
  }
  // A "\r" in the text acts as Enter. The text is handed over as a C string, so it ends at the
  // first zero byte.
  void type(const std::string& text) { keyboard.type(text.c_str()); }
  void put(const std::string& text) { rt::screen_put_text(text.data(), text.size()); }
  rt::Text ask(int row, int col, const char* prompt) {
    rt::screen_locate(row, col);
    return rt::prompt_input(prompt);
  }
  // Looks at the cursor kept by the run's screen state, counted from 1, and not at the one on the
  // display. A test that cares about both must check the display as well.
  void expect_cursor(int row, int col) {
    EXPECT_EQ(run.screen.cursor_row, row);
    EXPECT_EQ(run.screen.cursor_col, col);
  }
};

TEST_F(InputTest, prompt_is_followed_by_question_mark_and_blank) {
  type("l\r");
  EXPECT_EQ(ask(12, 10, "Enter L)ist, S)earch, Q)uit. (L,S,Q) "), "l");
  EXPECT_EQ(row(12), "         Enter L)ist, S)earch, Q)uit. (L,S,Q) ? l");
  expect_cursor(13, 1);

  type("s\r");
  EXPECT_EQ(ask(14, 1, "Name"), "s");
  EXPECT_EQ(row(14), "Name? s");
  expect_cursor(15, 1);
}

TEST_F(InputTest, typed_line_gives_its_one_item) {
  struct Case {
    std::string typed;
    std::string item;
  };
  const Case cases[] = {
      {"  word  ", "word"},
      {"\"  word  \"", "  word  "},
      {"\"open quote", "open quote"},
      {"", ""},
      {"   ", ""},
      {"\"\"", ""},
      {"two words", "two words"},
      {"\"a,b\" ", "a,b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    rt::screen_clear();
    type(c.typed + "\r");
    EXPECT_EQ(ask(12, 20, "Q"), c.item);
    // The echo shows the line as typed, quotes and blanks included, although the returned item is
    // trimmed. The expected row loses its trailing blanks because row() gives rows without them.
    // Column 20 leaves 19 blanks in front.
    EXPECT_EQ(row(12), without_trailing_blanks(std::string(19, ' ') + "Q? " + c.typed));
  }
}

TEST_F(InputTest, redo_from_start_writes_the_prompt_again_at_column_1) {
  // Each of these lines has something left after its first item, be it a comma or a character
  // behind a closing quote. A lone comma counts too, as an empty item with more to follow.
  for (const char* bad : {"a,b", "\"ab\"c", ",", "\"a\" ,"}) {
    SCOPED_TRACE(bad);
    rt::screen_clear();
    type(std::string(bad) + "\r" + "ok\r");
    EXPECT_EQ(ask(12, 10, "Q"), "ok");
    EXPECT_EQ(row(12), "         Q? " + std::string(bad));
    // Enter has already moved the cursor to row 13, and the message begins with a line end of its
    // own, so that row stays empty. The new prompt follows in column 1, not in column 10 where the
    // first one stood.
    EXPECT_EQ(row(13), "");
    EXPECT_EQ(row(14), "Redo from start");
    EXPECT_EQ(row(15), "Q? ok");
    expect_cursor(16, 1);
  }
}

// A conversion that fails once, as running out of string space would.
int g_conversions = 0;
// The count is raised after the comparison, so only the call that finds 0 fails and later ones
// reach the real conversion. The error must leave the function here, or the first line would be
// converted after all.
rt::TextItem fail_first_conversion(rt::TextView line) {
  if (g_conversions++ == 0) rt::run_error(rt::kOutOfStringSpace);
  return rt::input_text_item(line);
}

TEST_F(InputTest, error_while_converting_shows_its_message_then_redo) {
  // The counter is a global and keeps its value if the test runs again in the same process;
  // without the reset the first conversion would then succeed.
  g_conversions = 0;
  type("a\rb\r");
  rt::screen_locate(12, 1);
  EXPECT_EQ(rt::prompt_input_with("Q", fail_first_conversion), "b");
  EXPECT_EQ(row(12), "Q? a");
  EXPECT_EQ(row(13), "");
  // The error's own message comes on the row where "Redo from start" stands after a line with too
  // many items, so the rest moves down by one row.
  EXPECT_EQ(row(14), "Out of string space");
  EXPECT_EQ(row(15), "Redo from start");
  EXPECT_EQ(row(16), "Q? b");
  expect_cursor(17, 1);
}

TEST_F(InputTest, the_256th_character_is_refused_with_a_beep) {
  // These go in as 15 groups of 16 and one of 15, which just fills the line. If "b" followed
  // directly, it would join the last group, make it 16, and 240 + 16 would have all of that group
  // refused.
  type(std::string(255, 'a'));
  keys({kEnd});  // ends the type-ahead group, so that the next key is a group of its own
  type("b\r");
  rt::Text got = ask(1, 1, "Q");
  EXPECT_EQ(got, std::string(255, 'a'));
  EXPECT_EQ(display.beeps, 1);
  // The prompt takes 3 cells of row 1, so the 255 characters split into 77, 80, 80 and 18.
  EXPECT_EQ(row(1), "Q? " + std::string(77, 'a'));
  EXPECT_EQ(row(2), std::string(80, 'a'));
  EXPECT_EQ(row(3), std::string(80, 'a'));
  EXPECT_EQ(row(4), std::string(18, 'a'));
  expect_cursor(5, 1);
}

TEST_F(InputTest, keys_typed_ahead_go_in_as_groups_of_16) {
  // 15 groups of 16 fill 240; the 16th group would pass 255 and is refused whole.
  type(std::string(240, 'a') + std::string(16, 'b') + "cccc\r");
  EXPECT_EQ(ask(1, 1, "Q"), std::string(240, 'a') + "cccc");
  // One beep stands for the whole refused group, not one for each of its 16 characters. The four
  // after it are a new group, and 244 fits.
  EXPECT_EQ(display.beeps, 1);
}

TEST_F(InputTest, editing_keys_on_the_screen) {
  struct Case {
    const char* what;
    std::vector<KeyEvent> keys;
    std::string line;
    int beeps = 0;
  };
  // A scan code of 0 will do here, since the translation goes by the character byte when there is
  // one.
  auto text = [](const std::string& s) {
    std::vector<KeyEvent> events;
    for (char c : s) events.push_back(KeyEvent{static_cast<uint8_t>(c), 0});
    return events;
  };
  // The first list is taken by value, so the append changes a copy and the calls can be nested.
  auto cat = [](std::vector<KeyEvent> a, const std::vector<KeyEvent>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // Rows that end with a typed letter show where the cursor stood and in which mode. In the row
  // for Left, X is inserted to give "Xabcd" with the cursor at 1; Left goes back to 0 and ends
  // insert mode, so Y replaces X instead of pushing it on.
  const Case cases[] = {
      {"backspace at the start", cat(text("abc"), {kHome, kBackspace}), "bc"},
      {"backspace", cat(text("abc"), {kLeft, kBackspace}), "ac"},
      {"backspace on nothing", {kBackspace}, ""},
      {"del", cat(text("abcd"), {kHome, kDel, kDel}), "cd"},
      {"overwrite", cat(cat(text("abcd"), {kHome, kRight}), text("X")), "aXcd"},
      {"insert", cat(cat(text("abcd"), {kHome, kRight, kIns}), text("XY")), "aXYbcd"},
      {"insert at the start", cat(cat(text("abcd"), {kHome, kIns}), text("X")), "Xabcd"},
      {"left ends insert mode, then overwrite",
       cat(cat(cat(text("abcd"), {kHome, kIns}), text("X")), cat({kLeft}, text("Y"))), "Yabcd"},
      {"ctrl+end", cat(text("abcdef"), {kLeft, kLeft, kLeft, kCtrlEnd}), "abc"},
      {"esc", cat(cat(text("abcdef"), {kEsc}), text("xy")), "xy"},
      {"tab", cat(cat(text("ab"), {kTab}), text("c")), "ab      c"},
      {"word left", cat(cat(text("foo bar"), {kCtrlLeft}), text("X")), "foo Xar"},
      {"word right", cat(cat(text("foo bar"), {kHome, kCtrlRight}), text("X")), "foo Xar"},
      {"right at the end", cat(text("ab"), {kRight, kRight}), "ab  "},
      {"control character typed", {kCtrlA}, "\x01"},
      {"up beeps", cat(text("ab"), {kUp}), "ab", 1},
      {"F1 does nothing", cat(text("ab"), {kF1}), "ab"},
      {"enter in the middle takes the whole line", cat(text("abc"), {kHome}), "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rt::screen_clear();
    // The display adds up its beeps over the whole test, so each row has to start from 0.
    display.beeps = 0;
    for (KeyEvent e : c.keys) keyboard.push(e);
    keys({kEnter});
    // line_edit writes no prompt of its own; it edits from wherever the cursor stands, here column
    // 4.
    put("Q? ");
    // The editor returns the raw line with its trailing blanks, as in the row "right at the end".
    // Taking the item out of it is left to the prompt.
    EXPECT_EQ(rt::line_edit(), c.line);
    EXPECT_EQ(row(1), without_trailing_blanks("Q? " + c.line));
    EXPECT_EQ(display.beeps, c.beeps);
  }
}

TEST_F(InputTest, shorter_text_blanks_the_cells_it_left_across_rows) {
  // 77 of these are on row 1 and 23 on row 2, so Esc has to blank cells on both rows. Blanking
  // only the cursor's row would leave part of the old text standing.
  type(std::string(100, 'a'));
  keys({kEsc});
  type("z\r");
  put("Q? ");
  EXPECT_EQ(rt::line_edit(), "z");
  EXPECT_EQ(row(1), "Q? z");
  EXPECT_EQ(row(2), "");
}

TEST_F(InputTest, cursor_goes_back_across_row_boundaries) {
  // 77 characters fill row 1 from column 4; the 78th stands at row 2, column 1.
  type(std::string(78, 'a'));
  // The cursor starts at index 78, in row 2, column 2. The first Left brings it to column 1 of
  // that row and the second to index 76, the last cell of row 1, where X then lands.
  keys({kLeft, kLeft});
  type("X\r");
  put("Q? ");
  rt::line_edit();
  EXPECT_EQ(row(1), "Q? " + std::string(76, 'a') + "X");
  EXPECT_EQ(row(2), "a");
  // The cursor index after "X" is the first cell of row 2, not column 81 of row 1.
  expect_cursor(2, 1);
}

TEST_F(InputTest, enter_in_the_middle_of_a_two_row_line_ends_from_the_cursor_row) {
  type(std::string(100, 'x'));
  keys({kHome, kEnter});
  EXPECT_EQ(ask(1, 1, "Q"), std::string(100, 'x'));
  // Enter moves on from the row of the cursor, not from the last row of the text. The cursor was
  // on row 1, so the prompt ends on row 2 although the line reaches into it; the same line with
  // the cursor at its end finishes on row 3.
  expect_cursor(2, 1);

  rt::screen_clear();
  type(std::string(100, 'x') + "\r");
  ask(1, 1, "Q");
  expect_cursor(3, 1);
}

TEST_F(InputTest, line_editor_leaves_the_cursor_where_enter_found_it) {
  type("abcdef");
  keys({kLeft, kLeft, kEnter});
  put("Q? ");
  rt::line_edit();
  // The editor adds no line end; that is the prompt's part. Six characters from column 4 put the
  // cursor in column 10, and two Lefts bring it to 8.
  expect_cursor(1, 8);
  EXPECT_EQ(display.cursor_row(), 1);
  EXPECT_EQ(display.cursor_col(), 8);
}

TEST_F(InputTest, a_line_of_exactly_one_row_takes_one_row) {
  // Prompt and text fill 3 + 77 = 80 cells. The position behind column 80 must not count as a row
  // of its own, or Enter would leave an empty row and end on row 3.
  type(std::string(77, 'a') + "\r");
  ask(1, 1, "Q");
  EXPECT_EQ(row(1), "Q? " + std::string(77, 'a'));
  expect_cursor(2, 1);
}

TEST_F(InputTest, prompt_ending_in_column_80_starts_the_echo_on_the_next_row) {
  const std::string prompt(78, 'p');
  keys({kEnter});
  EXPECT_EQ(ask(1, 1, prompt.c_str()), "");
  // 78 characters, the question mark and the blank end exactly in column 80. The empty line
  // therefore begins on row 2, and Enter goes on from there to row 3.
  expect_cursor(3, 1);

  rt::screen_clear();
  type("ab");
  keys({kHome});
  type("X\r");
  EXPECT_EQ(ask(1, 1, prompt.c_str()), "Xb");
  EXPECT_EQ(row(1), prompt + "?");
  EXPECT_EQ(row(2), "Xb");
}

TEST_F(InputTest, echo_past_row_24_scrolls_and_editing_follows_the_line) {
  // Row 25 lies outside the part that scrolls. The mark written here shows at the end whether the
  // echo's scrolling left that row alone.
  rt::screen_locate(25, 1);
  put("F");
  rt::screen_locate(24, 20);
  put("Q? ");
  // 58 characters fill row 24 from column 23; the rest scrolls onto a new row 24.
  type(std::string(70, 'a'));
  // The start of the line has moved up to row 23 with the scroll. Home must follow it there; going
  // back to the row where the edit began would put X among the 12 characters that wrapped.
  keys({kHome});
  type("X");
  keys({kEnd});
  type("Z\r");
  EXPECT_EQ(rt::line_edit(), "X" + std::string(69, 'a') + "Z");
  EXPECT_EQ(row(23), std::string(19, ' ') + "Q? X" + std::string(57, 'a'));
  EXPECT_EQ(row(24), std::string(12, 'a') + "Z");
  EXPECT_EQ(row(25), "F");
}

// A keyboard that notes how the cursor and the printer echo stand at every wait.
class WatchingKeyboard : public platform::ScriptedKeyboard {
 public:
  struct Seen {
    bool visible;
    platform::CursorShape shape;
    bool echo_suspended;
  };
  // The state is noted before the wait is passed on, so it is what the editor had set for that
  // key. It is read through the current run because the keyboard is built before the run that uses
  // it.
  platform::KeyWait wait_key(KeyEvent& out) override {
    const rt::Run& r = rt::current_run();
    seen.push_back({r.display.cursor_visible(), r.display.cursor_shape(), r.screen.echo_suspended});
    return ScriptedKeyboard::wait_key(out);
  }
  std::vector<Seen> seen;
};

TEST_F(InputTest, cursor_shows_the_mode_while_waiting_and_is_hidden_after) {
  WatchingKeyboard watching;
  rt::Run watched(display, watching, files);
  // The editor and the keyboard both work on the current run, so the watched one has to take the
  // fixture's place. Declared last, the scope is destroyed first, while the run and its keyboard
  // still exist.
  rt::RunScope scope_of_watched(watched);
  watching.push(kIns);
  watching.push(kIns);
  watching.push(kEnter);
  rt::line_edit();
  // An assertion that stops the test, because the loop below indexes three entries.
  ASSERT_EQ(watching.seen.size(), 3u);
  using platform::CursorShape;
  // One shape for each wait: overwriting before the first Ins, inserting after it, and overwriting
  // again after the second, while Enter is awaited.
  const CursorShape shapes[] = {CursorShape::underline, CursorShape::half_block,
                                CursorShape::underline};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(watching.seen[i].visible);
    EXPECT_EQ(watching.seen[i].shape, shapes[i]);
    EXPECT_TRUE(watching.seen[i].echo_suspended);
  }
  EXPECT_FALSE(display.cursor_visible());
  EXPECT_FALSE(watched.screen.echo_suspended);
}

TEST_F(InputTest, printer_gets_the_whole_line_at_enter_and_no_typing) {
  run.frame.printer_echo = true;
  type("abc");
  keys({kBackspace, kLeft, kEnter});
  type("x,y\rz\r");
  EXPECT_EQ(ask(1, 1, "Q"), "ab");
  EXPECT_EQ(ask(2, 1, "Q"), "z");
  // The echo is suspended during typing, so the erased "c" and the cursor keys leave no mark on
  // paper and the finished line goes out at Enter. The refused "x,y" is printed too, followed by
  // the same empty line and message as on the screen. Lines end in a bare CR here.
  EXPECT_EQ(files.devices["LPT1"], "Q? ab\rQ? x,y\r\rRedo from start\rQ? z\r");
}

TEST_F(InputTest, ctrl_t_shows_and_hides_the_function_key_line) {
  type("ab");
  keys({kCtrlT});
  type("c\r");
  EXPECT_EQ(ask(12, 1, "Q"), "abc");
  EXPECT_TRUE(run.screen.function_key_line);
  EXPECT_EQ(row(25), kFunctionKeyLine);
  EXPECT_EQ(row(12), "Q? abc");

  // The setting belongs to the screen and outlasts the prompt, so this Ctrl+T switches off what
  // the one in the first prompt switched on.
  keys({kCtrlT, kEnter});
  ask(14, 1, "Q");
  EXPECT_FALSE(run.screen.function_key_line);
  EXPECT_EQ(row(25), "");
}

TEST_F(InputTest, ctrl_t_on_row_25_draws_over_the_line_being_typed) {
  type("ab");
  keys({kCtrlT});
  type("c\r");
  rt::screen_locate(25, 1);
  put("Q? ");
  // The text lives in the line buffer, so covering its cells does not change the result. The
  // editor does not draw the covered part again either: "c" goes to column 6, between the "1" and
  // the "2".
  EXPECT_EQ(rt::line_edit(), "abc");
  // The function-key line covers "Q? ab"; the cursor stayed, so "c" follows it.
  EXPECT_EQ(row(25), "1    c  2       3       4       5       6       7       8       9       10");
}

// ---------------------------------------------------------------------------
// Breaks during input

void ask_at_top() {
  rt::screen_locate(1, 1);
  // A break ends the run instead of returning from the prompt. That is why the break tests pass
  // this function to run_main, which hands back the exit status.
  rt::prompt_input("Q");
}

TEST_F(InputTest, end_of_the_keys_breaks_after_moving_to_the_text_end) {
  type("hello");
  keys({kHome});
  EXPECT_EQ(run_main(kSift, ask_at_top), rt::kExitBreak);
  // Home had put the cursor on the "h". Without the move to the end of the text, "*Break*" would
  // be written over "hello".
  EXPECT_EQ(row(1), "Q? hello*Break*");
}

TEST_F(InputTest, ctrl_c_breaks_at_the_text_end_and_discards_waiting_keys) {
  type("ab");
  keys({kLeft, kCtrlC});
  type("zz\r");
  EXPECT_EQ(run_main(kSift, ask_at_top), rt::kExitBreak);
  EXPECT_EQ(row(1), "Q? ab*Break*");
  // The break empties the queue, so the "zz" and the Enter behind Ctrl+C cannot reach whatever
  // reads keys next.
  EXPECT_FALSE(keyboard.key_waiting());
}

TEST_F(InputTest, break_request_is_acted_on_while_waiting) {
  type("ab");
  // End closes the type-ahead group after "ab". The request then comes once these three keys are
  // taken, with "cd" still waiting, and so "cd" does not show up on the row.
  keys({kEnd});
  keyboard.request_after(platform::kBreakRequest, 3);
  type("cd\r");
  EXPECT_EQ(run_main(kSift, ask_at_top), rt::kExitBreak);
  EXPECT_EQ(row(1), "Q? ab*Break*");
}

// The terminal delivers Ctrl+C as the interrupt signal: at a prompt it still acts
// as the typed key, after the cursor has gone to the end of the text.
TEST_F(InputTest, interrupt_at_a_prompt_breaks_at_the_text_end) {
  type("abcd");
  keys({kLeft, kLeft});
  // Four letters and two Lefts make the six keys taken before the request. The cursor is then on
  // the "c", so the expected row also proves the move to the end of the text.
  keyboard.request_after(platform::kBreakRequest, 6);
  type("zz\r");
  EXPECT_EQ(run_main(kSift, ask_at_top), rt::kExitBreak);
  EXPECT_EQ(row(1), "Q? abcd*Break*");
}

}  // namespace
