// File: file_sink_test.cpp
// Writing through the file sink over files in memory: Output replacing its
// file, many blocks, and the column the sink counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "runtime/print.h"
#include "runtime/textfile.h"
#include "tests/runtime/textfile_fixture.h"

namespace {

using rt::OpenMode;
using testing_support::TextFileTest;

TEST_F(TextFileTest, output_replaces_the_file_at_its_first_flush) {
  file("OUT.TXT") = "old content that is longer";
  rt::file_open("out.txt", 1, -1, OpenMode::Output);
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
  EXPECT_TRUE(exists("NEW.TXT"));
  rt::file_close_all();
  EXPECT_EQ(file("OLD.TXT"), "");
  EXPECT_EQ(file("NEW.TXT"), "");
}

TEST_F(TextFileTest, output_of_many_blocks_arrives_whole) {
  std::string text;
  for (int i = 0; text.size() < 300000; ++i) text += "line " + std::to_string(i) + "\r\n";
  rt::file_open("BIG.TXT", 1, -1, OpenMode::Output);
  for (size_t at = 0; at < text.size(); at += 1000) put(1, text.substr(at, 1000));
  rt::file_close({1});
  EXPECT_EQ(file("BIG.TXT"), text);
}

TEST_F(TextFileTest, sink_column_counts_printable_bytes_in_eight_bits) {
  rt::file_open("OUT.TXT", 1, -1, OpenMode::Output);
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
  put(1, "x\ry");
  EXPECT_EQ(sink.column(), 2) << "a CR inside a run goes back to column 1";
  put(1, std::string(255, 'z'));
  EXPECT_EQ(sink.column(), 1) << "256 advances come back to column 1";
  put(1, std::string(40, 'a') + "\r" + std::string(39, 'b') + "\x01");
  EXPECT_EQ(sink.column(), 40) << "the same in a long run";
  rt::file_close({1});
  EXPECT_EQ(file("OUT.TXT").substr(200, 5), "\r\nab\n");
}

TEST_F(TextFileTest, sink_column_sees_only_the_bytes_just_written) {
  // A block of CRs is written out, and its bytes stay behind in the output
  // block: the short writes after it count only their own bytes, whatever
  // their length and wherever in the block they land.
  rt::file_open("OUT.TXT", 1, -1, OpenMode::Output);
  rt::PrintSink& sink = rt::file_sink(1);
  put(1, std::string(65536, '\r'));
  put(1, "a");
  EXPECT_EQ(sink.column(), 2);
  int expected = 2;
  for (size_t n = 1; n <= 40; ++n) {
    put(1, std::string(n, 'x'));
    expected = (expected - 1 + int(n)) % 256 + 1;
    ASSERT_EQ(sink.column(), expected) << n;
  }
  rt::file_close({1});
  EXPECT_EQ(file("OUT.TXT").size(), 65536u + 1 + 40 * 41 / 2);
}

// Tab blanks through the sink: filled into the buffer, or, where the buffer has
// not room for them all, written as text around a flush; the column moves by
// their count either way.
TEST_F(TextFileTest, tab_blanks_arrive_whole_and_move_the_column) {
  rt::file_open("OUT.TXT", 1, -1, OpenMode::Output);
  rt::PrintSink& sink = rt::file_sink(1);
  put(1, "ab");
  rt::print_tab(sink, 10);
  EXPECT_EQ(sink.column(), 10);
  rt::print_tab(sink, 5);
  EXPECT_EQ(sink.column(), 5) << "left of the column: a line end, then blanks";
  put(1, std::string(65500, '\r'));
  rt::print_tab(sink, 100);
  EXPECT_EQ(sink.column(), 100) << "blanks beyond the buffer's room";
  put(1, "y");
  rt::file_close({1});
  EXPECT_EQ(file("OUT.TXT"), "ab" + std::string(7, ' ') + "\r\n" + std::string(4, ' ') +
                                 std::string(65500, '\r') + std::string(99, ' ') + "y");
}

// The bytes and the column of a file's print items, one byte at a time: what
// the items' own stores into the room must give.
struct FileItemsModel {
  std::string out;
  unsigned col0 = 0;  // the column less one, in 8 bits

  void text(const std::string& t) {
    for (char c : t) {
      out += c;
      if (c == '\r') {
        col0 = 0;
      } else if (static_cast<uint8_t>(c) >= 0x20) {
        col0 = (col0 + 1) & 0xFF;
      }
    }
  }
  void tab(int n) {
    int target0 = std::max(n, 1) - 1;
    if (target0 >= 255) target0 %= 255;
    if (target0 < int(col0)) text("\r\n");
    text(std::string(size_t(target0) - col0, ' '));
  }
};

// Random texts (some with control bytes), tabs near the column and far from
// it, and line ends, many blocks long: the items land at every place of the
// room and across its end, and give the plain model's bytes and column.
TEST_F(TextFileTest, print_items_give_the_plain_bytes_and_column_wherever_they_land) {
  rt::file_open("OUT.TXT", 1, -1, OpenMode::Output);
  rt::PrintSink& sink = rt::file_sink(1);
  FileItemsModel model;
  std::mt19937 random(17);
  auto below = [&](unsigned n) { return int(random() % n); };
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyz0123456789 .:\\";
  while (model.out.size() < 400000) {
    const int kind = below(10);
    if (kind < 5) {
      std::string t(size_t(below(41)), 'x');
      for (char& c : t) c = below(20) == 0 ? "\r\n\x01\x1b"[below(4)] : alphabet[size_t(below(40))];
      if (below(50) == 0) t = std::string(size_t(below(9000)), 'y');
      rt::print_text(sink, t);
      model.text(t);
    } else if (kind < 8) {
      // Mostly up to 40 columns ahead; also behind, at the column, past 255
      // and at no column at all.
      const int n = below(4) != 0 ? int(model.col0) + 1 + below(41) - below(3) : below(300) - 3;
      rt::print_tab(sink, n);
      model.tab(n);
    } else {
      rt::print_end_line(sink);
      model.text("\r\n");
    }
    ASSERT_EQ(sink.column(), int(model.col0) + 1) << "after " << model.out.size() << " bytes";
  }
  rt::file_close({1});
  EXPECT_EQ(file("OUT.TXT"), model.out);
}

// A print line's items one at a time, as the line must give them.
void print_item(rt::PrintSink& sink, const std::string& text) {
  rt::print_text(sink, text);
}
void print_item(rt::PrintSink& sink, rt::Tab tab) {
  rt::print_tab(sink, tab.column);
}
void print_item(rt::PrintSink& sink, float number) {
  rt::print_number(sink, number);
}
template <typename... Items>
void print_items_one_by_one(rt::PrintSink& sink, const Items&... items) {
  (print_item(sink, items), ...);
  rt::print_end_line(sink);
}

// Tabs in a print line on a file, where the line's own column must agree with
// the sink's: after control bytes, past 255 columns, behind the column.
TEST_F(TextFileTest, print_line_tabs_move_as_print_tab_does) {
  struct Case {
    const char* name;
    std::string before;  // the text before the tab
    int n;
    std::string expected;  // the bytes of the text and the tab
  };
  const std::string x300(300, 'x');
  const Case cases[] = {
      {"forward", std::string(10, 'x'), 33, std::string(10, 'x') + std::string(22, ' ')},
      {"to the column", std::string(32, 'x'), 33, std::string(32, 'x')},
      {"32 ahead", "", 33, std::string(32, ' ')},
      {"33 ahead", "", 34, std::string(33, ' ')},
      {"back", std::string(40, 'x'), 33, std::string(40, 'x') + "\r\n" + std::string(32, ' ')},
      {"past 256", x300, 33, x300 + "\r\n" + std::string(32, ' ')},
      {"wrapped before", std::string(270, 'x'), 33, std::string(270, 'x') + std::string(18, ' ')},
      // 290 characters leave the column at 35; 300 is column 45 of a line.
      {"beyond 255, wrapped", std::string(290, 'x'), 300,
       std::string(290, 'x') + std::string(10, ' ')},
      {"after a CR", "abc\rde", 5, "abc\rde  "},
      {"after control bytes", "ab\x01\x1b\tc", 5, "ab\x01\x1b\tc "},
      {"zero", "", 0, ""},
      {"negative", "xxxxx", -7, "xxxxx\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rt::file_open("OUT.TXT", 1, -1, OpenMode::Output);
    rt::print_line(rt::file_sink(1), c.before, rt::Tab{c.n}, "y");
    rt::file_close({1});
    EXPECT_EQ(file("OUT.TXT"), c.expected + "y\r\n");
  }
}

// A bulletin-like line that ends at every place near the end of the write
// buffer, and one that runs past it: the same bytes wherever it lands.
TEST_F(TextFileTest, print_line_near_the_room_end_gives_the_same_bytes) {
  const std::string line = "{C1GAME4179.ZIP" + std::string(17, ' ') + "{C2TOM WOLFE" +
                           std::string(10, ' ') + "{C312-21-2026 {C408:48 PM\r\n";
  for (size_t left = 0; left <= 200; ++left) {
    SCOPED_TRACE(left);
    const std::string filler = std::string(64 * 1024 - left - 2, 'f') + "\r\n";
    rt::file_open("OUT.TXT", 1, -1, OpenMode::Output);
    rt::PrintSink& sink = rt::file_sink(1);
    rt::print_text(sink, filler);
    rt::print_line(sink, "{C1", "GAME4179.ZIP", rt::Tab{33}, "{C2", "TOM WOLFE", rt::Tab{55}, "{C3",
                   "12-21-2026", rt::Tab{69}, "{C4", "08:48 PM");
    rt::print_line(sink, "{C1", "GAME4179.ZIP", rt::Tab{33}, "{C2", "TOM WOLFE", rt::Tab{55}, "{C3",
                   "12-21-2026", rt::Tab{69}, "{C4", "08:48 PM");
    rt::file_close({1});
    ASSERT_EQ(file("OUT.TXT"), filler + line + line);
  }
}

// Random lines of several shapes (texts with control bytes, long ones, tabs
// ahead, behind and out of the line, numbers), some after a text already on the line,
// many blocks long: a print line gives what its items give one at a time.
TEST_F(TextFileTest, print_line_gives_the_bytes_of_its_items_one_at_a_time) {
  rt::file_open("LINE.TXT", 1, -1, OpenMode::Output);
  rt::file_open("ITEMS.TXT", 2, -1, OpenMode::Output);
  rt::PrintSink& line = rt::file_sink(1);
  rt::PrintSink& items = rt::file_sink(2);
  std::mt19937 random(29);
  auto below = [&](unsigned n) { return int(random() % n); };
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyz0123456789 .:\\";
  auto text = [&] {
    std::string t(size_t(below(below(8) == 0 ? 40 : 16)), 'x');
    for (char& c : t) c = below(60) == 0 ? "\r\n\x01\x1b"[below(4)] : alphabet[size_t(below(40))];
    if (below(100) == 0) t = std::string(size_t(below(600)), 'y');
    return t;
  };
  auto tab = [&] { return rt::Tab{below(8) != 0 ? 1 + below(90) : below(300) - 3}; };
  // Counters mostly, and now and then a negative one or a fraction.
  auto number = [&] {
    const float whole = float(below(below(4) == 0 ? 20000000 : 1000));
    return below(8) == 0 ? -whole / 8 : whole;
  };
  for (int lines = 0; lines < 20000; ++lines) {
    if (below(4) == 0) {
      const std::string before = text();
      rt::print_text(line, before);
      rt::print_text(items, before);
    }
    const std::string a = text(), b = text(), c = text(), d = text(), e = text(), f = text(),
                      g = text(), h = text();
    const rt::Tab s = tab(), t = tab(), u = tab();
    switch (below(5)) {
      case 4: {
        const float x = number(), y = number();
        rt::print_line(line, a, x, s, y, b);
        print_items_one_by_one(items, a, x, s, y, b);
        break;
      }
      case 0:
        rt::print_line(line, a, b, s, c, d, t, e, f, u, g, h);
        print_items_one_by_one(items, a, b, s, c, d, t, e, f, u, g, h);
        break;
      case 1:
        rt::print_line(line, a, s, t, b);
        print_items_one_by_one(items, a, s, t, b);
        break;
      case 2:
        rt::print_line(line, s, a);
        print_items_one_by_one(items, s, a);
        break;
      default:
        rt::print_line(line);
        print_items_one_by_one(items);
        break;
    }
  }
  rt::file_close({1, 2});
  EXPECT_EQ(file("LINE.TXT"), file("ITEMS.TXT"));
}

// A flush before the close hands the file whole lines only, so that a program
// killed at any moment leaves whole lines; a single line longer than the buffer
// is written as it fills.
TEST_F(TextFileTest, flushes_before_the_close_write_whole_lines) {
  file("LOG.DEF") = "OLD\r\n";
  rt::file_open("LOG.DEF", 1, -1, OpenMode::Append);
  std::string text = "OLD\r\n";
  size_t flushes = 0;
  for (int i = 0; text.size() < 300000; ++i) {
    std::string line = "C:\\UP\\F" + std::to_string(i) + ".ZIP  CALLER " + std::to_string(i);
    put(1, line);
    rt::file_sink(1).line_end();
    text += line + "\r\n";
    const std::string& now = file("LOG.DEF");
    if (now.size() == 5) continue;
    ++flushes;
    ASSERT_EQ(now.back(), '\n') << "a line written in part, after " << now.size() << " bytes";
    ASSERT_EQ(now, text.substr(0, now.size()));
  }
  EXPECT_GT(flushes, 3u);
  const std::string long_line(150000, 'x');
  put(1, long_line);
  EXPECT_GE(file("LOG.DEF").size(), text.size() + 65536 / 2) << "a long line waits for nothing";
  rt::file_close({1});
  EXPECT_EQ(file("LOG.DEF"), text + long_line) << "the close writes the rest, unended";
}

}  // namespace
