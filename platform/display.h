// File: display.h
// The PC text display as the screen services see it: an 80 by 25 grid of cells
// (code-page byte + attribute), a cursor, a bell, and present().
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace platform {

constexpr int kScreenWidth = 80;
constexpr int kScreenHeight = 25;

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
  // Fills one row with blanks in attr.
  virtual void clear_row(int row, uint8_t attr) = 0;
  // Rows top..bottom move up by one; row top is lost, row bottom becomes blank in attr.
  virtual void scroll_up(int top, int bottom, uint8_t attr) = 0;
  // The whole grid (all 25 rows) becomes blank in attr.
  virtual void clear(uint8_t attr) = 0;
  virtual void set_cursor(int row, int col) = 0;
  virtual void set_cursor_visible(bool visible, CursorShape shape) = 0;
  // The bell, through the console.
  virtual void beep() = 0;
  // Brings the view up to date: a hint, called at every key wait.
  virtual void present() = 0;
  // The program ends: the view is brought up to date for the last time and the
  // host is put back as it was. The grid stays readable.
  virtual void finish() = 0;

  // Reading the grid back.
  virtual const Cell& cell(int row, int col) const = 0;
  virtual int cursor_row() const = 0;
  virtual int cursor_col() const = 0;
  virtual bool cursor_visible() const = 0;
  virtual CursorShape cursor_shape() const = 0;
};

// The grid every display keeps. Scrolling the text window moves a row index,
// never the cells, so a million scrolled lines cost a million index moves. Each
// row also knows where its text ends and whether it is all blank in one
// attribute, and the grid which rows hold text, kept up as cells are written
// (and found again after a scroll), so that finding the rows a transcript
// writes at a clear, clearing a screen that is mostly blank and cutting a row's
// trailing blanks cost next to nothing.
class GridDisplay : public Display {
 public:
  GridDisplay();

  void write_cells(int row, int col, const uint8_t* bytes, int n, uint8_t attr) override;
  void clear_row(int row, uint8_t attr) override;
  void scroll_up(int top, int bottom, uint8_t attr) override;
  void clear(uint8_t attr) override;
  void set_cursor(int row, int col) override;
  void set_cursor_visible(bool visible, CursorShape shape) override;
  void beep() override {}
  void present() override {}
  void finish() override {}

  const Cell& cell(int row, int col) const override { return rows_[index_[row - 1]][col - 1]; }
  int cursor_row() const override { return cursor_row_; }
  int cursor_col() const override { return cursor_col_; }
  bool cursor_visible() const override { return cursor_visible_; }
  CursorShape cursor_shape() const override { return cursor_shape_; }

  // Row text as code-page bytes, all 80 cells.
  std::string row_bytes(int row) const;
  // Row text as UTF-8 glyphs without trailing blanks: the transcript's form of a row.
  std::string row_utf8(int row) const;
  // The last row (1..25) holding anything but blanks, 0 when the grid is blank.
  int last_nonblank_row() const;

 protected:
  using Row = std::array<Cell, kScreenWidth>;
  const Row& row_cells(int row) const { return rows_[index_[row - 1]]; }
  // The column (1..80) of the row's last cell that is not blank (20h or 00h), 0
  // for a blank row; row is one of this grid's rows (as row_cells gives them).
  int row_extent(const Row& row) const { return extent_[static_cast<size_t>(&row - rows_.data())]; }
  // A bit for each screen row that holds anything but blanks: bit 0 for row 1.
  uint32_t nonblank_rows() const;
  // Called with the row's cells just before a scroll loses it.
  virtual void on_row_scrolled_off(const Row&) {}
  // Called just before the grid is cleared.
  virtual void on_clear() {}

 private:
  std::array<Row, kScreenHeight> rows_;
  std::array<uint8_t, kScreenHeight> index_;  // screen row - 1 -> slot in rows_
  // Per slot: the column of the last cell that is not blank, 0 for a blank row.
  std::array<uint8_t, kScreenHeight> extent_;
  // A bit per screen row (bit 0 for row 1) whose extent is not 0, while
  // shown_known_. Writes keep it; a scroll, which would move every bit, leaves
  // it to be found again from the extents by the next that asks (a clear, which
  // comes seldom after scrolls).
  mutable uint32_t shown_ = 0;
  mutable bool shown_known_ = true;
  // Per slot: the attribute when every cell is a 20h in it, -1 when not known so.
  std::array<int16_t, kScreenHeight> uniform_;
  // A bit per slot that is not known to be all blanks in clear_attr_: the rows
  // a clear in that attribute has to fill.
  uint32_t to_clear_ = 0;
  uint8_t clear_attr_ = Cell{}.attr;
  // Makes a slot all blanks in attr (nothing to do when it is so already).
  void blank_slot(int slot, uint8_t attr);
  void set_uniform(int slot, int16_t attr);
  int cursor_row_ = 1;
  int cursor_col_ = 1;
  bool cursor_visible_ = false;
  CursorShape cursor_shape_ = CursorShape::underline;
};

}  // namespace platform
