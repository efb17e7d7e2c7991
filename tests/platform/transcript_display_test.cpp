// File: transcript_display_test.cpp
// The screen as a transcript: rows as they scroll off, the screen at each clear and
// at the end, glyphs in UTF-8 without trailing blanks; a closed reader is harmless.
#include "platform/transcript_display.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "platform/cp437.h"
#include "platform/host_terminal.h"
#include "tests/support/vector_widths.h"

namespace {

using platform::TranscriptDisplay;

// A transcript written to a temporary file, read back whole.
class TranscriptTest : public ::testing::Test {
 protected:
  TranscriptTest() {
    char name[] = "/tmp/transcript_test_XXXXXX";
    fd = mkstemp(name);
    path = name;
  }
  ~TranscriptTest() override {
    ::close(fd);
    std::remove(path.c_str());
  }
  std::string written() const {
    std::string text;
    char buffer[65536];
    ssize_t n;
    for (off_t at = 0; (n = pread(fd, buffer, sizeof buffer, at)) > 0; at += n) {
      text.append(buffer, static_cast<size_t>(n));
    }
    return text;
  }
  static void put(TranscriptDisplay& d, int row, int col, const std::string& bytes) {
    d.write_cells(row, col, reinterpret_cast<const uint8_t*>(bytes.data()),
                  static_cast<int>(bytes.size()), 0x07);
  }
  // A seeded sequence of screen writes against a model screen's transcript.
  void expect_random_screens_transcript();
  int fd = -1;
  std::string path;
};

TEST_F(TranscriptTest, scrolled_rows_then_the_screen_at_the_end) {
  {
    TranscriptDisplay d(fd);
    put(d, 1, 1, "first");
    put(d, 2, 1, "second");
    put(d, 24, 1, "bottom");
    put(d, 25, 1, "row 25 stays");
    d.scroll_up(1, 24, 0x07);  // "first" leaves
    put(d, 24, 5, "new");
    d.finish();
  }
  std::string expected = "first\nsecond\n";
  for (int r = 2; r <= 22; ++r) expected += "\n";
  expected += "bottom\n    new\nrow 25 stays\n";
  EXPECT_EQ(written(), expected);
}

TEST_F(TranscriptTest, each_clear_writes_rows_up_to_the_last_non_blank_one) {
  {
    TranscriptDisplay d(fd);
    put(d, 1, 1, "one");
    put(d, 3, 1, "three");
    d.clear(0x07);
    d.clear(0x07);  // a blank screen writes nothing
    put(d, 2, 1, "after");
    d.finish();
  }
  EXPECT_EQ(written(), "one\n\nthree\n\nafter\n");
}

// A clear of a screen whose only text is one row (a progress screen's), and
// of the screens that look like one but are not: the row with a glyph, in
// another attribute, cleared in another, after a scroll, a second row of
// blanks. Each writes the rows up to its text, and leaves every cell blank in
// the clear's attribute.
TEST_F(TranscriptTest, clear_of_one_row_of_text) {
  struct Case {
    const char* name;
    int row;
    std::string text;
    bool ascii;  // stored as the screen stores plain text
    uint8_t text_attr, clear_attr;
    bool scroll_first;  // a scroll of the window before the row is written
    int blank_row;      // another row written with blanks only (0: none)
    int lit_row;        // another row blanked in attribute 70h (0: none)
    std::string expected;
  };
  const std::string ends_11(11, '\n');
  const Case cases[] = {
      {"plain row 12", 12, "   WRITING LINE #  7 ", true, 0x07, 0x07, false, 0, 0,
       ends_11 + "   WRITING LINE #  7\n"},
      {"plain row 1", 1, "top", true, 0x07, 0x07, false, 0, 0, "top\n"},
      {"plain row 25", 25, "bottom", true, 0x07, 0x07, false, 0, 0,
       std::string(24, '\n') + "bottom\n"},
      {"blanks only", 5, "    ", true, 0x07, 0x07, false, 0, 0, ""},
      {"a glyph", 3, "a\xdb", false, 0x07, 0x07, false, 0, 0, "\n\na█\n"},
      {"another attribute", 3, "lit", true, 0x70, 0x07, false, 0, 0, "\n\nlit\n"},
      {"cleared in another", 3, "dim", true, 0x07, 0x70, false, 0, 0, "\n\ndim\n"},
      {"after a scroll", 3, "moved", true, 0x07, 0x07, true, 0, 0, "\n\nmoved\n"},
      {"and a row of blanks", 3, "two", true, 0x07, 0x07, false, 9, 0, "\n\ntwo\n"},
      {"and a blank row in another attribute", 3, "lit", true, 0x07, 0x07, false, 0, 20,
       "\n\nlit\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(::ftruncate(fd, 0), 0);  // each case's transcript from the start
    ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
    {
      TranscriptDisplay d(fd);
      if (c.scroll_first) d.scroll_up(1, 24, 0x07);  // a blank row leaves: a line end
      const auto* bytes = reinterpret_cast<const uint8_t*>(c.text.data());
      const int n = static_cast<int>(c.text.size());
      if (c.ascii) {
        d.write_text(c.row, 1, bytes, n, c.text_attr);
      } else {
        d.write_cells(c.row, 1, bytes, n, c.text_attr);
      }
      if (c.blank_row != 0) {
        d.write_text(c.blank_row, 1, reinterpret_cast<const uint8_t*>("  "), 2, 0x07);
      }
      if (c.lit_row != 0) d.clear_row(c.lit_row, 0x70);
      d.clear(c.clear_attr);
      for (int r = 1; r <= platform::kScreenHeight; ++r) {
        for (int col = 1; col <= platform::kScreenWidth; ++col) {
          ASSERT_EQ(d.cell(r, col), (platform::Cell{' ', c.clear_attr})) << r << "," << col;
        }
      }
      d.finish();  // a blank screen: nothing more
    }
    EXPECT_EQ(written(), (c.scroll_first ? "\n" : "") + c.expected);
  }
}

TEST_F(TranscriptTest, glyphs_in_utf8_without_trailing_blanks) {
  {
    TranscriptDisplay d(fd);
    put(d, 1, 1,
        std::string("\x01 A\x00"
                    "B\xb0\xc9\xcd\xbb\xe1\x7f",
                    11) +
            "   ");
    put(d, 2, 70, std::string("\xff\x00\x00 ", 4));  // no-break space is not a blank
    put(d, 3, 1, std::string(80, 'x'));
    d.finish();
  }
  EXPECT_EQ(written(),
            "☺ A B░╔═╗ß⌂\n" + std::string(69, ' ') + "\u00A0\n" + std::string(80, 'x') + "\n");
}

// One byte of another kind anywhere in a row of letters, where the row is copied
// in blocks; blank cells of any attribute end a row.
TEST_F(TranscriptTest, odd_byte_anywhere_in_a_row) {
  const uint8_t odd[] = {0x00, 0x01, 0x1F, 0x7F, 0x80, 0xB0, 0xFF};
  std::string expected;
  {
    TranscriptDisplay d(fd);
    for (uint8_t byte : odd) {
      for (int at = 0; at < 80; ++at) {
        std::string cells(80, 'a');
        cells[static_cast<size_t>(at)] = static_cast<char>(byte);
        put(d, 24, 1, cells);
        d.scroll_up(1, 24, 0x07);
        // 00h shows as a blank, so at the end of the row it is a trailing blank.
        std::string glyph(byte == 0 && at == 79 ? "" : platform::cp437_utf8(byte));
        expected += std::string(static_cast<size_t>(at), 'a') + glyph +
                    std::string(static_cast<size_t>(79 - at), 'a') + "\n";
      }
    }
    const uint8_t blanks[] = {'b', 0x00, ' ', 0x00, ' '};
    for (int col = 1; col <= 80; ++col) {
      d.write_cells(24, col, &blanks[col == 1 ? 0 : 1 + col % 4], 1, uint8_t(col));
    }
    d.scroll_up(1, 24, 0x07);
    expected += "b\n";
  }
  // After the 23 blank rows pushed out first; the screen left at the end follows.
  EXPECT_TRUE(written().substr(23, expected.size()) == expected);
}

// Before a key wait the rows that have left the screen are written, and only
// those: the screen itself follows at its clear or the end, as before.
TEST_F(TranscriptTest, rows_that_left_the_screen_are_written_before_a_key_wait) {
  TranscriptDisplay d(fd);
  put(d, 1, 1, "gone");
  d.scroll_up(1, 24, 0x07);
  put(d, 12, 1, "the question?");
  EXPECT_EQ(written(), "");
  d.present();
  EXPECT_EQ(written(), "gone\n");
  d.finish();
  EXPECT_EQ(written(), "gone\n" + std::string(11, '\n') + "the question?\n");
}

TEST_F(TranscriptTest, blank_screen_writes_nothing_and_finish_writes_once) {
  {
    TranscriptDisplay d(fd);
    d.finish();
    EXPECT_EQ(written(), "");
    put(d, 1, 1, "late");
    d.finish();
  }
  EXPECT_EQ(written(), "");
}

TEST_F(TranscriptTest, many_scrolled_rows_arrive_in_order) {
  constexpr int kRows = 20000;
  std::string expected;
  {
    TranscriptDisplay d(fd);
    for (int i = 0; i < kRows; ++i) {
      std::string text = std::to_string(i) + std::string(60, '\xdb');
      put(d, 24, 1, text);
      d.scroll_up(1, 24, 0x07);
    }
    d.finish();
  }
  for (int r = 1; r <= 23; ++r) expected += "\n";  // the blank rows the first lines push out
  std::string block;
  for (int i = 0; i < 60; ++i) block += "█";
  for (int i = 0; i < kRows; ++i) expected += std::to_string(i) + block + "\n";
  EXPECT_EQ(written(), expected);
}

// The screen as plain rows of bytes, and the transcript they make: each row's
// glyphs without its trailing blanks (20h, 00h).
struct ModelScreen {
  std::string rows[platform::kScreenHeight];
  std::string transcript;
  ModelScreen() {
    for (std::string& row : rows) row.assign(platform::kScreenWidth, ' ');
  }
  void write_row(const std::string& row) {
    size_t end = row.size();
    while (end > 0 && (row[end - 1] == ' ' || row[end - 1] == '\0')) --end;
    for (size_t i = 0; i < end; ++i) transcript += platform::cp437_utf8(uint8_t(row[i]));
    transcript += '\n';
  }
  // The window's scroll: row 1 written as it leaves.
  void scroll() {
    write_row(rows[0]);
    for (int r = 1; r < platform::kScreenHeight - 1; ++r) rows[r - 1] = rows[r];
    rows[platform::kScreenHeight - 2].assign(platform::kScreenWidth, ' ');
  }
  void write_screen() {
    int last = 0;
    for (int r = 1; r <= platform::kScreenHeight; ++r) {
      if (rows[r - 1].find_first_not_of(std::string(" \0", 2)) != std::string::npos) last = r;
    }
    for (int r = 1; r <= last; ++r) write_row(rows[r - 1]);
  }
};

// Many seeded sequences of writes (text, glyphs, blanks, NULs) on any row,
// texts stored one after another, scrolls of the window, lines of text at its
// bottom stored and scrolled at once, and clears: the transcript is the plain screen's, the
// rows written with blanks only among them. ASCII text goes in as the screen
// stores it (write_text), so that rows of it and rows where glyphs later
// overwrite it are both written out as the screen shows them.
void TranscriptTest::expect_random_screens_transcript() {
  ASSERT_EQ(ftruncate(fd, 0), 0);
  ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
  std::mt19937 random(20261221);
  const char kBytes[] = {'a', 'Z', ' ', ' ', '\0', '\xb0', '\x01', '~'};
  const char kAscii[] = "aZ  ~";
  ModelScreen model;
  {
    TranscriptDisplay d(fd);
    for (int step = 0; step < 20000; ++step) {
      const int what = static_cast<int>(random() % 10);
      if (what < 7) {
        const int row = 1 + static_cast<int>(random() % platform::kScreenHeight);
        const int col = 1 + static_cast<int>(random() % platform::kScreenWidth);
        const int n = static_cast<int>(random() % (platform::kScreenWidth + 1 - col + 1));
        const int kind = static_cast<int>(random() % 3);  // blanks, any bytes, ASCII text
        std::string bytes;
        for (int i = 0; i < n; ++i) {
          bytes += kind == 0   ? (random() % 2 ? ' ' : '\0')
                   : kind == 1 ? kBytes[random() % sizeof kBytes]
                               : kAscii[random() % (sizeof kAscii - 1)];
        }
        const bool line = kind == 2 && n > 0 && row >= platform::kScreenHeight - 1 &&
                          random() % 2 == 0;  // a print statement's line at the bottom
        if (line) {
          d.write_text_then_scroll(row, col, reinterpret_cast<const uint8_t*>(bytes.data()), n,
                                   0x07);
        } else if (kind == 2 && random() % 2 == 0) {  // as the screen writes plain text
          d.write_text(row, col, reinterpret_cast<const uint8_t*>(bytes.data()), n, 0x07);
        } else if (kind == 2) {  // a print statement's texts, some of them empty
          const std::string_view all(bytes);
          const size_t a = random() % (all.size() + 1), b = a + random() % (all.size() - a + 1);
          const std::string_view parts[] = {all.substr(0, a), all.substr(a, 0),
                                            all.substr(a, b - a), all.substr(b)};
          // Now and then in a second attribute, which the row's cells are not in.
          d.write_texts(row, col, parts, 4, random() % 4 == 0 ? 0x1F : 0x07);
        } else {
          put(d, row, col, bytes);
        }
        model.rows[row - 1].replace(static_cast<size_t>(col - 1), bytes.size(), bytes);
        if (line) model.scroll();
      } else if (what < 9) {
        d.scroll_up(1, platform::kScreenHeight - 1, 0x07);
        model.scroll();
      } else {
        d.clear(0x07);
        model.write_screen();
        for (std::string& row : model.rows) row.assign(platform::kScreenWidth, ' ');
      }
    }
    d.finish();
    model.write_screen();
  }
  EXPECT_TRUE(written() == model.transcript);
}

// Run with the cell scans of each vector width: a line at the window's
// bottom takes a path of its own where the processor has AVX2.
TEST_F(TranscriptTest, random_screens_give_the_plain_screens_transcript) {
  testing_support::for_each_vector_width([&] { expect_random_screens_transcript(); });
}

TEST(TranscriptPipe, closed_reader_neither_kills_nor_stops_the_program) {
  platform::install_host_signals();  // SIGPIPE as every program has it
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ::close(ends[0]);
  {
    TranscriptDisplay d(ends[1]);
    for (int i = 0; i < 5000; ++i) {
      d.write_cells(24, 1, reinterpret_cast<const uint8_t*>("line of text"), 12, 0x07);
      d.scroll_up(1, 24, 0x07);
    }
    d.finish();
  }
  ::close(ends[1]);
  sigset_t pending;
  sigpending(&pending);
  EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
}

}  // namespace
