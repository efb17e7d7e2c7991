// File: display_test.cpp
// The cell grid: what each operation leaves in the cells, and the row state it
// keeps beside them (where a row's text ends, the last non-blank row), checked
// against a plain scan of the cells after every step of many mixed sequences.
#include "platform/display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using platform::Cell;
using platform::GridDisplay;
using platform::kScreenHeight;
using platform::kScreenWidth;

// The grid with its mask of the rows that hold text in view.
class InspectedGrid : public GridDisplay {
 public:
  using GridDisplay::nonblank_rows;
};

void put(GridDisplay& d, int row, int col, const std::string& bytes, uint8_t attr = 0x07) {
  d.write_cells(row, col, reinterpret_cast<const uint8_t*>(bytes.data()),
                static_cast<int>(bytes.size()), attr);
}

// The last non-blank row found by looking at every cell.
int scanned_last_row(const GridDisplay& d) {
  for (int row = kScreenHeight; row >= 1; --row) {
    for (int col = 1; col <= kScreenWidth; ++col) {
      uint8_t ch = d.cell(row, col).ch;
      if (ch != ' ' && ch != 0) return row;
    }
  }
  return 0;
}

// A row's text without trailing blanks (20h and 00h), found by looking at every cell.
std::string scanned_text(const GridDisplay& d, int row) {
  int end = kScreenWidth;
  while (end > 0 && (d.cell(row, end).ch == ' ' || d.cell(row, end).ch == 0)) --end;
  std::string text;
  for (int col = 1; col <= end; ++col) {
    uint8_t ch = d.cell(row, col).ch;
    text += ch == 0 ? ' ' : static_cast<char>(ch);  // a NUL shows as a blank
  }
  return text;
}

void expect_state_matches_cells(const InspectedGrid& d, const std::string& step) {
  ASSERT_EQ(d.last_nonblank_row(), scanned_last_row(d)) << step;
  for (int row = 1; row <= kScreenHeight; ++row) {
    // The test's texts are ASCII and NULs, whose UTF-8 forms are simple.
    const std::string text = scanned_text(d, row);
    ASSERT_EQ(d.row_utf8(row), text) << step << ", row " << row;
    ASSERT_EQ((d.nonblank_rows() >> (row - 1)) & 1, text.empty() ? 0u : 1u)
        << step << ", row " << row;
  }
}

struct Write {
  int row;
  int col;
  std::string bytes;
};

struct EndCase {
  const char* name;
  std::vector<Write> writes;
  std::string row_1;  // row 1 without trailing blanks afterwards
};

// Writes that move the end of a row's text forward, back, or leave it.
TEST(GridDisplay, row_text_ends_where_its_last_non_blank_cell_is) {
  const std::string nul(3, '\0');
  const std::vector<EndCase> cases = {
      {"text", {{1, 1, "abc"}}, "abc"},
      {"text with trailing blanks", {{1, 1, "abc   "}}, "abc"},
      {"blanks over the end", {{1, 1, "abcdef"}, {1, 4, "   "}}, "abc"},
      {"blanks over all of it", {{1, 1, "abcdef"}, {1, 1, "      "}}, ""},
      {"blanks past the end", {{1, 1, "abc"}, {1, 10, "    "}}, "abc"},
      {"blanks inside, end stays", {{1, 1, "abcdef"}, {1, 2, "  "}}, "a  def"},
      {"shorter text over the end", {{1, 1, "abcdef"}, {1, 3, "X   "}}, "abX"},
      {"NUL bytes count as blanks", {{1, 1, "abcdef"}, {1, 4, nul}}, "abc"},
      {"text after a gap",
       {{1, 1, "a"}, {1, 70, "z"}},
       std::string("a") + std::string(68, ' ') + "z"},
      {"the last column", {{1, 80, "!"}}, std::string(79, ' ') + "!"},
      {"blank run ends at the text's end",
       {{1, 1, "abc"}, {1, 60, "x"}, {1, 50, std::string(11, ' ')}},
       "abc"},
      {"empty write", {{1, 1, "abc"}, {1, 3, ""}}, "abc"},
  };
  for (const EndCase& c : cases) {
    GridDisplay d;
    for (const Write& w : c.writes) put(d, w.row, w.col, w.bytes);
    EXPECT_EQ(d.row_utf8(1), c.row_1) << c.name;
    EXPECT_EQ(d.last_nonblank_row(), c.row_1.empty() ? 0 : 1) << c.name;
  }
}

// A clear leaves every cell a blank in the new attribute, whether the row was
// written, blank in another attribute, or blank in the same one already.
TEST(GridDisplay, clear_makes_every_cell_a_blank_in_its_attribute) {
  GridDisplay d;
  put(d, 3, 5, "text", 0x1E);
  d.clear_row(7, 0x70);
  d.clear(0x1F);
  for (int row = 1; row <= kScreenHeight; ++row) {
    for (int col = 1; col <= kScreenWidth; ++col) {
      ASSERT_EQ(d.cell(row, col), (Cell{' ', 0x1F})) << row << "," << col;
    }
  }
  put(d, 2, 1, "  ", 0x1F);  // blanks written by hand, then a clear in another attribute
  d.clear(0x07);
  EXPECT_EQ(d.cell(2, 1), (Cell{' ', 0x07}));
  EXPECT_EQ(d.cell(25, 80), (Cell{' ', 0x07}));
  EXPECT_EQ(d.last_nonblank_row(), 0);
}

// A scroll moves rows up with their text and leaves the bottom row blank in the
// scroll's attribute; rows outside the range stay.
TEST(GridDisplay, scroll_moves_rows_with_their_text) {
  GridDisplay d;
  put(d, 1, 1, "one");
  put(d, 2, 1, "two");
  put(d, 24, 1, "bottom");
  put(d, 25, 1, "fixed");
  d.scroll_up(1, 24, 0x70);
  EXPECT_EQ(d.row_utf8(1), "two");
  EXPECT_EQ(d.row_utf8(23), "bottom");
  EXPECT_EQ(d.row_utf8(24), "");
  EXPECT_EQ(d.cell(24, 1), (Cell{' ', 0x70}));
  EXPECT_EQ(d.row_utf8(25), "fixed");
  EXPECT_EQ(d.last_nonblank_row(), 25);
}

// The grid as a plain array of cells, each operation done cell by cell.
struct ModelGrid {
  Cell cells[kScreenHeight][kScreenWidth];
  void write(int row, int col, const std::string& bytes, uint8_t attr) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      cells[row - 1][col - 1 + i] = Cell{static_cast<uint8_t>(bytes[i]), attr};
    }
  }
  void blank(int row, uint8_t attr) {
    for (Cell& cell : cells[row - 1]) cell = Cell{' ', attr};
  }
  void scroll(int top, int bottom, uint8_t attr) {
    for (int row = top; row < bottom; ++row) {
      std::copy(std::begin(cells[row]), std::end(cells[row]), cells[row - 1]);
    }
    blank(bottom, attr);
  }
};

// Many seeded sequences of writes (text, blanks, NULs, in several attributes,
// whole rows among them), row clears, scrolls and clears: after each step every
// cell is the plain grid's, and the kept state agrees with the cells themselves.
TEST(GridDisplay, cells_and_kept_row_state_agree_with_a_plain_grid_after_every_step) {
  std::mt19937 random(20261220);
  for (int sequence = 0; sequence < 200; ++sequence) {
    InspectedGrid d;
    ModelGrid model;
    for (int step = 0; step < 60; ++step) {
      int what = static_cast<int>(random() % 10);
      int row = 1 + static_cast<int>(random() % kScreenHeight);
      uint8_t attr = static_cast<uint8_t>(random() % 3 == 0 ? 0x70 : 0x07);
      std::string name = "sequence " + std::to_string(sequence) + " step " + std::to_string(step);
      if (what < 6) {
        const bool whole_row = random() % 8 == 0;
        int col = whole_row ? 1 : 1 + static_cast<int>(random() % kScreenWidth);
        int n =
            whole_row ? kScreenWidth : static_cast<int>(random() % (kScreenWidth + 1 - col + 1));
        std::string bytes;
        for (int i = 0; i < n; ++i) {
          int kind = static_cast<int>(random() % 4);
          bytes += kind == 0 ? 'x' : kind == 1 ? '\0' : ' ';
        }
        put(d, row, col, bytes, attr);
        model.write(row, col, bytes, attr);
        name += " write";
      } else if (what == 6) {
        d.clear_row(row, attr);
        model.blank(row, attr);
        name += " clear_row";
      } else if (what < 9) {
        int bottom = row + static_cast<int>(random() % (kScreenHeight + 1 - row));
        d.scroll_up(row, bottom, attr);
        model.scroll(row, bottom, attr);
        name += " scroll";
      } else {
        d.clear(attr);
        for (int r = 1; r <= kScreenHeight; ++r) model.blank(r, attr);
        name += " clear";
      }
      for (int r = 1; r <= kScreenHeight; ++r) {
        for (int c = 1; c <= kScreenWidth; ++c) {
          ASSERT_EQ(d.cell(r, c), model.cells[r - 1][c - 1]) << name << ", " << r << "," << c;
        }
      }
      expect_state_matches_cells(d, name);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

}  // namespace
