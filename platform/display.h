// File: display.h
// The PC text display as the screen services see it: an 80 by 25 grid of cells
// (code-page byte + attribute), a cursor, a bell, and present().
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

constexpr int kScreenWidth = 80;
constexpr int kScreenHeight = 25;
// The rows of the screen's text window, 1 to 24, which scroll; row 25 stays.
constexpr int kTextWindowRows = kScreenHeight - 1;

struct Cell {
  uint8_t ch = ' ';     // code-page byte
  uint8_t attr = 0x07;  // PC attribute: blink/bright-background, background, intensity, foreground
  bool operator==(const Cell&) const = default;
};

enum class CursorShape {
  underline,   // the cell's last scan line (overwrite mode)
  half_block,  // the lower half of the cell (insert mode)
};

// The display interface. Rows and columns are 1-based. Implementations keep the
// grid (GridDisplay below); what they do with it (nothing, a transcript, a
// terminal view) is theirs.
class Display {
 public:
  virtual ~Display() = default;

  // Stores n cells on one row from col; the run never crosses the row's end.
  virtual void write_cells(int row, int col, const uint8_t* bytes, int n, uint8_t attr) = 0;
  // Stores n cells as write_cells does, of bytes the writer has found to be all
  // ASCII (20h up to 7Eh): a display may keep that, to write the row out later
  // without looking at its bytes for glyphs.
  void write_text(int row, int col, const uint8_t* bytes, int n, uint8_t attr) {
    ascii_hint_ = true;  // taken back by the grid's write_cells
    write_cells(row, col, bytes, n, attr);
  }
  // A line of plain text and its line end at the text window's bottom:
  // write_text of the n ASCII bytes (at least one), then scroll_up of the
  // text window, both in attr. A display may take the two as one step.
  virtual void write_text_then_scroll(int row, int col, const uint8_t* bytes, int n, uint8_t attr) {
    write_text(row, col, bytes, n, attr);
    scroll_up(1, kTextWindowRows, attr);
  }
  // Texts of ASCII bytes stored one after another on one row from col, as
  // write_text of each in turn; together they do not cross the row's end. A
  // display may store them in one step.
  virtual void write_texts(int row, int col, const std::string_view* texts, int count,
                           uint8_t attr) {
    for (const std::string_view text : std::span(texts, static_cast<size_t>(count))) {
      const int n = static_cast<int>(text.size());
      write_text(row, col, reinterpret_cast<const uint8_t*>(text.data()), n, attr);
      col += n;
    }
  }
  // Fills one row with blanks in attr.
  virtual void clear_row(int row, uint8_t attr) = 0;
  // Rows top..bottom move up by one; row top is lost, row bottom becomes blank in attr.
  virtual void scroll_up(int top, int bottom, uint8_t attr) = 0;
  // The whole grid (all 25 rows) becomes blank in attr.
  virtual void clear(uint8_t attr) = 0;
  // Places the cursor. The position is plain state that a display reads when
  // it draws, not an operation: the screen moves it after nearly every write.
  void set_cursor(int row, int col) {
    cursor_row_ = row;
    cursor_col_ = col;
  }
  virtual void set_cursor_visible(bool visible, CursorShape shape) = 0;
  // The bell, through the console.
  virtual void beep() = 0;
  // Brings the view up to date: a hint, called at every key wait.
  virtual void present() = 0;
  // The program ends: the view is brought up to date for the last time and the
  // host is put back as it was. The grid stays readable.
  virtual void finish() = 0;

  // Reading the grid back.
  virtual Cell cell(int row, int col) const = 0;
  int cursor_row() const { return cursor_row_; }
  int cursor_col() const { return cursor_col_; }
  virtual bool cursor_visible() const = 0;
  virtual CursorShape cursor_shape() const = 0;

 protected:
  // Whether the write_cells running now is write_text's, of ASCII bytes; the
  // grid's write_cells takes it back, so that the next write is not.
  bool take_ascii_hint() {
    const bool hint = ascii_hint_;
    ascii_hint_ = false;
    return hint;
  }

 private:
  int cursor_row_ = 1;
  int cursor_col_ = 1;
  bool ascii_hint_ = false;  // a write_text's write_cells is running, of ASCII bytes
};

// The grid every display keeps. A row is kept as its 80 code-page bytes and,
// while all its cells share one attribute (nearly always), that attribute
// alone: writing text is a copy of its bytes, and the cells' attributes are
// spread out only when a row is written in a second one. The grid knows which
// rows have been written by write_text alone since they were blanked (the
// screen's plain text): all ASCII, so that writing one out is a copy.
// Scrolling the text window moves a row index, never the bytes, so a million
// scrolled lines cost a million index moves. Each row knows how far writes
// have reached since it was last blanked, and the grid which rows were
// written; where a row's text ends is found from those when it is asked for (a
// row scrolled off, a clear), so that a write costs no more than its copy, and
// clearing a screen that is mostly blank costs next to nothing.
class GridDisplay : public Display {
 public:
  GridDisplay();

  void write_cells(int row, int col, const uint8_t* bytes, int n, uint8_t attr) override;
  void clear_row(int row, uint8_t attr) override;
  void scroll_up(int top, int bottom, uint8_t attr) override;
  void clear(uint8_t attr) override;
  void set_cursor_visible(bool visible, CursorShape shape) override;
  void beep() override {}
  void present() override {}
  void finish() override {}

  Cell cell(int row, int col) const override;
  bool cursor_visible() const override { return cursor_visible_; }
  CursorShape cursor_shape() const override { return cursor_shape_; }

  // Row text as code-page bytes, all 80 cells.
  std::string row_bytes(int row) const;
  // Row text as UTF-8 glyphs without trailing blanks: the transcript's form of a row.
  std::string row_utf8(int row) const;
  // The last row (1..25) holding anything but blanks, 0 when the grid is blank.
  int last_nonblank_row() const;

 protected:
  // The 80 code-page bytes of a screen row.
  const uint8_t* row_chars(int row) const { return chars_[index_[row - 1]].data(); }
  // The column (1..80) of the row's last cell that is not blank (20h or 00h), 0
  // for a blank row.
  int row_extent(int row) const;
  // A row's cells, characters and attributes, into out.
  void row_cells(int row, Cell* out) const;
  // A bit for each screen row that holds anything but blanks: bit 0 for row 1.
  uint32_t nonblank_rows() const;
  // A bit for each screen row written since it was last blanked (which may
  // hold only blanks all the same): bit 0 for row 1. The others are blank.
  uint32_t written_rows() const;
  // The columns (0..80) of a row written since it was last blanked; the cells
  // after them are blanks.
  int row_reach(int row) const { return reach_[index_[row - 1]]; }
  // Whether every cell of the row is ASCII (20h up to 7Eh): known of the rows
  // written only by write_text since they were last blanked.
  bool row_is_ascii(int row) const { return (ascii_slots_ >> index_[row - 1] & 1) != 0; }
  // write_cells's store of n cells (at least one), the row's ASCII mark left
  // as it is: write_text's, without the call.
  void store_cells(int row, int col, const uint8_t* bytes, int n, uint8_t attr);
  // Whether every cell of a screen row is in attr.
  bool row_in_attr(int row, uint8_t attr) const { return attr_[index_[row - 1]] == attr; }
  // store_cells of a row that row_in_attr finds in the attribute already, its
  // cells copied in blocks of 32: for the writers compiled for AVX2, only
  // where the processor has it.
  void store_cells_in_attr_wide(int row, int col, const uint8_t* bytes, int n);
  // write_texts's stores when every cell of the row is in attr already, the
  // row's ASCII mark left as it is; false, and nothing stored, for a row in
  // another attribute.
  bool store_texts(int row, int col, const std::string_view* texts, int count, uint8_t attr);
  // The slot of the one row a clear in attr has to blank, when that row is
  // written only by write_text since it was last blanked (all ASCII) and every
  // other row is blank in attr already; -1 for any other grid. Taken from the
  // marks of the slots, so that the slot's bytes are read without first
  // finding its screen row (row_of_slot) and that row's slot again.
  int lone_text_slot(uint8_t attr) const;
  // The screen row that shows the slot lone_text_slot found.
  int row_of_slot(int slot) const { return row_of_[slot]; }
  // The slot that holds a screen row.
  int slot_of_row(int row) const { return index_[row - 1]; }
  // A slot's 80 code-page bytes, and the columns (0..80) written since it was
  // last blanked.
  const uint8_t* slot_chars(int slot) const { return chars_[slot].data(); }
  int slot_reach(int slot) const { return reach_[slot]; }
  // clear for the grid that lone_text_slot found its slot in.
  void clear_lone_text_slot(int slot);

 private:
  using RowBytes = std::array<uint8_t, kScreenWidth>;
  static constexpr int16_t kMixed = -1;
  // Screen row - 1 -> the slot of chars_ (and the rest) that holds the row.
  std::array<uint8_t, kScreenHeight> index_;
  // Per slot: the characters.
  std::array<RowBytes, kScreenHeight> chars_;
  // Per slot: the attribute of every cell, or kMixed when they differ.
  std::array<int16_t, kScreenHeight> attr_;
  // Per slot whose attr_ is kMixed: each cell's attribute.
  std::array<RowBytes, kScreenHeight> attrs_;
  // Per slot: the column (0..80) up to which it was written since it was last
  // blanked; the cells after it are blanks (20h).
  std::array<uint8_t, kScreenHeight> reach_;
  // A bit per slot written only by write_text since it was last blanked: its
  // cells are all ASCII.
  uint32_t ascii_slots_ = (uint32_t{1} << kScreenHeight) - 1;
  // A bit per slot whose reach_ is not 0: the rows that may hold text.
  uint32_t reached_ = 0;
  // A bit per slot whose attr_ is not clear_attr_: with reached_, the rows a
  // clear in that attribute has to fill.
  uint32_t off_attr_ = 0;
  uint8_t clear_attr_ = Cell{}.attr;
  // Per slot: the screen row that shows it, while rows_known_; a scroll, which
  // moves every row, leaves it to be found again by the next that asks.
  mutable std::array<uint8_t, kScreenHeight> row_of_;
  mutable bool rows_known_ = true;
  // scroll_up of any other range than the text window.
  void scroll_range(int top, int bottom, uint8_t attr);
  // Makes a slot all blanks in attr (nothing to do when it is so already).
  void blank_slot(int slot, uint8_t attr);
  // Sets the attribute every cell of a slot has (or kMixed), with its bit of off_attr_.
  void set_slot_attr(int slot, int16_t attr);
  // Stores n cells (at least one) from col on a slot, in attr.
  void store_in_slot(int slot, int col, const uint8_t* bytes, int n, uint8_t attr);
  // Stores n bytes from col on a slot, whose cells keep their attributes;
  // kWide: copied in blocks of 32, for the writers compiled for AVX2.
  template <bool kWide = false>
  void store_run(int slot, int col, const uint8_t* bytes, int n);
  // Writes n cells from col in an attribute that is not the slot's own.
  void write_mixed(int slot, int col, const uint8_t* bytes, int n, uint8_t attr);
  int slot_extent(int slot) const;
  bool cursor_visible_ = false;
  CursorShape cursor_shape_ = CursorShape::underline;
};

}  // namespace platform
