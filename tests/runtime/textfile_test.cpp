// File: textfile_test.cpp
// Channels over files in memory: opening and its errors, DOS names, items, the
// end test, the file sink, Append, closing, records, devices and refused calls.
#include "runtime/textfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/errors.h"
#include "tests/support/run_fixture.h"
#include "tests/support/vector_widths.h"

namespace {

using platform::DosError;
using platform::FileCall;
using rt::OpenMode;
using testing_support::error_of;
using testing_support::RunFixture;

// The helpers work on channels by number, and those channels belong to the runtime, not to the
// test object. Several tests end with channels still open, so each test counts on starting with
// none open: opening a channel that is already open raises kFileAlreadyOpen.
class TextFileTest : public RunFixture {
 protected:
  // The name must be spelled as the runtime stores it, in upper case and already cut to 8.3,
  // because the key is the full path: a file opened as "out.txt" is found here as "OUT.TXT".
  // Indexing the map creates an empty entry for a missing name, so comparing file(name) with ""
  // does not prove that the file was there.
  std::string& file(const std::string& name) { return files.files["C:\\" + name]; }
  // Asks with count, which adds no entry, so it can tell a missing file from an empty one. Call it
  // before file() for the same name, since file() would create the entry.
  bool exists(const std::string& name) const { return files.files.count("C:\\" + name) > 0; }

  // The three ways to read an item: a new text each, one text kept for every
  // item (its earlier content must not show through), and the view of the item
  // where the channel holds it.
  enum class Reader { new_text, one_text, view };
  static constexpr Reader kReaders[] = {Reader::new_text, Reader::one_text, Reader::view};

  // Every item of content, read as the programs read the upload log.
  std::vector<std::string> items_of(const std::string& content, int record_length = -1,
                                    Reader reader = Reader::new_text) {
    // Assigning replaces the content from an earlier call, so one test can call items_of many
    // times with different texts.
    file("T.TXT") = content;
    // A record length of -1 stands for no length given: a Random channel then gets records of 128
    // bytes, while 0 and -2 are refused with kIllegalFunctionCall.
    rt::file_open("T.TXT", 1, record_length, OpenMode::Input);
    std::vector<std::string> items;
    std::string kept = "text left from before, longer than most items";
    // The end test must come before each read, because reading at the end raises
    // kInputPastEndOfFile and does not return an empty item. An empty content therefore gives an
    // empty list.
    while (!rt::file_at_end(1)) {
      switch (reader) {
        case Reader::new_text:
          items.push_back(rt::file_read_item(1));
          break;
        case Reader::one_text:
          rt::file_read_item(1, kept);
          items.push_back(kept);
          break;
        case Reader::view:
          // Builds a string from the view at once, so the item is copied before the next read on
          // the channel can reuse the memory it lies in.
          items.emplace_back(rt::file_read_item_view(1));
          break;
      }
    }
    // Channel 1 has to be free again for the next call, which opens the same number.
    rt::file_close({1});
    return items;
  }

  static void put(int channel, const std::string& text) {
    // Passing pointer and size lets texts with NUL bytes through whole. On an ordinary file the
    // bytes may only reach the channel's buffer here, so a refused write can surface in this call
    // or not before the close; on a device they go out at once.
    rt::file_sink(channel).write(text.data(), text.size());
  }

  // Whether the channel is open: an unknown channel is "Bad file name or number".
  static bool is_open(int channel) {
    // file_length serves as the probe because it does not depend on the mode: it answers for
    // Input, Output, Append and Random channels and even for the keyboard. error_of gives -1 when
    // nothing was raised, which also counts as open.
    return error_of([&] { rt::file_length(channel); }) != rt::kBadFileNameOrNumber;
  }
};

// ---------------------------------------------------------------------------
// Items

TEST_F(TextFileTest, items_follow_the_delimiting_rules) {
  struct Case {
    const char* name;
    // A std::string and not a const char*, so that rows with a NUL byte can give their length;
    // built from a plain literal they would stop at the NUL.
    std::string content;
    std::vector<std::string> items;
  };
  // Rows that differ by one byte pin down the rules. In "a\n\rb" the LF and the CR right after it
  // vanish and give "ab", while in "a\n\r\rb" the second CR ends the item. After a tab the text
  // behind a closing quote is lost, but without the tab it becomes an item of its own. Ctrl-Z is
  // written \032 where a hex digit follows, since "\x1Acd" would be read as one long hex escape.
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
  // The third line ends in LF CR LF, and a CR after an LF is dropped, so the line of spaces after
  // it forms no item of its own. That leaves six: first, second, the quoted one, the 700 x, the
  // run-together "lfonly" and end.
  std::string content = "first, second\r\n\"quoted, item\"\r\n" + std::string(700, 'x') +
                        "\r\nlf\nonly\n\r\n   \r\nend";
  std::vector<std::string> expected = items_of(content);
  // The reference comes from the code under test, so its size is checked first; otherwise all the
  // runs could agree on a wrong split.
  ASSERT_EQ(expected.size(), 6u);
  // The item of 700 characters is longer than the first four lengths and fits within the last one.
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
  // 70000 bytes are enough to pass the block edge at 65536.
  for (int i = 0; across_blocks.size() < 70000; ++i) {
    // Length and letter both change with i, so a lost, doubled or shifted byte shows in the
    // comparison. Item 0 is 13 times 'a' and ends with a comma, item 1 is 14 times 'b' and ends
    // with CR LF. The lengths run from 13 to 19.
    std::string item = std::string(size_t(13 + i % 7), char('a' + i % 26));
    across_blocks += item + (i % 3 == 0 ? "," : "\r\n");
    across_expected.push_back(item);
  }
  // Taken once with the default reader and record length, before the passes below, so that each
  // pass is held against the same answer.
  std::vector<std::string> small_expected = items_of(small);
  // The eight are the long first item, b, the quoted one, the empty line, tab, "lfcr", the 300 y
  // and z. The text after Ctrl-Z must not add a ninth.
  ASSERT_EQ(small_expected.size(), 8u);
  testing_support::for_each_vector_width([&] {
    for (Reader reader : kReaders) {
      // A scoped enum does not turn into a number by itself. In the trace 0 is new_text, 1 is
      // one_text and 2 is view.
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
  // 200000 bytes are more than three blocks of 65536, so reading this one item makes channel 2
  // fetch several blocks while the view on channel 1 is held.
  file("U.TXT") = std::string(200000, 'u') + "\r\n";
  rt::file_open("T.TXT", 1, -1, OpenMode::Input);
  for (const char* expected : {"plain item", "quoted, item"}) {
    rt::TextView item = rt::file_read_item_view(1);
    rt::file_open("U.TXT", 2, -1, OpenMode::Input);
    rt::file_read_item(2);
    // Channel 2 must be closed here because the second pass opens it again.
    rt::file_close({2});
    // The comparison waits until channel 2 has been opened, read and closed, as each of these
    // steps could disturb the memory behind the view.
    EXPECT_EQ(item, expected);
  }
  rt::file_close({1});
}

TEST_F(TextFileTest, a_viewed_item_whose_cr_ends_a_block_survives_the_next_block) {
  // The CR is the last byte of the first 64 KiB block; taking its LF reads the
  // next block into the buffer the item lay in.
  const size_t block = 65536;
  // "first" with its CR LF takes 7 bytes and the v's take 65528, together 65535, so the CR is byte
  // 65536 and its LF is byte 0 of the next block.
  file("T.TXT") = "first\r\n" + std::string(block - 8, 'v') + "\r\n" + std::string(block, 'w');
  rt::file_open("T.TXT", 1, -1, OpenMode::Input);
  // Moves past "first", so that the next item starts inside the buffer and runs up to the block
  // edge.
  rt::file_read_item_view(1);
  rt::TextView item = rt::file_read_item_view(1);
  // The item has 65528 characters but a text holds at most 32767, so the view shows the first
  // 32767 of them.
  EXPECT_EQ(item, std::string(32767, 'v'));
  // Starts with the first w, which shows that the LF at the start of the second block was taken
  // with the item before and the cut-off v's were skipped.
  EXPECT_EQ(rt::file_read_item_view(1), std::string(32767, 'w'));
  rt::file_close({1});
}

TEST_F(TextFileTest, an_item_beyond_the_longest_text_keeps_its_first_32767_characters) {
  // 200006 characters: five blanks, one H and 200000 x, far beyond the limit and longer than three
  // blocks.
  std::string huge = std::string(5, ' ') + "H" + std::string(200000, 'x');
  std::vector<std::string> items = items_of(huge + ",next\r\n\"" + huge + "\",after");
  ASSERT_EQ(items.size(), 4u);
  // Unquoted, the leading blanks are dropped before the cut, so the H comes first and 32766 x fill
  // the rest.
  EXPECT_EQ(items[0], "H" + std::string(32766, 'x'));
  // The characters beyond the limit are read and thrown away up to the comma; they do not come
  // back as a further item.
  EXPECT_EQ(items[1], "next");
  // Inside quotes the five blanks belong to the value, so the first 32767 characters include them.
  EXPECT_EQ(items[2], huge.substr(0, 32767));
  EXPECT_EQ(items[3], "after");
}

TEST_F(TextFileTest, a_long_value_is_cut_after_its_trailing_blanks_are_dropped) {
  // The value is formed first, then cut to 32767 characters: blanks inside the
  // first 32767 stay when the value goes on past them. The same whether the item
  // is taken from the buffer whole or collected byte by byte (a leading tab).
  const std::string a(32760, 'a');
  struct Row {
    std::string item, value;
  };
  // With 32760 a's, seven more characters fit. Row 1 goes on past its ten blanks to a b, so seven
  // blanks stay. Row 2 has nothing after its blanks and loses them all. In row 3 the b is
  // character 32768 and falls away, yet the blanks before it stay. Row 4 first loses three blanks,
  // then i and j.
  const Row rows[] = {
      {a + std::string(10, ' ') + "b", a + std::string(7, ' ')},
      {a + std::string(20, ' '), a},
      {a + std::string(7, ' ') + "b", a + std::string(7, ' ')},
      {a + "bcdefghij   ", a + "bcdefgh"},
  };
  for (const Row& row : rows) {
    for (const char* lead : {"", "\t"}) {
      SCOPED_TRACE(std::to_string(row.item.size()) + (*lead ? " after a tab" : ""));
      // The item "next" shows that the whole long line was consumed, including the part that was
      // cut off.
      EXPECT_EQ(items_of(lead + row.item + "\r\nnext\r\n"),
                (std::vector<std::string>{row.value, "next"}));
    }
  }
}

TEST_F(TextFileTest, reading_at_the_end_raises_input_past_end) {
  // Blanks with no line end after them make no item: the read skips them and meets the end of the
  // file or the Ctrl-Z. A line of blanks closed by CR LF is different and gives one empty item.
  for (const char* content : {"", "   ", "\032data", "  \x1A"}) {
    SCOPED_TRACE(content);
    file("T.TXT") = content;
    rt::file_open("T.TXT", 1, -1, OpenMode::Input);
    // Running past the end is not a refused call of the file system, and so it does not close the
    // channel as a failing read does.
    EXPECT_EQ(error_of([] { rt::file_read_item(1); }), rt::kInputPastEndOfFile);
    EXPECT_TRUE(rt::file_at_end(1)) << "the channel stays open, at its end";
    rt::file_close({1});
  }
}

TEST_F(TextFileTest, end_test_consumes_nothing) {
  file("T.TXT") = "a,b";
  rt::file_open("T.TXT", 1, -1, OpenMode::Input);
  EXPECT_FALSE(rt::file_at_end(1));
  // Asked twice in a row, because a test that fetched a byte and lost it would make the next item
  // wrong or missing.
  EXPECT_FALSE(rt::file_at_end(1));
  EXPECT_EQ(rt::file_read_item(1), "a");
  EXPECT_FALSE(rt::file_at_end(1));
  EXPECT_EQ(rt::file_read_item(1), "b");
  // The last item has no CR LF, so the end of the content alone closes it.
  EXPECT_TRUE(rt::file_at_end(1));
}

TEST_F(TextFileTest, wrong_modes_and_channels_for_reading_and_writing) {
  file("IN.TXT") = "x";
  rt::file_open("IN.TXT", 1, -1, OpenMode::Input);
  rt::file_open("OUT.TXT", 2, -1, OpenMode::Output);
  rt::file_open("APP.TXT", 3, -1, OpenMode::Append);
  EXPECT_EQ(error_of([] { rt::file_sink(1); }), rt::kBadFileMode);
  // Reading from a channel opened for Output or Append reports the end of input, while the end
  // test on the same channels reports a bad mode. The two codes differ on purpose in these checks
  // and must not be merged.
  EXPECT_EQ(error_of([] { rt::file_read_item(2); }), rt::kInputPastEndOfFile);
  EXPECT_EQ(error_of([] { rt::file_read_item(3); }), rt::kInputPastEndOfFile);
  EXPECT_EQ(error_of([] { rt::file_at_end(2); }), rt::kBadFileMode);
  EXPECT_EQ(error_of([] { rt::file_at_end(3); }), rt::kBadFileMode);
  // Number 4 lies in the valid range but is not open; 0, 256 and -1 are numbers that file_open
  // refuses as well. Both kinds give the same code.
  for (int channel : {0, 4, 255, 256, -1}) {
    SCOPED_TRACE(channel);
    EXPECT_EQ(error_of([&] { rt::file_read_item(channel); }), rt::kBadFileNameOrNumber);
    EXPECT_EQ(error_of([&] { rt::file_at_end(channel); }), rt::kBadFileNameOrNumber);
    EXPECT_EQ(error_of([&] { rt::file_sink(channel); }), rt::kBadFileNameOrNumber);
    EXPECT_EQ(error_of([&] { rt::file_length(channel); }), rt::kBadFileNameOrNumber);
  }
  // None of the refused calls above may have closed a channel.
  EXPECT_TRUE(is_open(1) && is_open(2) && is_open(3));
}

// ---------------------------------------------------------------------------
// Writing

TEST_F(TextFileTest, output_replaces_the_file_at_its_first_flush) {
  file("OUT.TXT") = "old content that is longer";
  rt::file_open("out.txt", 1, -1, OpenMode::Output);
  // Opening for Output leaves the old content in place; it is cut when the channel first flushes,
  // here at the close.
  EXPECT_EQ(file("OUT.TXT"), "old content that is longer") << "nothing is cut before a flush";
  put(1, "new");
  rt::file_sink(1).line_end();
  rt::file_close({1});
  EXPECT_EQ(file("OUT.TXT"), "new\r\n");
}

TEST_F(TextFileTest, output_closed_at_once_leaves_an_empty_file) {
  file("OLD.TXT") = "something";
  rt::file_open("OLD.TXT", 1, -1, OpenMode::Output);
  rt::file_open("NEW.TXT", 2, -1, OpenMode::Output);
  // Output creates a missing file at the opening already. This has to be asked before
  // file("NEW.TXT"), which would add the entry itself.
  EXPECT_TRUE(exists("NEW.TXT"));
  rt::file_close_all();
  // Nothing was written, so the close itself has to cut the old content.
  EXPECT_EQ(file("OLD.TXT"), "");
  EXPECT_EQ(file("NEW.TXT"), "");
}

TEST_F(TextFileTest, output_of_many_blocks_arrives_whole) {
  std::string text;
  // 300000 bytes are more than four blocks of 65536, and the numbered lines make a swapped or
  // repeated block visible.
  for (int i = 0; text.size() < 300000; ++i) text += "line " + std::to_string(i) + "\r\n";
  rt::file_open("BIG.TXT", 1, -1, OpenMode::Output);
  // Pieces of 1000 bytes do not divide a block evenly, so some of them lie across a block edge and
  // must be split without loss.
  for (size_t at = 0; at < text.size(); at += 1000) put(1, text.substr(at, 1000));
  rt::file_close({1});
  EXPECT_EQ(file("BIG.TXT"), text);
}

TEST_F(TextFileTest, sink_column_counts_printable_bytes_in_eight_bits) {
  rt::file_open("OUT.TXT", 1, -1, OpenMode::Output);
  // The column starts at 1 and each printable byte adds one, so 200 bytes lead to 201. It runs in
  // a circle of 256, even though the width is 255.
  rt::PrintSink& sink = rt::file_sink(1);
  EXPECT_EQ(sink.width(), 255);
  EXPECT_EQ(sink.column(), 1);
  put(1, std::string(200, 'x'));
  EXPECT_EQ(sink.column(), 201);
  sink.line_end();
  EXPECT_EQ(sink.column(), 1);
  put(1, "ab\n");
  EXPECT_EQ(sink.column(), 3) << "an LF leaves the column";
  put(1, std::string("\t\x01\x1B", 3));
  EXPECT_EQ(sink.column(), 3) << "control bytes leave the column";
  // From column 3 the x leads to 4, the CR back to 1 and the y to 2.
  put(1, "x\ry");
  EXPECT_EQ(sink.column(), 2) << "a CR inside a run goes back to column 1";
  // From column 2, 255 bytes would lead to 257, which is 256 too many and comes out as 1.
  put(1, std::string(255, 'z'));
  EXPECT_EQ(sink.column(), 1) << "256 advances come back to column 1";
  // The CR discards the 40 a's, the 39 b's lead from 1 to 40, and the control byte at the end adds
  // nothing.
  put(1, std::string(40, 'a') + "\r" + std::string(39, 'b') + "\x01");
  EXPECT_EQ(sink.column(), 40) << "the same in a long run";
  rt::file_close({1});
  // Bytes that leave the column alone still reach the file: after the 200 x come the CR LF of
  // line_end and the LF of "ab\n".
  EXPECT_EQ(file("OUT.TXT").substr(200, 5), "\r\nab\n");
}

TEST_F(TextFileTest, sink_column_sees_only_the_bytes_just_written) {
  // A block of CRs is written out, and its bytes stay behind in the output
  // block: the short writes after it count only their own bytes, whatever
  // their length and wherever in the block they land.
  rt::file_open("OUT.TXT", 1, -1, OpenMode::Output);
  rt::PrintSink& sink = rt::file_sink(1);
  // Exactly one full block, so the next write starts again at the beginning of the block, on top
  // of the old CRs. Counting even one of those would throw the column back to 1.
  put(1, std::string(65536, '\r'));
  put(1, "a");
  EXPECT_EQ(sink.column(), 2);
  int expected = 2;
  for (size_t n = 1; n <= 40; ++n) {
    put(1, std::string(n, 'x'));
    // Counts from zero, wraps at 256 and goes back to counting from one. After n = 22 the column
    // is 255; 23 more give 254 + 23 = 277, which is 21 after the wrap, so column 22.
    expected = (expected - 1 + int(n)) % 256 + 1;
    ASSERT_EQ(sink.column(), expected) << n;
  }
  rt::file_close({1});
  // The block, the one a, and 1 + 2 + ... + 40 = 820 x.
  EXPECT_EQ(file("OUT.TXT").size(), 65536u + 1 + 40 * 41 / 2);
}

// ---------------------------------------------------------------------------
// Append

TEST_F(TextFileTest, append_places_the_write_position) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  };
  // 301 bytes with the Ctrl-Z at offset 0. The last 128 bytes start at offset 173, so it is not
  // found and the new text goes to the very end.
  const std::string long_text = "\x1A" + std::string(300, 'a');
  // Writing starts at the first Ctrl-Z found in the last 128 bytes and overwrites without cutting.
  // In "ab\032cd\032efgh" the word NEW replaces the Ctrl-Z, c and d. The last row has 200 bytes,
  // so the search starts at offset 72, just on the Ctrl-Z; NEW covers it and two b's, leaving 125
  // of 127.
  const Case cases[] = {
      {"empty file", "", "NEW"},
      {"plain end", "line\r\n", "line\r\nNEW"},
      {"over a final Ctrl-Z", "line\r\n\x1A", "line\r\nNEW"},
      {"over the first Ctrl-Z, the rest stays", "ab\032cd\032efgh", "abNEW\032efgh"},
      {"a Ctrl-Z before the last 128 bytes is not looked at", long_text, long_text + "NEW"},
      {"a Ctrl-Z at the start of the last 128 bytes",
       std::string(72, 'a') + "\x1A" + std::string(127, 'b'),
       std::string(72, 'a') + "NEW" + std::string(125, 'b')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    file("LOG.DEF") = c.before;
    rt::file_open("LOG.DEF", 2, -1, OpenMode::Append);
    put(2, "NEW");
    rt::file_close({2});
    EXPECT_EQ(file("LOG.DEF"), c.after);
  }
}

TEST_F(TextFileTest, append_creates_a_missing_file) {
  rt::file_open("UPLOADLG.DEF", 2, -1, OpenMode::Append);
  put(2, "first");
  rt::file_close({2});
  EXPECT_EQ(file("UPLOADLG.DEF"), "first");
}

// ---------------------------------------------------------------------------
// Opening

TEST_F(TextFileTest, open_checks_run_in_order) {
  file("X") = "x";
  // Channel 7 stays open through the whole table, for the row that opens it again and for the
  // count of handles at the end.
  rt::file_open("X", 7, -1, OpenMode::Input);
  struct Case {
    const char* name;
    std::string file_name;
    int channel;
    int record_length;
    OpenMode mode;
    int code;
  };
  // Many rows carry two faults and expect the code of the one that is checked first. The order
  // they fix is the name with its drive, the channel number, whether that channel is open, the
  // record length, then the mode a device allows, and last the options of a printer. Moving a
  // check changes which error a program sees.
  const Case cases[] = {
      {"empty name before channel", "", 0, 0, OpenMode::Input, rt::kBadFileNameOrNumber},
      {"bad name before channel", "A<B", 0, -1, OpenMode::Input, rt::kBadFileName},
      {"unknown drive before channel", "Q:X", 0, -1, OpenMode::Input, rt::kDeviceUnavailable},
      {"channel 0", "X", 0, -1, OpenMode::Input, rt::kBadFileNameOrNumber},
      {"channel 256", "X", 256, -1, OpenMode::Input, rt::kBadFileNameOrNumber},
      {"negative channel", "X", -3, -1, OpenMode::Input, rt::kBadFileNameOrNumber},
      {"open channel before record length", "X", 7, 0, OpenMode::Input, rt::kFileAlreadyOpen},
      {"record length 0", "X", 1, 0, OpenMode::Input, rt::kIllegalFunctionCall},
      {"record length -2", "X", 1, -2, OpenMode::Random, rt::kIllegalFunctionCall},
      {"record length before device mode", "KYBD:", 1, 0, OpenMode::Output,
       rt::kIllegalFunctionCall},
      {"device channel before mode", "KYBD:", 0, -1, OpenMode::Output, rt::kBadFileNameOrNumber},
      {"keyboard for output", "KYBD:", 1, -1, OpenMode::Output, rt::kBadFileMode},
      {"device names ignore case", "kybd:", 1, -1, OpenMode::Append, rt::kBadFileMode},
      {"screen for input", "SCRN:", 1, -1, OpenMode::Input, rt::kBadFileMode},
      {"console for random", "CONS:", 1, -1, OpenMode::Random, rt::kBadFileMode},
      {"printer for input", "LPT2:", 1, -1, OpenMode::Input, rt::kBadFileMode},
      {"printer mode before options", "LPT1:X", 1, -1, OpenMode::Input, rt::kBadFileMode},
      {"printer options", "LPT1:FAST", 1, -1, OpenMode::Output, rt::kBadFileName},
      {"printer options BIN and more", "LPT3:BIN X", 1, -1, OpenMode::Output, rt::kBadFileName},
      {"pipe", "PIPE:", 1, -1, OpenMode::Input, rt::kDeviceUnavailable},
      {"pipe for output", "pipe:x", 1, -1, OpenMode::Output, rt::kDeviceUnavailable},
      {"missing file for input", "NONE.TXT", 1, -1, OpenMode::Input, rt::kFileNotFound},
      {"missing directory for input", "NODIR\\A", 1, -1, OpenMode::Input, rt::kPathNotFound},
      {"missing directory for output", "NODIR\\A", 1, -1, OpenMode::Output, rt::kPathNotFound},
      {"missing directory for append", "NODIR\\A", 1, -1, OpenMode::Append, rt::kPathNotFound},
      {"missing directory for random", "NODIR\\A", 1, -1, OpenMode::Random, rt::kPathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(error_of([&] { rt::file_open(c.file_name, c.channel, c.record_length, c.mode); }),
              c.code);
    // Asked after each row, so that a refused opening cannot leave channel 1 half open and spoil
    // the rows after it.
    EXPECT_FALSE(is_open(1));
  }
  EXPECT_EQ(files.open_handles(), 1u) << "only channel 7 holds a handle";
  EXPECT_FALSE(exists("NONE.TXT"));
}

TEST_F(TextFileTest, a_writer_needs_the_file_for_itself) {
  file("UPLOADLG.DEF") = "line\r\n";
  rt::file_open("UPLOADLG.DEF", 1, -1, OpenMode::Input);
  // The other spelling, in lower case here and with the full path below, leads to the same
  // normalised name, and that is what decides whether the file is already open.
  EXPECT_EQ(error_of([] { rt::file_open("uploadlg.def", 2, -1, OpenMode::Output); }),
            rt::kFileAlreadyOpen);
  EXPECT_EQ(error_of([] { rt::file_open("C:\\UPLOADLG.DEF", 2, -1, OpenMode::Append); }),
            rt::kFileAlreadyOpen);
  // Further Input and Random channels may share the file with a reader; only Output and Append
  // were refused above.
  rt::file_open("UPLOADLG.DEF", 2, -1, OpenMode::Input);
  rt::file_open("UPLOADLG.DEF", 3, -1, OpenMode::Random);
  EXPECT_EQ(rt::file_read_item(1), "line") << "the other channels are untouched";
  EXPECT_EQ(file("UPLOADLG.DEF"), "line\r\n");
  // An empty list closes all channels.
  rt::file_close({});
  rt::file_open("UPLOADLG.DEF", 1, -1, OpenMode::Append);
  EXPECT_EQ(error_of([] { rt::file_open("UPLOADLG.DEF", 2, -1, OpenMode::Input); }), -1)
      << "a reader may join a writer";
}

TEST_F(TextFileTest, open_errors_of_each_mode) {
  // One refused or failing call of the file system, and what each mode makes of it.
  struct Case {
    const char* name;
    OpenMode mode;
    // Decides which way the opening goes: with the file present the open call itself fails,
    // without it the runtime goes on to create the file and that call fails.
    bool exists;
    FileCall call;
    DosError error;
    int code;
  };
  // One error can have a different code in each mode, so the mapping cannot be a single table.
  // Running out of handles gives kFileNotFound for Input, kTooManyFiles for Output, and
  // kPathFileAccessError for Append and Random.
  const Case cases[] = {
      {"input: refused", OpenMode::Input, true, FileCall::open, DosError::access_denied,
       rt::kPathFileAccessError},
      {"input: held by another program", OpenMode::Input, true, FileCall::open,
       DosError::sharing_violation, rt::kPermissionDenied},
      {"input: locked", OpenMode::Input, true, FileCall::open, DosError::lock_violation,
       rt::kPermissionDenied},
      {"input: no handles", OpenMode::Input, true, FileCall::open, DosError::no_handles,
       rt::kFileNotFound},
      {"input: drive not ready", OpenMode::Input, true, FileCall::open, DosError::drive_not_ready,
       rt::kDiskNotReady},
      {"input: unknown medium", OpenMode::Input, true, FileCall::open, DosError::unknown_media,
       rt::kDiskMediaError},
      {"input: drive failure", OpenMode::Input, true, FileCall::open, DosError::device_error,
       rt::kDeviceIOError},
      {"output: refused", OpenMode::Output, true, FileCall::open, DosError::access_denied,
       rt::kPathFileAccessError},
      {"output: held", OpenMode::Output, true, FileCall::open, DosError::sharing_violation,
       rt::kPermissionDenied},
      {"output: no handles", OpenMode::Output, true, FileCall::open, DosError::no_handles,
       rt::kTooManyFiles},
      {"append: no handles", OpenMode::Append, true, FileCall::open, DosError::no_handles,
       rt::kPathFileAccessError},
      {"random: no handles", OpenMode::Random, true, FileCall::open, DosError::no_handles,
       rt::kPathFileAccessError},
      {"output: write-protected", OpenMode::Output, true, FileCall::open, DosError::write_protected,
       rt::kPermissionDenied},
      {"output: directory full", OpenMode::Output, false, FileCall::create,
       DosError::directory_full, rt::kTooManyFiles},
      {"append: directory full", OpenMode::Append, false, FileCall::create,
       DosError::directory_full, rt::kTooManyFiles},
      {"random: creation refused", OpenMode::Random, false, FileCall::create,
       DosError::access_denied, rt::kPathFileAccessError},
      {"output: creation missing", OpenMode::Output, false, FileCall::create, DosError::not_found,
       rt::kFileNotFound},
      {"output: creation without handles", OpenMode::Output, false, FileCall::create,
       DosError::no_handles, rt::kTooManyFiles},
      {"append: creation without handles", OpenMode::Append, false, FileCall::create,
       DosError::no_handles, rt::kPathFileAccessError},
      {"random: creation on a full disk", OpenMode::Random, false, FileCall::create,
       DosError::disk_full, rt::kPathFileAccessError},
      {"output: creation not ready", OpenMode::Output, false, FileCall::create,
       DosError::drive_not_ready, rt::kDiskNotReady},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A file left by the row before would be found by a row that needs it missing, and its create
    // call would not happen.
    files.files.clear();
    if (c.exists) file("F.TXT") = "content";
    // The count starts afresh with each arming, so 1 means the next call of that kind.
    files.fail_nth(c.call, 1, c.error);
    EXPECT_EQ(error_of([&] { rt::file_open("F.TXT", 1, -1, c.mode); }), c.code);
    EXPECT_FALSE(is_open(1));
    EXPECT_EQ(files.open_handles(), 0u);
    if (c.exists) {
      // A failed opening must leave the content alone, also for Output, which would otherwise
      // replace it.
      EXPECT_EQ(file("F.TXT"), "content");
    }
  }
}

TEST_F(TextFileTest, read_only_files_by_mode) {
  file("RO.TXT") = "kept";
  // The set holds full normalised names, like the file map.
  files.read_only.insert("C:\\RO.TXT");
  EXPECT_EQ(error_of([] { rt::file_open("RO.TXT", 1, -1, OpenMode::Output); }),
            rt::kPathFileAccessError);
  EXPECT_EQ(error_of([] { rt::file_open("RO.TXT", 1, -1, OpenMode::Append); }),
            rt::kPathFileAccessError);
  EXPECT_EQ(files.open_handles(), 0u);
  // Random falls back to the access it can get: here reading only.
  rt::file_open("RO.TXT", 1, 4, OpenMode::Random);
  // The record length of 4 matches the four bytes of content, so the record is full and needs no
  // padding.
  rt::record_get(1, 1);
  EXPECT_EQ(rt::record_text(1), "kept");
  // The opening succeeded with read access, so the lack of write access first shows when something
  // is written.
  EXPECT_EQ(error_of([] { put(1, "x"); }), rt::kPathFileAccessError);
  EXPECT_FALSE(is_open(1)) << "a refused write closes the channel";
  EXPECT_EQ(file("RO.TXT"), "kept");
  EXPECT_EQ(files.open_handles(), 0u);
}

TEST_F(TextFileTest, append_that_could_only_write_is_refused) {
  file("A.TXT") = "a";
  // Just the first open call is refused, and the next one gets the file for writing alone. Append
  // cannot use that: it has to read the end of the file to look for a Ctrl-Z.
  files.fail_nth(FileCall::open, 1, DosError::access_denied);
  EXPECT_EQ(error_of([] { rt::file_open("A.TXT", 1, -1, OpenMode::Append); }),
            rt::kPathFileAccessError);
  EXPECT_EQ(files.open_handles(), 0u) << "the write-only handle was closed again";
}

TEST_F(TextFileTest, random_falls_back_to_write_only_access) {
  file("R.DAT") = "abcd";
  // The same fallback as for Append, but Random accepts a handle that can only write. The missing
  // read access then shows at the first record_get, which closes the channel.
  files.fail_nth(FileCall::open, 1, DosError::access_denied);
  rt::file_open("R.DAT", 1, 2, OpenMode::Random);
  EXPECT_EQ(error_of([] { rt::record_get(1, 1); }), rt::kPathFileAccessError);
  EXPECT_FALSE(is_open(1));
}

TEST_F(TextFileTest, random_on_a_missing_file_creates_it_empty) {
  rt::file_open("CALLERS", 1, 64, OpenMode::Random);
  // Asked before file("CALLERS"), which would create the entry itself.
  EXPECT_TRUE(exists("CALLERS"));
  EXPECT_EQ(file("CALLERS"), "");
  EXPECT_EQ(rt::file_length(1), 0);
  // On a Random channel the end test reports whether the last record read came up short, not where
  // the file ends. An empty file is therefore not at its end until a read has been tried.
  EXPECT_FALSE(rt::file_at_end(1)) << "no record has been read short yet";
}

// ---------------------------------------------------------------------------
// DOS names

TEST_F(TextFileTest, names_are_normalised) {
  struct Case {
    const char* name;
    const char* full;
  };
  // Without a dot, characters 9 to 11 become the extension and the rest is dropped:
  // "abcdefghijklm" gives ABCDEFGH.IJK. Directories are cut the same way. Dot entries are
  // resolved, forward slashes stay as typed, and bytes above ASCII keep their case. "lpt1" without
  // a colon is an ordinary file name.
  const Case cases[] = {
      {"abcdefghij", "C:\\ABCDEFGH.IJ"},
      {"abcdefghijklm", "C:\\ABCDEFGH.IJK"},
      {"uploadlg.def", "C:\\UPLOADLG.DEF"},
      {"name.text", "C:\\NAME.TEX"},
      {"c:\\dir\\file.txt", "C:\\DIR\\FILE.TXT"},
      {"c:/dir/file", "C:/DIR/FILE"},
      {"\\a/b", "C:\\A/B"},
      {"directory\\x", "C:\\DIRECTOR.Y\\X"},
      {"dir\\..\\x", "C:\\X"},
      {".\\x\\.", "C:\\X"},
      {"a\\b\\..\\..\\c", "C:\\C"},
      {"*\\x", "C:\\*\\X"},
      {"C:", "C:\\"},
      {"my file", "C:\\MY FILE"},
      {"lpt1", "C:\\LPT1"},
      {"\xE9t\xE9", "C:\\\xE9T\xE9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rt::normalise_dos_name(c.name), c.full);
  }
}

TEST_F(TextFileTest, names_take_the_current_directory) {
  // Written without drive and without a leading backslash.
  files.current_dir = "BBS\\UPLOADS";
  EXPECT_EQ(rt::normalise_dos_name("x"), "C:\\BBS\\UPLOADS\\X");
  EXPECT_EQ(rt::normalise_dos_name("..\\x"), "C:\\BBS\\X");
  EXPECT_EQ(rt::normalise_dos_name("..\\..\\x"), "C:\\X");
  EXPECT_EQ(rt::normalise_dos_name("\\x"), "C:\\X");
  // A drive without a backslash still starts from the current directory; only a leading backslash
  // starts from the root.
  EXPECT_EQ(rt::normalise_dos_name("c:x"), "C:\\BBS\\UPLOADS\\X");
  // Two steps up reach the root from BBS\UPLOADS, so the third would leave it and is refused, not
  // ignored.
  EXPECT_EQ(error_of([] { rt::normalise_dos_name("..\\..\\..\\x"); }), rt::kBadFileName);
}

// "\ABCDEFGH" repeated: 9 characters a directory.
std::string deep_path(int directories) {
  std::string path;
  for (int i = 0; i < directories; ++i) path += "\\ABCDEFGH";
  return path;
}

TEST_F(TextFileTest, bad_names_are_refused) {
  // Some entries sit close to names that are accepted. "ABCDEFGHIJ.TXT" fails because a long name
  // is split only when it has no dot of its own, and wildcards fail in the last part though "*\x"
  // passes. The literal with \x01 is split because the B would count as a hex digit. deep_path(20)
  // is 180 characters, beyond the limit.
  const std::string bad[] = {
      "NAME.EXT.OLD",
      "*.TXT",
      "A?",
      "DIR\\F*",
      "A<B",
      "ABCDEFGHIJ.TXT",
      "..",
      "..\\X",
      "\\..",
      ".A",
      "..A",
      "...",
      "DIR\\.X\\Y",
      "A\"B",
      "A+B",
      "A,B",
      "A;B",
      "A=B",
      "A>B",
      "A[B",
      "A]B",
      "A|B",
      "AB:C",
      std::string("A\x01"
                  "B"),
      std::string("A\0B", 3),
      "A\tB",
      deep_path(20),
  };
  for (const std::string& name : bad) {
    SCOPED_TRACE(name);
    EXPECT_EQ(error_of([&] { rt::normalise_dos_name(name); }), rt::kBadFileName);
    EXPECT_EQ(error_of([&] { rt::file_open(name, 1, -1, OpenMode::Output); }), rt::kBadFileName);
  }
  // Each name was also opened for Output, which creates missing files, so an empty map shows that
  // the refusal came before any file was made.
  EXPECT_TRUE(files.files.empty());
}

TEST_F(TextFileTest, names_are_at_most_129_characters) {
  std::string dirs = deep_path(13);  // 2 + 117 characters with "C:"
  // 119 characters and the 10 of "\ABCDEF.IJ" make exactly 129. One more letter makes 130 and is
  // refused.
  EXPECT_EQ(rt::normalise_dos_name(dirs + "\\ABCDEF.IJ"), "C:" + dirs + "\\ABCDEF.IJ");
  EXPECT_EQ(error_of([&] { rt::normalise_dos_name(dirs + "\\ABCDEFG.IJ"); }), rt::kBadFileName);
  // The finished path would have just 121 characters, but it passes through 130 before the ".."
  // takes the last part away.
  EXPECT_EQ(error_of([&] { rt::normalise_dos_name(dirs + "\\ABCDEFG.IJ\\..\\X"); }),
            rt::kBadFileName)
      << "the limit holds while the path is copied";
}

TEST_F(TextFileTest, other_drives_are_unavailable) {
  // The drive is judged while the name is normalised, so opening for Input gives this code too and
  // not kFileNotFound.
  EXPECT_EQ(error_of([] { rt::normalise_dos_name("D:X"); }), rt::kDeviceUnavailable);
  EXPECT_EQ(error_of([] { rt::file_open("d:x", 1, -1, OpenMode::Output); }),
            rt::kDeviceUnavailable);
  EXPECT_EQ(error_of([] { rt::file_open("D:\\X", 1, -1, OpenMode::Input); }),
            rt::kDeviceUnavailable);
}

// ---------------------------------------------------------------------------
// Closing

TEST_F(TextFileTest, closing_skips_channels_that_are_not_open) {
  rt::file_open("A.TXT", 1, -1, OpenMode::Output);
  rt::file_open("B.TXT", 3, -1, OpenMode::Output);
  put(1, "one");
  put(3, "three");
  // Channel 2 is not open, and 300 and 0 are no channel numbers; closing passes over them without
  // an error, unlike reading or writing, which raises kBadFileNameOrNumber.
  rt::file_close({2, 3, 300, 0});
  EXPECT_EQ(file("B.TXT"), "three");
  // The file exists since its opening, but "one" has not been flushed yet.
  EXPECT_EQ(file("A.TXT"), "") << "channel 1 is still buffering";
  EXPECT_TRUE(is_open(1));
  rt::file_close({});
  EXPECT_EQ(file("A.TXT"), "one");
  EXPECT_EQ(files.open_handles(), 0u);
  rt::file_close({1});  // nothing left: no error
}

TEST_F(TextFileTest, a_failing_close_leaves_the_other_channels_to_close) {
  rt::file_open("A.TXT", 1, -1, OpenMode::Output);
  rt::file_open("B.TXT", 2, -1, OpenMode::Output);
  put(1, "aaa");
  put(2, "bbb");
  // The next write is the flush of channel 1, since closing all goes through the channels from the
  // lowest number. Its error ends the round, so channel 2 stays open with its text and a second
  // call is needed.
  files.fail_nth(FileCall::write, 1, DosError::disk_full);
  EXPECT_EQ(error_of([] { rt::file_close_all(); }), rt::kDiskFull);
  EXPECT_FALSE(is_open(1));
  EXPECT_TRUE(is_open(2));
  rt::file_close_all();
  // The buffered "aaa" is lost with the failed flush; the closed channel keeps nothing to try
  // again.
  EXPECT_EQ(file("A.TXT"), "");
  EXPECT_EQ(file("B.TXT"), "bbb");
  EXPECT_EQ(files.open_handles(), 0u);
}

// ---------------------------------------------------------------------------
// Refused reads and writes

TEST_F(TextFileTest, refused_writes_close_the_channel_first) {
  struct Case {
    const char* name;
    DosError error;
    // How many bytes fewer than asked the write takes. With DosError::none the call reports
    // success, so the shortfall alone must be noticed: 11 bytes less 2 leave "hello wor", and the
    // program sees a full disk.
    size_t short_by;
    int code;
    std::string left;
  };
  const Case cases[] = {
      {"disk full", DosError::disk_full, 0, rt::kDiskFull, ""},
      {"short write", DosError::none, 2, rt::kDiskFull, "hello wor"},
      {"permission denied", DosError::access_denied, 0, rt::kPathFileAccessError, ""},
      {"sharing violation", DosError::sharing_violation, 0, rt::kPermissionDenied, ""},
      {"write-protected", DosError::write_protected, 0, rt::kPermissionDenied, ""},
      {"drive failure", DosError::device_error, 0, rt::kDeviceIOError, ""},
      {"drive not ready", DosError::drive_not_ready, 0, rt::kDiskNotReady, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    file("OUT.TXT") = "old";
    rt::file_open("OUT.TXT", 1, -1, OpenMode::Output);
    put(1, "hello world");
    // The text is still in the buffer, so the write that fails is the one file_close makes.
    files.fail_nth(FileCall::write, 1, c.error, c.short_by);
    EXPECT_EQ(error_of([] { rt::file_close({1}); }), c.code);
    EXPECT_FALSE(is_open(1));
    EXPECT_EQ(files.open_handles(), 0u);
    // An empty result and not "old" shows that the flush cuts the file before it writes, so a
    // refused write does not bring the earlier content back.
    EXPECT_EQ(file("OUT.TXT"), c.left);
  }
}

TEST_F(TextFileTest, disk_full_in_a_later_block_keeps_the_blocks_before_it) {
  std::string text;
  for (int i = 0; text.size() < 400000; ++i) text += std::to_string(i) + ",";
  rt::file_open("OUT.TXT", 1, -1, OpenMode::Output);
  // The first write succeeds and the second fails. The error comes out of a put in the middle of
  // the loop, when a full buffer is written, not out of a close.
  files.fail_nth(FileCall::write, 2, DosError::disk_full);
  int code = error_of([&] {
    for (size_t at = 0; at < text.size(); at += 512) put(1, text.substr(at, 512));
  });
  EXPECT_EQ(code, rt::kDiskFull);
  EXPECT_FALSE(is_open(1));
  const std::string& left = file("OUT.TXT");
  EXPECT_GT(left.size(), 0u);
  EXPECT_LT(left.size(), text.size());
  // What is left must be an unbroken beginning of the text; its exact size depends on the size of
  // the writes and is not fixed here.
  EXPECT_EQ(left, text.substr(0, left.size()));
}

TEST_F(TextFileTest, refused_truncation_closes_the_channel) {
  file("OUT.TXT") = "old";
  rt::file_open("OUT.TXT", 1, -1, OpenMode::Output);
  // No text is waiting, so the truncation is the call the close depends on. When it is refused the
  // old content stays whole.
  files.fail_nth(FileCall::truncate, 1, DosError::write_protected);
  EXPECT_EQ(error_of([] { rt::file_close({1}); }), rt::kPermissionDenied);
  EXPECT_FALSE(is_open(1));
  EXPECT_EQ(file("OUT.TXT"), "old");
}

TEST_F(TextFileTest, refused_reads_close_the_channel_first) {
  struct Case {
    const char* name;
    DosError error;
    bool char_device;
    int code;
  };
  // The same access_denied becomes kPathFileAccessError on a disk file and kDeviceIOError on a
  // character device, so the kind of file has to be known when a read fails.
  const Case cases[] = {
      {"refused", DosError::access_denied, false, rt::kPathFileAccessError},
      {"locked", DosError::lock_violation, false, rt::kPermissionDenied},
      {"unknown medium", DosError::unknown_media, false, rt::kDiskMediaError},
      {"refused on a character device", DosError::access_denied, true, rt::kDeviceIOError},
      {"timeout on a character device", DosError::device_timeout, true, rt::kDeviceTimeout},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    file("IN.TXT") = "data\r\n";
    // The set outlives a row, and a name left in it would change the code expected from the next
    // one.
    files.char_devices.clear();
    if (c.char_device) files.char_devices.insert("C:\\IN.TXT");
    rt::file_open("IN.TXT", 1, -1, OpenMode::Input);
    files.fail_nth(FileCall::read, 1, c.error);
    EXPECT_EQ(error_of([] { rt::file_read_item(1); }), c.code);
    EXPECT_FALSE(is_open(1));
    EXPECT_EQ(files.open_handles(), 0u);
  }
}

TEST_F(TextFileTest, a_failing_append_position_opens_nothing) {
  file("LOG.DEF") = "abc";
  // Append reads the end of the file while opening, to find a Ctrl-Z. A failure there must give
  // the handle back before the error leaves file_open.
  files.fail_nth(FileCall::read, 1, DosError::device_error);
  EXPECT_EQ(error_of([] { rt::file_open("LOG.DEF", 2, -1, OpenMode::Append); }),
            rt::kDeviceIOError);
  EXPECT_FALSE(is_open(2));
  EXPECT_EQ(files.open_handles(), 0u);
}

// ---------------------------------------------------------------------------
// Records

TEST_F(TextFileTest, records_pad_a_short_last_record_and_mark_the_end) {
  // 64 + 64 + 2 = 130 bytes, so the third record has two bytes of its own.
  file("CALLERS") = std::string(64, 'a') + std::string(64, 'b') + "cc";
  rt::file_open("CALLERS", 1, 64, OpenMode::Random);
  // The view is fetched once and used after each record_get below. It relies on the channel
  // keeping one record buffer at one address for as long as it is open.
  std::string_view record = rt::record_text(1);
  ASSERT_EQ(record.size(), 64u);
  EXPECT_EQ(rt::file_length(1), 130);
  rt::record_get(1, 2);
  EXPECT_EQ(record, std::string(64, 'b')) << "the view shows the buffer's current content";
  EXPECT_FALSE(rt::file_at_end(1));
  rt::record_get(1, 3);
  // Padding with NUL must overwrite the b's left from record 2.
  EXPECT_EQ(record, "cc" + std::string(62, '\0'));
  EXPECT_TRUE(rt::file_at_end(1));
  rt::record_get(1, 1);
  EXPECT_EQ(record, std::string(64, 'a'));
  EXPECT_FALSE(rt::file_at_end(1)) << "a whole record clears the mark";
  // A record wholly past the end is no error: it reads as 64 NULs and sets the end mark.
  rt::record_get(1, 1000);
  EXPECT_EQ(record, std::string(64, '\0'));
  EXPECT_TRUE(rt::file_at_end(1));
  EXPECT_EQ(rt::record_text(1).data(), record.data());
}

TEST_F(TextFileTest, records_follow_a_file_that_grows) {
  file("CALLERS") = std::string(64, 'a') + "bb";
  rt::file_open("CALLERS", 1, 64, OpenMode::Random);
  rt::record_get(1, 2);
  EXPECT_TRUE(rt::file_at_end(1));
  // The 62 b's complete record 2, which had 2 bytes, and the 64 c's add record 3, for 192 in all.
  // The file changes behind the open channel, so the short read before must not be answered again
  // from memory.
  file("CALLERS") += std::string(62, 'b') + std::string(64, 'c');
  EXPECT_EQ(rt::file_length(1), 192) << "the length is asked afresh";
  rt::record_get(1, 2);
  EXPECT_EQ(rt::record_text(1), std::string(64, 'b'));
  rt::record_get(1, 3);
  EXPECT_EQ(rt::record_text(1), std::string(64, 'c'));
  EXPECT_FALSE(rt::file_at_end(1));
}

TEST_F(TextFileTest, many_records_read_in_order_and_out_of_order) {
  std::string content;
  for (int i = 0; i < 5000; ++i) content += std::string(64, char('A' + i % 26));
  file("CALLERS") = content;
  rt::file_open("CALLERS", 1, 64, OpenMode::Random);
  // 1024 records of 64 bytes fill 65536, so record 1025 is the first one past that edge. The steps
  // back to 3 and 2048 need data that lies before the last read.
  for (int n : {1, 2, 1025, 1026, 5000, 3, 4999, 2048}) {
    SCOPED_TRACE(n);
    rt::record_get(1, n);
    // Records count from 1 and the content from 0. Record 1025 has index 1024, which leaves 10
    // after division by 26, so it is made of K's.
    EXPECT_EQ(rt::record_text(1), std::string(64, char('A' + (n - 1) % 26)));
  }
  EXPECT_FALSE(rt::file_at_end(1));
  // The content ends exactly with record 5000, so this read finds no bytes at all and still counts
  // as short.
  rt::record_get(1, 5001);
  EXPECT_TRUE(rt::file_at_end(1));
}

TEST_F(TextFileTest, record_errors) {
  file("CALLERS") = "x";
  file("IN.TXT") = "x";
  rt::file_open("CALLERS", 1, 64, OpenMode::Random);
  rt::file_open("IN.TXT", 2, -1, OpenMode::Input);
  EXPECT_EQ(error_of([] { rt::record_get(1, 0); }), rt::kBadRecordNumber);
  EXPECT_EQ(error_of([] { rt::record_get(1, -5); }), rt::kBadRecordNumber);
  // Record 67108865 of 64 bytes starts at byte 2^32.
  EXPECT_EQ(error_of([] { rt::record_get(1, 67108865); }), rt::kBadRecordNumber);
  // Record 67108864 starts at 2^32 - 64, the last start below the limit. It lies far past the one
  // byte of the file, which is allowed, so no error is raised.
  EXPECT_EQ(error_of([] { rt::record_get(1, 67108864); }), -1);
  EXPECT_EQ(error_of([] { rt::record_get(2, 1); }), rt::kBadFileMode);
  EXPECT_EQ(error_of([] { rt::record_text(2); }), rt::kBadFileMode);
  EXPECT_EQ(error_of([] { rt::record_get(3, 1); }), rt::kBadFileNameOrNumber);
  EXPECT_EQ(error_of([] { rt::record_text(3); }), rt::kBadFileNameOrNumber);
  EXPECT_EQ(rt::file_length(2), 1);
}

TEST_F(TextFileTest, random_default_record_is_128_bytes_and_items_read_on_after_a_record) {
  file("R.DAT") = std::string(128, 'r') + "item one,item two\r\n";
  rt::file_open("R.DAT", 1, -1, OpenMode::Random);
  EXPECT_EQ(rt::record_text(1).size(), 128u);
  rt::record_get(1, 1);
  // Records and items share one position: record 1 ends at byte 128 and the first item starts
  // there.
  EXPECT_EQ(rt::file_read_item(1), "item one");
  EXPECT_EQ(rt::file_read_item(1), "item two");
  // The two items and the CR LF take 19 bytes, so the write must land at byte 147. Anything read
  // ahead into a buffer must not move that place.
  rt::file_sink(1).write("!", 1);
  rt::file_close({1});
  EXPECT_EQ(file("R.DAT"), std::string(128, 'r') + "item one,item two\r\n!");
}

TEST_F(TextFileTest, a_refused_record_read_closes_the_channel) {
  file("CALLERS") = std::string(64, 'a');
  rt::file_open("CALLERS", 1, 64, OpenMode::Random);
  files.fail_nth(FileCall::read, 1, DosError::sharing_violation);
  EXPECT_EQ(error_of([] { rt::record_get(1, 1); }), rt::kPermissionDenied);
  EXPECT_FALSE(is_open(1));
}

// ---------------------------------------------------------------------------
// Devices

TEST_F(TextFileTest, screen_device_writes_at_the_screen_width) {
  rt::file_open("SCRN:", 1, -1, OpenMode::Random);
  rt::PrintSink& sink = rt::file_sink(1);
  EXPECT_EQ(sink.width(), 80);
  EXPECT_EQ(error_of([] { rt::file_at_end(1); }), rt::kBadFileMode) << "Random acts as Output";
  sink.write("HI\x1A!", 4);
  EXPECT_EQ(sink.column(), 4);
  sink.line_end();
  EXPECT_EQ(sink.column(), 1);
  sink.write("NEXT", 4);
  rt::file_close({1});
  EXPECT_EQ(row(1), "HI!");
  EXPECT_EQ(row(2), "NEXT");
}

TEST_F(TextFileTest, console_device_is_a_255_column_screen) {
  rt::file_open("cons:", 1, -1, OpenMode::Output);
  rt::PrintSink& sink = rt::file_sink(1);
  EXPECT_EQ(sink.width(), 255);
  sink.write("ONE", 3);
  sink.line_end();
  sink.write("TWO", 3);
  EXPECT_EQ(sink.column(), 4);
  // Both rows are checked while the channel is open, so the text reaches the screen without
  // waiting for a close.
  EXPECT_EQ(row(1), "ONE");
  EXPECT_EQ(row(2), "TWO");
}

TEST_F(TextFileTest, printer_devices_and_the_printer_echo) {
  // Blanks around the option and its case do not matter, while "BIN X" is refused as a bad name.
  rt::file_open("LPT2: bin ", 1, -1, OpenMode::Output);
  rt::file_open("LPT1:", 2, -1, OpenMode::Random);
  put(1, std::string("page\x1A", 5));
  rt::file_sink(1).line_end();
  EXPECT_EQ(files.devices["LPT2"], "page\r\n") << "unbuffered, without Ctrl-Z";
  put(2, "two");
  // printer_write goes to the same LPT1 as channel 2 without using a channel. The texts keep the
  // order of the calls, and it still works once all channels are closed.
  rt::printer_write("echo", 4);
  rt::file_close({});
  rt::printer_write("!", 1);
  EXPECT_EQ(files.devices["LPT1"], "twoecho!");
}

TEST_F(TextFileTest, refused_printer_writes) {
  rt::file_open("LPT1:", 1, -1, OpenMode::Output);
  files.fail_nth(FileCall::write, 1, DosError::out_of_paper);
  // A printer has no buffer, so the error comes from the write itself and not from the close.
  EXPECT_EQ(error_of([] { put(1, "x"); }), rt::kOutOfPaper);
  EXPECT_FALSE(is_open(1));
  // The refused write closed channel 1, so it has to be opened again.
  rt::file_open("LPT1:", 1, -1, OpenMode::Output);
  // The one byte asked for is not taken and no error is reported. On a disk file such a short
  // write means kDiskFull, on a device kDeviceIOError.
  files.fail_nth(FileCall::write, 1, DosError::none, 1);
  EXPECT_EQ(error_of([] { put(1, "x"); }), rt::kDeviceIOError) << "a short write on a device";
  files.fail_nth(FileCall::write, 1, DosError::device_fault);
  EXPECT_EQ(error_of([] { rt::printer_write("x", 1); }), rt::kDeviceFault);
  files.fail_nth(FileCall::open_device, 1, DosError::device_timeout);
  EXPECT_EQ(error_of([] { rt::file_open("LPT3:", 1, -1, OpenMode::Output); }), rt::kDeviceTimeout);
}

TEST_F(TextFileTest, serial_port_lines_end_with_cr_alone) {
  rt::file_open("COM1:9600,N,8,1", 1, -1, OpenMode::Append);
  put(1, "AT");
  rt::file_sink(1).line_end();
  // The printer gets CR LF from the same line_end call, so the line ending belongs to the device
  // and not to the caller.
  EXPECT_EQ(files.devices["COM1"], "AT\r");
  EXPECT_EQ(error_of([] { rt::file_at_end(1); }), rt::kBadFileMode) << "Append acts as Output";
}

TEST_F(TextFileTest, keyboard_device_reads_keys_and_ends_items_at_cr) {
  // A CR from the keyboard ends an item with no LF behind it, and the comma splits as in a file:
  // the keys give abc, def and x.
  keyboard.type("abc\rdef,x\r");
  rt::file_open("KYBD:", 1, -1, OpenMode::Input);
  EXPECT_EQ(rt::file_read_item(1), "abc");
  EXPECT_EQ(rt::file_read_item(1), "def");
  EXPECT_EQ(rt::file_read_item(1), "x");
  // The keyboard has no file behind it, yet asking its length must not raise an error; is_open
  // depends on that.
  EXPECT_EQ(error_of([] { rt::file_length(1); }), -1);
}

TEST_F(TextFileTest, a_file_that_is_a_character_device) {
  files.char_devices.insert("C:\\CON");
  // The entry lets the opening find the name. Without a colon, "con" goes through the file system
  // and not through the runtime's own device names.
  file("CON") = "";
  rt::file_open("con", 1, -1, OpenMode::Append);
  EXPECT_EQ(error_of([] { rt::file_at_end(1); }), rt::kBadFileMode) << "Append becomes Output";
  // Armed and never used up: the closes below would raise this error if they tried to cut the
  // file, as an Output channel on a disk file does.
  files.fail_nth(FileCall::truncate, 1, DosError::device_error);  // a truncation would fail
  rt::file_close({1});
  rt::file_open("con", 1, -1, OpenMode::Output);
  // Ctrl-Z is written in octal because the b after \x1A would be taken as another hex digit.
  put(1, "a\032b");
  EXPECT_EQ(files.devices["C:\\CON"], "ab") << "unbuffered, without Ctrl-Z, never truncated";
  rt::file_close({1});
  EXPECT_EQ(files.devices["C:\\CON"], "ab");
}

}  // namespace
