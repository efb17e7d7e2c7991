// File: transcript_display.cpp
// The screen as a text transcript on a file descriptor, written in large blocks.
#include "platform/transcript_display.h"

#include <bit>
#include <cstring>

#include "platform/cell_scan.h"
#include "platform/cp437.h"
#include "platform/host_basics.h"

namespace platform {

namespace {

constexpr size_t kFlushAt = size_t{1} << 16;
// The most one row takes: three UTF-8 bytes per cell and the line end.
constexpr size_t kRowMax = 3 * kScreenWidth + 1;
// The most line ends of blank rows that go before a row at a clear.
constexpr size_t kBlankRowsMax = kScreenHeight - 1;
// Slack past the end, so that glyphs can be copied in whole units.
constexpr size_t kBufferSize = kFlushAt + kBlankRowsMax + kRowMax + 16;

}  // namespace

TranscriptDisplay::TranscriptDisplay(int fd) : fd_(fd), buffer_(new char[kBufferSize]) {}

TranscriptDisplay::~TranscriptDisplay() {
  finish();
}

namespace {

// The glyphs of chars[i, end) in UTF-8 from out on; returns where they end.
// Out of line: most rows are ASCII to their end and never come here.
[[gnu::noinline]] char* put_glyphs(const uint8_t* chars, int i, int end, char* out) {
  for (; i < end; ++i) {
    const uint8_t ch = chars[i];
    if (ch >= 0x20 && ch < 0x7F) {  // ASCII shows as itself
      *out++ = static_cast<char>(ch);
      continue;
    }
    const Utf8Glyph& glyph = kCp437Glyphs[ch];
    std::memcpy(out, glyph.bytes, sizeof glyph.bytes);
    out += glyph.size;
  }
  return out;
}

}  // namespace

// A row of the screen's plain text: no glyphs to look for. A row that reaches
// no further than its front (nearly every one) is copied whole, its blanks
// too, and its text's end found without a branch on where it lies; the room
// a row may take holds its front.
template <bool kWide>
[[gnu::always_inline]] inline char* TranscriptDisplay::put_ascii_slot(int slot, char* out) {
  static_assert(scan::kRowFront <= kRowMax);
  const int reach = slot_reach(slot);
  if (reach <= scan::kRowFront) {
#if BBS_AVX2_PATH
    if constexpr (kWide) return out + scan::copy_row_front_avx2(slot_chars(slot), out);
#endif
    return out + scan::copy_row_front(slot_chars(slot), out);
  }
  const int end = scan::row_text_length(slot_chars(slot), reach);
  scan::copy_cells(out, slot_chars(slot), end);
  return out + end;
}

// The slot that holds the row, then its text.
template <bool kWide>
[[gnu::always_inline]] inline char* TranscriptDisplay::put_ascii_row(int row, char* out) {
  return put_ascii_slot<kWide>(slot_of_row(row), out);
}

// Inline in the writers of rows.
[[gnu::always_inline]] inline char* TranscriptDisplay::put_row(int row, char* out) {
  if (row_is_ascii(row)) return put_ascii_row(row, out);
  const uint8_t* chars = row_chars(row);
  int end = 0;
  const int ascii = scan::copy_row_text(chars, row_reach(row), out, end);
  return ascii == end ? out + end : put_glyphs(chars, ascii, end, out + ascii);
}

// The common case, a row of plain text that leaves with room for it in the
// buffer, makes no call that returns here: the grid's scroll is its last step.
template <bool kWide>
[[gnu::always_inline]] inline void TranscriptDisplay::scroll_window(int top, int bottom,
                                                                    uint8_t attr) {
  if (row_is_ascii(top) && used_ + kRowMax <= kFlushAt) [[likely]] {
    // trailing blanks are never written
    char* out = put_ascii_row<kWide>(top, buffer_.get() + used_);
    *out++ = '\n';
    used_ = static_cast<size_t>(out - buffer_.get());
    GridDisplay::scroll_up(top, bottom, attr);
    return;
  }
  scroll_any_row(top, bottom, attr);
}

// Flattened: the row's scan and the grid's scroll of the window are one path
// with the row's copy.
[[gnu::flatten]] void TranscriptDisplay::scroll_up(int top, int bottom, uint8_t attr) {
  scroll_window<false>(top, bottom, attr);
}

// GLEANLOG's every record: the grid's store and the transcript's scroll are
// one path, without a call of either. Where the processor has AVX2 and the
// row is in the line's attribute already (nearly always), a path of its own:
// the cells stored in blocks of 32, the leaving row's front copied and its
// end found in two.
void TranscriptDisplay::write_text_then_scroll(int row, int col, const uint8_t* bytes, int n,
                                               uint8_t attr) {
#if BBS_AVX2_PATH
  if (platform::has_avx2 && row_in_attr(row, attr)) {
    write_text_then_scroll_wide(row, col, bytes, n, attr);
    return;
  }
#endif
  write_text_then_scroll_narrow(row, col, bytes, n, attr);
}

// Out of line, as the wide path is: the choice between them saves no
// registers for either.
[[gnu::flatten, gnu::noinline]] void TranscriptDisplay::write_text_then_scroll_narrow(
    int row, int col, const uint8_t* bytes, int n, uint8_t attr) {
  store_cells(row, col, bytes, n, attr);
  scroll_window<false>(1, kTextWindowRows, attr);
}

#if BBS_AVX2_PATH
[[gnu::flatten, gnu::noinline]] BBS_AVX2 void TranscriptDisplay::write_text_then_scroll_wide(
    int row, int col, const uint8_t* bytes, int n, uint8_t attr) {
  store_cells_in_attr_wide(row, col, bytes, n);
  scroll_window<true>(1, kTextWindowRows, attr);
}
#endif

namespace {

// write_texts as write_text of each text, for a row in another attribute.
// Out of line, so that the common stores save no registers for its calls.
[[gnu::noinline]] void write_each_text(Display& display, int row, int col,
                                       const std::string_view* texts, int count, uint8_t attr) {
  display.Display::write_texts(row, col, texts, count, attr);
}

}  // namespace

// POSTMAKR's progress line: its text and its counter, each stored from
// where it is, without a call of the grid's write.
void TranscriptDisplay::write_texts(int row, int col, const std::string_view* texts, int count,
                                    uint8_t attr) {
  if (!store_texts(row, col, texts, count, attr))
    write_each_text(*this, row, col, texts, count, attr);
}

// Out of line: a row with glyphs, or the buffer to flush first.
[[gnu::noinline]] void TranscriptDisplay::scroll_any_row(int top, int bottom, uint8_t attr) {
  if (used_ + kRowMax > kFlushAt) flush();
  char* out = put_row(top, buffer_.get() + used_);  // trailing blanks are never written
  *out++ = '\n';
  used_ = static_cast<size_t>(out - buffer_.get());
  GridDisplay::scroll_up(top, bottom, attr);
}

// The blank rows before it are a run of line ends; the row's text goes after
// them, over the line ends to spare, and stays unwritten when the row turns
// out to hold only blanks.
template <typename PutText>
[[gnu::always_inline]] inline bool TranscriptDisplay::put_screen_row(int row, int next,
                                                                     PutText put_text) {
  char* start = buffer_.get() + used_;
  std::memset(start, '\n', kBlankRowsMax);
  char* text = start + (row - next);
  char* out = put_text(text);
  if (out == text) return false;  // no text: a row of blanks
  *out++ = '\n';
  used_ = static_cast<size_t>(out - buffer_.get());
  return true;
}

// Out of line: the clear takes a screen of one row of plain text itself.
[[gnu::noinline]] void TranscriptDisplay::write_screen() {
  int next = 1;  // the first row not yet written
  for (uint32_t rows = written_rows(); rows != 0; rows &= rows - 1) {
    const int row = std::countr_zero(rows) + 1;
    if (used_ + kBlankRowsMax + kRowMax > kFlushAt) flush();
    if (put_screen_row(row, next, [&](char* text) { return put_row(row, text); })) next = row + 1;
  }
}

// A progress screen clears one row of plain text for every line: with room
// for it in the buffer, that row is written and blanked without the loops
// over the rows, its bytes read by its slot, its text's end looked for where
// a progress line's ends, at its reach. Flattened: the grid's clear is one
// path with the row's writing.
[[gnu::flatten]] void TranscriptDisplay::clear(uint8_t attr) {
  const int slot = lone_text_slot(attr);
  if (slot >= 0 && used_ + kBlankRowsMax + kRowMax <= kFlushAt) {
    put_screen_row(row_of_slot(slot), 1, [&](char* text) {
      const int reach = slot_reach(slot);
      if (reach <= scan::kRowFront)
        return text + scan::copy_row_front_by_reach(slot_chars(slot), reach, text);
      return put_ascii_slot(slot, text);
    });
    clear_lone_text_slot(slot);
    return;
  }
  clear_any_screen(attr);
}

// Out of line, so that the common clear saves no registers for a call that
// returns.
[[gnu::noinline]] void TranscriptDisplay::clear_any_screen(uint8_t attr) {
  write_screen();
  GridDisplay::clear(attr);
}

void TranscriptDisplay::present() {
  flush();
}

void TranscriptDisplay::finish() {
  if (finished_) return;
  finished_ = true;
  write_screen();
  flush();
}

// Out of line: the row writers call it once in 64 KiB, and inlined there it would
// cost them registers on every row.
[[gnu::noinline]] void TranscriptDisplay::flush() {
  if (used_ > 0 && !broken_) broken_ = !write_all(fd_, buffer_.get(), used_);
  used_ = 0;
}

}  // namespace platform
