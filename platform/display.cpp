// File: display.cpp
// The cell grid shared by every display.
#include "platform/display.h"

#include <algorithm>

#include "platform/cp437.h"

namespace platform {

GridDisplay::GridDisplay() {
  for (int i = 0; i < kScreenHeight; ++i) index_[i] = i;
  for (Row& row : rows_) row.fill(Cell{});
}

void GridDisplay::write_cells(int row, int col, const uint8_t* bytes, int n, uint8_t attr) {
  Row& cells = rows_[index_[row - 1]];
  Cell* out = cells.data() + (col - 1);
  for (int i = 0; i < n; ++i) out[i] = Cell{bytes[i], attr};
}

void GridDisplay::clear_row(int row, uint8_t attr) { rows_[index_[row - 1]].fill(Cell{' ', attr}); }

void GridDisplay::scroll_up(int top, int bottom, uint8_t attr) {
  on_row_scrolled_off(rows_[index_[top - 1]]);
  std::rotate(index_.begin() + (top - 1), index_.begin() + top, index_.begin() + bottom);
  rows_[index_[bottom - 1]].fill(Cell{' ', attr});
}

void GridDisplay::clear(uint8_t attr) {
  on_clear();
  for (Row& row : rows_) row.fill(Cell{' ', attr});
}

void GridDisplay::set_cursor(int row, int col) {
  cursor_row_ = row;
  cursor_col_ = col;
}

void GridDisplay::set_cursor_visible(bool visible, CursorShape shape) {
  cursor_visible_ = visible;
  cursor_shape_ = shape;
}

std::string GridDisplay::row_bytes(int row) const {
  std::string out(kScreenWidth, ' ');
  const Row& cells = row_cells(row);
  for (int i = 0; i < kScreenWidth; ++i) out[i] = static_cast<char>(cells[i].ch);
  return out;
}

std::string GridDisplay::row_utf8(int row) const {
  const Row& cells = row_cells(row);
  int end = kScreenWidth;
  while (end > 0 && (cells[end - 1].ch == ' ' || cells[end - 1].ch == 0)) --end;
  std::string out;
  out.reserve(end);
  for (int i = 0; i < end; ++i) out += cp437_utf8(cells[i].ch);
  return out;
}

int GridDisplay::last_nonblank_row() const {
  for (int row = kScreenHeight; row >= 1; --row) {
    for (const Cell& c : row_cells(row)) {
      if (c.ch != ' ' && c.ch != 0) return row;
    }
  }
  return 0;
}

}  // namespace platform
