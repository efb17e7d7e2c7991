// File: item_reader_test.cpp
// Reading items over files in memory: the delimiting rules, the three ways to
// read an item, items across blocks and beyond the longest text, the end test;
// and the fast path held to the byte rules.
#include "runtime/item_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "runtime/channel.h"
#include "runtime/errors.h"
#include "runtime/textfile.h"
#include "tests/runtime/textfile_fixture.h"
#include "tests/support/vector_widths.h"

namespace {

using rt::OpenMode;
using testing_support::error_of;
using testing_support::TextFileTest;

TEST_F(TextFileTest, items_follow_the_delimiting_rules) {
  struct Case {
    const char* name;
    std::string content;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {"comma splits a line", "a, b\r\n", {"a", "b"}},
      {"quotes keep the comma", "\"a, b\"\r\n", {"a, b"}},
      {"empty line", "\r\n", {""}},
      {"line of spaces", "   \r\n", {""}},
      {"blanks around", "   text   \r\n", {"text"}},
      {"leading tab dropped", "\ttext\r\n", {"text"}},
      {"trailing tab kept", "tab\t  \r\n", {"tab\t"}},
      {"quoted then more text", "\"x\" y\r\n", {"x", "y"}},
      {"quoted then blanks and comma", "\"a\"   ,b\r\n", {"a", "b"}},
      {"text glued to a closing quote", "\"in\"out\r\n", {"in", "out"}},
      {"quote after a tab starts the value", "\t\"in\"out\r\n", {"in"}},
      {"quote inside unquoted text", "ab\"cd\r\n", {"ab\"cd"}},
      {"unclosed quote runs to the end", "\"open, ended\r\nmore", {"open, ended\r\nmore"}},
      {"quoted CR LF is ordinary", "\"a\r\nb\"\r\nc", {"a\r\nb", "c"}},
      {"last line without CR LF", "one\r\nlast", {"one", "last"}},
      {"CR LF CR LF gives one more empty item", "a\r\n\r\n", {"a", ""}},
      {"comma before the line end", "a,\r\n", {"a", ""}},
      {"lone comma", ",\r\n", {"", ""}},
      {"LF-only lines run together", "l1\nl2\nl3,x\r\n", {"l1l2l3", "x"}},
      {"CR after LF is dropped", "a\n\rb\r\n", {"ab"}},
      {"CR after several LFs is dropped", "a\n\n\rb\r\n", {"ab"}},
      {"second CR after an LF ends the item", "a\n\r\rb", {"a", "b"}},
      {"lone CR ends the item", "a\rb", {"a", "b"}},
      {"quoted item ended by a lone CR", "\"a\"\rb", {"a", "b"}},
      {"a trailing LF is one more item", "a\r\n\n", {"a", ""}},
      {"NUL never collected", std::string("a\0b\r\n", 5), {"ab"}},
      {"NUL inside quotes", std::string("\"q\0x\"\r\n", 7), {"qx"}},
      {"Ctrl-Z after the last line", "one\r\n\x1A", {"one"}},
      {"Ctrl-Z hides the rest", "one\r\ntwo\x1Athree\r\n", {"one", "two"}},
      {"Ctrl-Z inside quotes", "\"ab\032cd\"\r\n", {"ab"}},
      {"code-page bytes are ordinary", "\xB3\xC4\xFF\r\n", {"\xB3\xC4\xFF"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(items_of(c.content), c.items);
  }
}

TEST_F(TextFileTest, items_do_not_depend_on_the_record_length) {
  std::string content = "first, second\r\n\"quoted, item\"\r\n" + std::string(700, 'x') +
                        "\r\nlf\nonly\n\r\n   \r\nend";
  std::vector<std::string> expected = items_of(content);
  ASSERT_EQ(expected.size(), 6u);
  for (int record_length : {1, 3, 127, 512, 4096}) {
    SCOPED_TRACE(record_length);
    EXPECT_EQ(items_of(content, record_length), expected);
  }
}

TEST_F(TextFileTest, items_are_the_same_whichever_way_they_are_read) {
  // A longer item before a shorter one, an empty one, quotes, the byte-by-byte
  // cases and an end at Ctrl-Z; then CR LF pairs and comma fields on every
  // offset around the 64 KiB block edge, where an item ends at the last byte of
  // a block and the LF that belongs to it is in the next one.
  std::string small = "a long first item   ,b\r\n\"quoted, item\"\r\n\r\n\ttab\r\nlf\n\rcr\r\n" +
                      std::string(300, 'y') + ",z\x1a" + "after the end";
  std::string across_blocks;
  std::vector<std::string> across_expected;
  for (int i = 0; across_blocks.size() < 70000; ++i) {
    std::string item = std::string(size_t(13 + i % 7), char('a' + i % 26));
    across_blocks += item + (i % 3 == 0 ? "," : "\r\n");
    across_expected.push_back(item);
  }
  std::vector<std::string> small_expected = items_of(small);
  ASSERT_EQ(small_expected.size(), 8u);
  testing_support::for_each_vector_width([&] {
    for (Reader reader : kReaders) {
      SCOPED_TRACE(static_cast<int>(reader));
      for (int record_length : {1, 512}) {
        SCOPED_TRACE(record_length);
        EXPECT_EQ(items_of(small, record_length, reader), small_expected);
      }
      EXPECT_EQ(items_of(across_blocks, -1, reader), across_expected);
    }
  });
}

TEST_F(TextFileTest, a_viewed_item_stays_while_other_channels_are_read) {
  // The view of an item that lay in the buffer, and of one that had to be
  // collected (quoted), each still reads the same after another channel has
  // read whole blocks.
  file("T.TXT") = "plain item\r\n\"quoted, item\"\r\n";
  file("U.TXT") = std::string(200000, 'u') + "\r\n";
  rt::file_open("T.TXT", 1, -1, OpenMode::Input);
  for (const char* expected : {"plain item", "quoted, item"}) {
    rt::TextView item = rt::file_read_item_view(1);
    rt::file_open("U.TXT", 2, -1, OpenMode::Input);
    rt::file_read_item(2);
    rt::file_close({2});
    EXPECT_EQ(item, expected);
  }
  rt::file_close({1});
}

TEST_F(TextFileTest, a_viewed_item_whose_cr_ends_a_block_survives_the_next_block) {
  // The CR is the last byte of the first 64 KiB block; taking its LF reads the
  // next block into the buffer the item lay in.
  const size_t block = 65536;
  file("T.TXT") = "first\r\n" + std::string(block - 8, 'v') + "\r\n" + std::string(block, 'w');
  rt::file_open("T.TXT", 1, -1, OpenMode::Input);
  rt::file_read_item_view(1);
  rt::TextView item = rt::file_read_item_view(1);
  EXPECT_EQ(item, std::string(32767, 'v'));
  EXPECT_EQ(rt::file_read_item_view(1), std::string(32767, 'w'));
  rt::file_close({1});
}

TEST_F(TextFileTest, an_item_beyond_the_longest_text_keeps_its_first_32767_characters) {
  std::string huge = std::string(5, ' ') + "H" + std::string(200000, 'x');
  std::vector<std::string> items = items_of(huge + ",next\r\n\"" + huge + "\",after");
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0], "H" + std::string(32766, 'x'));
  EXPECT_EQ(items[1], "next");
  EXPECT_EQ(items[2], huge.substr(0, 32767));
  EXPECT_EQ(items[3], "after");
}

// Plain lines at the longest text and just beyond it, first in the file and
// after a short line: each is read cut to 32767 characters, by every reader,
// whether the look ahead takes it whole or leaves it to the other reads.
TEST_F(TextFileTest, plain_lines_around_the_longest_text_are_cut_to_it) {
  for (size_t length : {32766u, 32767u, 32768u, 32769u, 40000u}) {
    for (const std::string lead : {"", "short\r\n"}) {
      for (Reader reader : kReaders) {
        SCOPED_TRACE(std::to_string(length) + (lead.empty() ? "" : " after a short line"));
        const std::string line(length, 'p');
        std::vector<std::string> expected{line.substr(0, 32767), "next"};
        if (!lead.empty()) expected.insert(expected.begin(), "short");
        EXPECT_EQ(items_of(lead + line + "\r\nnext\r\n", -1, reader), expected);
      }
    }
  }
}

TEST_F(TextFileTest, a_long_value_is_cut_after_its_trailing_blanks_are_dropped) {
  // The value is formed first, then cut to 32767 characters: blanks inside the
  // first 32767 stay when the value goes on past them. The same whether the item
  // is taken from the buffer whole or collected byte by byte (a leading tab).
  const std::string a(32760, 'a');
  struct Row {
    std::string item, value;
  };
  const Row rows[] = {
      {a + std::string(10, ' ') + "b", a + std::string(7, ' ')},
      {a + std::string(20, ' '), a},
      {a + std::string(7, ' ') + "b", a + std::string(7, ' ')},
      {a + "bcdefghij   ", a + "bcdefgh"},
  };
  for (const Row& row : rows) {
    for (const char* lead : {"", "\t"}) {
      SCOPED_TRACE(std::to_string(row.item.size()) + (*lead ? " after a tab" : ""));
      EXPECT_EQ(items_of(lead + row.item + "\r\nnext\r\n"),
                (std::vector<std::string>{row.value, "next"}));
    }
  }
}

TEST_F(TextFileTest, reading_at_the_end_raises_input_past_end) {
  for (const char* content : {"", "   ", "\032data", "  \x1A"}) {
    SCOPED_TRACE(content);
    file("T.TXT") = content;
    rt::file_open("T.TXT", 1, -1, OpenMode::Input);
    EXPECT_EQ(error_of([] { rt::file_read_item(1); }), rt::kInputPastEndOfFile);
    EXPECT_TRUE(rt::file_at_end(1)) << "the channel stays open, at its end";
    rt::file_close({1});
  }
}

TEST_F(TextFileTest, end_test_consumes_nothing) {
  file("T.TXT") = "a,b";
  rt::file_open("T.TXT", 1, -1, OpenMode::Input);
  EXPECT_FALSE(rt::file_at_end(1));
  EXPECT_FALSE(rt::file_at_end(1));
  EXPECT_EQ(rt::file_read_item(1), "a");
  EXPECT_FALSE(rt::file_at_end(1));
  EXPECT_EQ(rt::file_read_item(1), "b");
  EXPECT_TRUE(rt::file_at_end(1));
}

// Every item of channel, each read by `read` after the end test, with the file
// position the channel stands at after it; an item that raises ends the list

TEST_F(TextFileTest, a_channel_closed_with_plain_lines_waiting_reads_none_of_them) {
  // The first read finds the other lines ahead; once the channel is closed
  // neither read reaches them, and the number opened again reads its new file
  // from its first line.
  file("A.TXT") = "a1\r\na2\r\na3\r\n";
  file("B.TXT") = "b1\r\nb2\r\n";
  rt::file_open("A.TXT", 1, -1, OpenMode::Input);
  EXPECT_EQ(rt::file_read_item_view(1), "a1");
  rt::file_close({1});
  EXPECT_EQ(error_of([] { rt::file_at_end(1); }), rt::kBadFileNameOrNumber);
  EXPECT_EQ(error_of([] { rt::file_read_item_view(1); }), rt::kBadFileNameOrNumber);
  rt::file_open("B.TXT", 1, -1, OpenMode::Input);
  EXPECT_FALSE(rt::file_at_end(1));
  EXPECT_EQ(rt::file_read_item_view(1), "b1");
  EXPECT_EQ(rt::file_read_item_view(1), "b2");
  EXPECT_TRUE(rt::file_at_end(1));
  rt::file_close({1});
}
// with its error code.
std::vector<std::string> items_read_by(int channel, const std::function<rt::TextView()>& read) {
  std::vector<std::string> items;
  while (!rt::file_at_end(channel)) {
    rt::TextView item;
    int code = error_of([&] { item = read(); });
    if (code != -1) {
      items.push_back("<error " + std::to_string(code) + ">");
      break;
    }
    items.push_back(std::string(item) + " @" +
                    std::to_string(rt::open_entry(channel).read.file_position()));
  }
  return items;
}

// A random item and what ends it: mostly ordinary bytes, now and then one of
// those that mean something to an item (NUL, quote, tab, LF, other control
// bytes, CR, comma), sometimes quoted, sometimes with blanks around it.
std::string random_item(std::mt19937& random) {
  static const std::string ordinary = "abcxyz  ~\x80\xFF";
  static const std::string special("\0\"\t\n\x01\x19\x1B\r,", 9);
  static const char* const ends[] = {",", "\r\n", "\r", "\n", "\r\n\r\n", "  ,", "\n\r", ""};
  std::string item;
  for (size_t n = random() % 12; n > 0; --n) {
    item += random() % 10 == 0 ? special[random() % special.size()]
                               : ordinary[random() % ordinary.size()];
  }
  if (random() % 8 == 0) item = "\"" + item + "\"";
  return item + ends[random() % std::size(ends)];
}

// T.TXT read twice, on two channels: by the reader with its fast paths, and by
// the byte rules alone; the items, and the positions each leaves the channel
// at, must be the same.
void expect_fast_paths_read_as_the_byte_rules() {
  rt::file_open("T.TXT", 1, -1, OpenMode::Input);
  rt::file_open("T.TXT", 2, -1, OpenMode::Input);
  rt::ChannelEntry& by_bytes = rt::open_entry(2);
  std::vector<std::string> fast = items_read_by(1, [] { return rt::file_read_item_view(1); });
  std::vector<std::string> plain =
      items_read_by(2, [&] { return rt::read_item_by_byte_rules(by_bytes); });
  rt::file_close({});
  ASSERT_EQ(fast, plain);
}

// Random items from every offset up to 160 bytes before the end of the first
// 64 KiB block, so that each kind of item and item end falls on the block's
// last byte and on either side of it; now and then a Ctrl-Z ends the file.
// The reader's fast path, which takes an item where it lies, gives the items
// the byte rules give, and leaves the channel where they leave it.
TEST_F(TextFileTest, the_fast_path_reads_what_the_byte_rules_read) {
  const size_t block = 65536;
  std::mt19937 random(1403);
  testing_support::for_each_vector_width([&] {
    for (size_t before_edge = 1; before_edge <= 160; ++before_edge) {
      for (int round = 0; round < 3; ++round) {
        std::string tail;
        while (tail.size() < 2 * before_edge + 40) tail += random_item(random);
        if (random() % 8 == 0) tail.insert(random() % tail.size(), 1, '\x1A');
        // One long item, then the random ones from `before_edge` bytes before the edge.
        file("T.TXT") = std::string(block - before_edge - 2, 'p') + "\r\n" + tail;
        SCOPED_TRACE(std::to_string(before_edge) + " bytes before the edge");
        expect_fast_paths_read_as_the_byte_rules();
        if (HasFatalFailure()) return;
      }
    }
  });
}

// A log of upload lines over three 64 KiB blocks, most of them plain (read
// ahead in runs), broken now and then by a line the byte rules must read (a
// comma, blanks or a tab at either end, a quote, an LF alone, NUL, a lone CR);
// now and then a Ctrl-Z ends it early. Each line the reader gives, and where it
// leaves the channel, is what the byte rules give.
TEST_F(TextFileTest, plain_lines_read_ahead_are_what_the_byte_rules_read) {
  static const std::string breaks[] = {",",  " ",  "\t", "\"",
                                       "\n", "\r", "  ", std::string(1, '\0')};
  std::mt19937 random(6401);
  testing_support::for_each_vector_width([&] {
    for (int round = 0; round < 4; ++round) {
      std::string log;
      while (log.size() < 3 * 65536) {
        std::string line = "C:\\BBS\\UPLOADS\\F" + std::to_string(random() % 100000) +
                           ".ZIP  CALLER " + std::to_string(random() % 1000) +
                           "  12-01-93  09:41 PM";
        line.resize(random() % (line.size() + 1));
        if (random() % 10 == 0) {
          const std::string& cut = breaks[random() % std::size(breaks)];
          line.insert(random() % 3 == 0   ? 0
                      : random() % 2 == 0 ? line.size()
                                          : line.size() / 2,
                      cut);
        }
        log += line + "\r\n";
      }
      if (round == 3) log.insert(log.size() / 2 + random() % 1000, 1, '\x1A');
      file("T.TXT") = log;
      SCOPED_TRACE(round);
      expect_fast_paths_read_as_the_byte_rules();
      if (HasFatalFailure()) return;
    }
  });
}

}  // namespace
