// File: display.cpp
// The cell grid shared by every display.
#include "platform/display.h"

#include <bit>
#include <cstring>
#include <span>

#include "platform/cell_scan.h"
#include "platform/cp437.h"

namespace platform {

namespace {

static_assert(scan::kRowCells == kScreenWidth, "the cell scans take runs of at most a row");

// Moves the n bytes after at one place down, onto at.
[[gnu::noinline]] void move_down_one(uint8_t* at, size_t n) {
  std::memmove(at, at + 1, n);
}

// The first 24 bytes from at rotated one place down: each moves to the place
// before it, the first to the last. Bytes 1 to 23 are read in two loads that
// overlap, stored one place down, and the first byte put in last; the 25th
// byte, row 25's index, is not touched.
void rotate_window(uint8_t* at) {
  constexpr size_t kBlock = 16;
  constexpr size_t kWord = sizeof(uint64_t);
  static_assert(kScreenHeight - 1 == kBlock + kWord);
  const uint8_t first = at[0];
  uint8_t block[kBlock];
  uint8_t word[kWord];
  std::memcpy(block, at + 1, kBlock);
  std::memcpy(word, at + kBlock, kWord);
  std::memcpy(at, block, kBlock);
  std::memcpy(at + kBlock - 1, word, kWord);
  at[kBlock + kWord - 1] = first;
}

// The bit of a slot (or of a screen row less one) in a mask.
uint32_t bit_of(int i) {
  return 1u << i;
}

}  // namespace

GridDisplay::GridDisplay() {
  for (int i = 0; i < kScreenHeight; ++i) {
    index_[i] = static_cast<uint8_t>(i);
    row_of_[i] = static_cast<uint8_t>(i + 1);
  }
  for (RowBytes& chars : chars_) chars.fill(Cell{}.ch);
  attr_.fill(Cell{}.attr);
  reach_.fill(0);
}

[[gnu::noinline]] void GridDisplay::set_slot_attr(int slot, int16_t attr) {
  attr_[slot] = attr;
  if (attr == clear_attr_) {
    off_attr_ &= ~bit_of(slot);
  } else {
    off_attr_ |= bit_of(slot);
  }
}

[[gnu::always_inline]] inline void GridDisplay::blank_slot(int slot, uint8_t attr) {
  if (reach_[slot] != 0) {
    chars_[slot].fill(' ');
    reach_[slot] = 0;
    reached_ &= ~bit_of(slot);
    ascii_slots_ |= bit_of(slot);
  }
  if (attr_[slot] != attr) set_slot_attr(slot, attr);
}

template <bool kWide>
[[gnu::always_inline]] inline void GridDisplay::store_run(int slot, int col, const uint8_t* bytes,
                                                          int n) {
#if BBS_AVX2_PATH
  if constexpr (kWide) {
    scan::copy_cells_avx2(chars_[slot].data() + (col - 1), bytes, n);
  } else {
    scan::copy_cells(chars_[slot].data() + (col - 1), bytes, n);
  }
#else
  scan::copy_cells(chars_[slot].data() + (col - 1), bytes, n);
#endif
  const int end = col - 1 + n;
  if (end > reach_[slot]) reach_[slot] = static_cast<uint8_t>(end);
  reached_ |= bit_of(slot);
}

// Out of line: a row in a second attribute is rare, and the common write
// carries none of this.
[[gnu::noinline]] void GridDisplay::write_mixed(int slot, int col, const uint8_t* bytes, int n,
                                                uint8_t attr) {
  if (col == 1 && n == kScreenWidth) {  // the whole row: one attribute again
    set_slot_attr(slot, attr);
  } else {
    if (attr_[slot] != kMixed) {
      attrs_[slot].fill(static_cast<uint8_t>(attr_[slot]));
      set_slot_attr(slot, kMixed);
    }
    std::memset(attrs_[slot].data() + (col - 1), attr, static_cast<size_t>(n));
  }
  store_run(slot, col, bytes, n);
}

[[gnu::always_inline]] inline void GridDisplay::store_in_slot(int slot, int col,
                                                              const uint8_t* bytes, int n,
                                                              uint8_t attr) {
  if (attr_[slot] != attr) [[unlikely]] {
    write_mixed(slot, col, bytes, n, attr);
    return;
  }
  store_run(slot, col, bytes, n);
}

void GridDisplay::write_cells(int row, int col, const uint8_t* bytes, int n, uint8_t attr) {
  const int slot = index_[row - 1];
  if (!take_ascii_hint()) ascii_slots_ &= ~bit_of(slot);  // what it holds now is not known
  if (n > 0) store_in_slot(slot, col, bytes, n, attr);
}

void GridDisplay::store_cells(int row, int col, const uint8_t* bytes, int n, uint8_t attr) {
  store_in_slot(index_[row - 1], col, bytes, n, attr);
}

#if BBS_AVX2_PATH
BBS_AVX2 void GridDisplay::store_cells_in_attr_wide(int row, int col, const uint8_t* bytes, int n) {
  store_run<true>(index_[row - 1], col, bytes, n);
}
#endif

// One slot and one test of its attribute for all the texts, the reach moved
// once.
bool GridDisplay::store_texts(int row, int col, const std::string_view* texts, int count,
                              uint8_t attr) {
  const int slot = index_[row - 1];
  if (attr_[slot] != attr) return false;
  uint8_t* const start = chars_[slot].data() + (col - 1);
  uint8_t* cells = start;
  for (const std::string_view text : std::span(texts, static_cast<size_t>(count))) {
    scan::copy_cells(cells, text.data(), static_cast<int>(text.size()));
    cells += text.size();
  }
  if (cells == start) return true;  // only empty texts: the row is as it was
  const int end = static_cast<int>(cells - chars_[slot].data());
  if (end > reach_[slot]) reach_[slot] = static_cast<uint8_t>(end);
  reached_ |= bit_of(slot);
  return true;
}

void GridDisplay::clear_row(int row, uint8_t attr) {
  blank_slot(index_[row - 1], attr);
}

void GridDisplay::scroll_up(int top, int bottom, uint8_t attr) {
  if (top != 1 || bottom != kScreenHeight - 1) {
    scroll_range(top, bottom, attr);
    return;
  }
  // The text window, which every line end on its last row scrolls: its 24
  // indexes rotated one place, so that the lost row's slot becomes the new
  // bottom row.
  const uint8_t lost = index_[0];
  rotate_window(index_.data());
  rows_known_ = false;  // every slot's row has moved: found again when asked
  blank_slot(lost, attr);
}

[[gnu::noinline]] void GridDisplay::scroll_range(int top, int bottom, uint8_t attr) {
  // The lost row's slot becomes the new bottom row; the others move up one index.
  const uint8_t lost = index_[top - 1];
  move_down_one(&index_[top - 1], static_cast<size_t>(bottom - top));
  index_[bottom - 1] = lost;
  rows_known_ = false;
  blank_slot(lost, attr);
}

void GridDisplay::clear(uint8_t attr) {
  if (attr != clear_attr_) {
    clear_attr_ = attr;
    off_attr_ = 0;
    for (int slot = 0; slot < kScreenHeight; ++slot) {
      if (attr_[slot] != attr) off_attr_ |= bit_of(slot);
    }
  }
  // Only the rows that hold anything else than blanks in attr.
  for (uint32_t rest = reached_ | off_attr_; rest != 0; rest &= rest - 1) {
    blank_slot(std::countr_zero(rest), attr);
  }
}

int GridDisplay::lone_text_slot(uint8_t attr) const {
  // The screen row of a slot is known only while no scroll has moved the rows.
  const bool one_slot = reached_ != 0 && (reached_ & (reached_ - 1)) == 0;
  if (!one_slot || (reached_ & ~ascii_slots_) != 0 || off_attr_ != 0 || attr != clear_attr_ ||
      !rows_known_) {
    return -1;
  }
  return std::countr_zero(reached_);
}

void GridDisplay::clear_lone_text_slot(int slot) {
  blank_slot(slot, clear_attr_);
}

void GridDisplay::set_cursor_visible(bool visible, CursorShape shape) {
  cursor_visible_ = visible;
  cursor_shape_ = shape;
}

Cell GridDisplay::cell(int row, int col) const {
  const int slot = index_[row - 1];
  const int16_t attr = attr_[slot];
  return Cell{chars_[slot][col - 1],
              attr == kMixed ? attrs_[slot][col - 1] : static_cast<uint8_t>(attr)};
}

void GridDisplay::row_cells(int row, Cell* out) const {
  const int slot = index_[row - 1];
  const int16_t attr = attr_[slot];
  for (int i = 0; i < kScreenWidth; ++i) {
    out[i] = Cell{chars_[slot][i], attr == kMixed ? attrs_[slot][i] : static_cast<uint8_t>(attr)};
  }
}

int GridDisplay::slot_extent(int slot) const {
  return scan::row_text_length(chars_[slot].data(), reach_[slot]);
}

int GridDisplay::row_extent(int row) const {
  return slot_extent(index_[row - 1]);
}

std::string GridDisplay::row_bytes(int row) const {
  const uint8_t* chars = row_chars(row);
  return std::string(reinterpret_cast<const char*>(chars), kScreenWidth);
}

std::string GridDisplay::row_utf8(int row) const {
  const uint8_t* chars = row_chars(row);
  const int end = row_extent(row);
  std::string out;
  out.reserve(static_cast<size_t>(end));
  for (int i = 0; i < end; ++i) out += cp437_utf8(chars[i]);
  return out;
}

int GridDisplay::last_nonblank_row() const {
  return std::bit_width(nonblank_rows());
}

uint32_t GridDisplay::written_rows() const {
  if (!rows_known_) {
    for (int row = 1; row <= kScreenHeight; ++row) {
      row_of_[index_[row - 1]] = static_cast<uint8_t>(row);
    }
    rows_known_ = true;
  }
  uint32_t rows = 0;
  for (uint32_t rest = reached_; rest != 0; rest &= rest - 1) {
    rows |= bit_of(row_of_[std::countr_zero(rest)] - 1);
  }
  return rows;
}

uint32_t GridDisplay::nonblank_rows() const {
  uint32_t rows = 0;
  for (uint32_t rest = written_rows(); rest != 0; rest &= rest - 1) {
    const int row = std::countr_zero(rest) + 1;
    if (row_extent(row) != 0) rows |= bit_of(row - 1);
  }
  return rows;
}

}  // namespace platform
