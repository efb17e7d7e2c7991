// File: display.cpp
// The cell grid shared by every display.
#include "platform/display.h"

#include <bit>
#include <cstring>

#include "platform/cell_scan.h"
#include "platform/cp437.h"

namespace platform {

namespace {

// Fills a row with blanks in attr, eight bytes at a time.
void fill_blank(std::array<Cell, kScreenWidth>& row, uint8_t attr) {
  static_assert(sizeof(Cell) == 2 && sizeof(row) % 8 == 0);
  const Cell blank{' ', attr};
  uint16_t pair;
  std::memcpy(&pair, &blank, sizeof pair);
  const uint64_t four = uint64_t{pair} * 0x0001000100010001ull;
  auto* out = reinterpret_cast<unsigned char*>(row.data());
  for (size_t at = 0; at < sizeof(row); at += 8) std::memcpy(out + at, &four, sizeof four);
}

bool is_blank(uint8_t ch) {
  return ch == ' ' || ch == 0;
}

// Moves the n bytes after at one place down, onto at: the window's 23 row
// indexes in two blocks of 16 that overlap, both taken before either is stored.
void move_down_one(uint8_t* at, size_t n) {
  constexpr size_t kBlock = 16;
  static_assert(kScreenHeight - 1 <= 2 * kBlock);
  if (n < kBlock) {
    std::memmove(at, at + 1, n);
    return;
  }
  uint8_t head[kBlock];
  uint8_t tail[kBlock];
  std::memcpy(head, at + 1, kBlock);
  std::memcpy(tail, at + 1 + n - kBlock, kBlock);
  std::memcpy(at, head, kBlock);
  std::memcpy(at + n - kBlock, tail, kBlock);
}

// The bit of a screen row in a mask of rows.
uint32_t row_bit(int row) {
  return 1u << (row - 1);
}

}  // namespace

GridDisplay::GridDisplay() {
  for (int i = 0; i < kScreenHeight; ++i) index_[i] = static_cast<uint8_t>(i);
  for (Row& row : rows_) row.fill(Cell{});
  extent_.fill(0);
  uniform_.fill(Cell{}.attr);
}

void GridDisplay::set_uniform(int slot, int16_t attr) {
  uniform_[slot] = attr;
  if (attr == clear_attr_) {
    to_clear_ &= ~(1u << slot);
  } else {
    to_clear_ |= 1u << slot;
  }
}

void GridDisplay::blank_slot(int slot, uint8_t attr) {
  extent_[slot] = 0;
  if (uniform_[slot] == attr) return;
  fill_blank(rows_[slot], attr);
  set_uniform(slot, attr);
}

void GridDisplay::write_cells(int row, int col, const uint8_t* bytes, int n, uint8_t attr) {
  if (n <= 0) return;
  const int slot = index_[row - 1];
  Row& cells = rows_[slot];
  set_uniform(slot, -1);
  // Where the row's text ends now. Cells past the run keep their old state; only
  // when the run blanks out the old end is the part before the run looked at.
  const int run_length = scan::trimmed_length(bytes, n);
  const int run_last = run_length > 0 ? col + run_length - 1 : 0;
  uint8_t& extent = extent_[slot];
  if (run_last >= extent) {
    extent = static_cast<uint8_t>(run_last);
  } else if (extent >= col && extent <= col + n - 1) {
    if (run_last > 0) {
      extent = static_cast<uint8_t>(run_last);
    } else {
      int end = col - 1;
      while (end > 0 && is_blank(cells[end - 1].ch)) --end;
      extent = static_cast<uint8_t>(end);
    }
  }
  if (extent != 0) {
    shown_ |= row_bit(row);
  } else {
    shown_ &= ~row_bit(row);
  }
  scan::spread_cells(bytes, n, attr, cells.data() + (col - 1));
}

void GridDisplay::clear_row(int row, uint8_t attr) {
  blank_slot(index_[row - 1], attr);
  shown_ &= ~row_bit(row);
}

void GridDisplay::scroll_up(int top, int bottom, uint8_t attr) {
  on_row_scrolled_off(rows_[index_[top - 1]]);
  // The lost row's slot becomes the new bottom row; the others move up one index.
  const uint8_t lost = index_[top - 1];
  move_down_one(&index_[top - 1], static_cast<size_t>(bottom - top));
  index_[bottom - 1] = lost;
  blank_slot(lost, attr);
  shown_known_ = false;  // the rows' bits would move with them: found again when asked
}

void GridDisplay::clear(uint8_t attr) {
  on_clear();
  if (attr != clear_attr_) {
    clear_attr_ = attr;
    to_clear_ = 0;
    for (int slot = 0; slot < kScreenHeight; ++slot) {
      if (uniform_[slot] != attr) to_clear_ |= 1u << slot;
    }
  }
  // Only the rows that hold anything else than blanks in attr.
  for (uint32_t rest = to_clear_; rest != 0; rest &= rest - 1) {
    blank_slot(std::countr_zero(rest), attr);
  }
  shown_ = 0;
  shown_known_ = true;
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
  const int end = row_extent(cells);
  std::string out;
  out.reserve(end);
  for (int i = 0; i < end; ++i) out += cp437_utf8(cells[i].ch);
  return out;
}

int GridDisplay::last_nonblank_row() const {
  return std::bit_width(nonblank_rows());
}

uint32_t GridDisplay::nonblank_rows() const {
  if (!shown_known_) {
    shown_ = 0;
    for (int row = 1; row <= kScreenHeight; ++row) {
      if (extent_[index_[row - 1]] != 0) shown_ |= row_bit(row);
    }
    shown_known_ = true;
  }
  return shown_;
}

}  // namespace platform
