// File: transcript_display.cpp
// The screen as a text transcript on a file descriptor, written in large blocks.
#include "platform/transcript_display.h"

#include <bit>
#include <cstring>

#include "platform/cp437.h"
#include "platform/host_basics.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

constexpr size_t kFlushAt = size_t{1} << 16;
// The most one row takes: three UTF-8 bytes per cell and the line end.
constexpr size_t kRowMax = 3 * kScreenWidth + 1;
// Slack past the end, so that glyphs can be copied in whole units.
constexpr size_t kBufferSize = kFlushAt + kRowMax + 16;

}  // namespace

TranscriptDisplay::TranscriptDisplay(int fd) : fd_(fd), buffer_(new char[kBufferSize]) {}

TranscriptDisplay::~TranscriptDisplay() {
  finish();
}

void TranscriptDisplay::write_row(const Row& row) {
  if (used_ + kRowMax > kFlushAt) flush();
  const int end = row_extent(row);  // trailing blanks are never written
  char* out = buffer_.get() + used_;
  int i = 0;
#if defined(__SSE2__)
  // Sixteen cells per step while all sixteen are ASCII, which shows as itself.
  const __m128i low_bytes = _mm_set1_epi16(0x00FF);
  const __m128i below_blank = _mm_set1_epi8(0x1F);
  const __m128i del = _mm_set1_epi8(0x7F);
  for (; i + 16 <= end; i += 16) {
    const auto* from = reinterpret_cast<const __m128i*>(&row[i]);
    const __m128i first = _mm_and_si128(_mm_loadu_si128(from), low_bytes);
    const __m128i second = _mm_and_si128(_mm_loadu_si128(from + 1), low_bytes);
    const __m128i chars = _mm_packus_epi16(first, second);
    // Signed compares: bytes of 80h and above are negative and fail the first.
    const __m128i ascii =
        _mm_and_si128(_mm_cmpgt_epi8(chars, below_blank), _mm_cmplt_epi8(chars, del));
    if (_mm_movemask_epi8(ascii) != 0xFFFF) break;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), chars);
    out += 16;
  }
#else
  if constexpr (std::endian::native == std::endian::little && sizeof(Cell) == 2) {
    // Four cells per step while all four are ASCII, which shows as itself.
    for (; i + 4 <= end; i += 4) {
      uint64_t cells;
      std::memcpy(&cells, &row[i], sizeof cells);
      const uint32_t four =
          static_cast<uint32_t>((cells & 0xFF) | ((cells >> 8) & 0xFF00) |
                                ((cells >> 16) & 0xFF0000) | ((cells >> 24) & 0xFF000000));
      // A high bit for any byte below 20h, of 7Fh, or of 80h and above.
      const uint32_t below = (four - 0x20202020u) & ~four;
      const uint32_t above = (four + 0x01010101u) | four;
      if (((below | above) & 0x80808080u) != 0) break;
      std::memcpy(out, &four, sizeof four);
      out += 4;
    }
  }
#endif
  for (; i < end; ++i) {
    const uint8_t ch = row[i].ch;
    if (ch >= 0x20 && ch < 0x7F) {  // the common case: ASCII shows as itself
      *out++ = static_cast<char>(ch);
      continue;
    }
    const Utf8Glyph& glyph = kCp437Glyphs[ch];
    std::memcpy(out, glyph.bytes, sizeof glyph.bytes);
    out += glyph.size;
  }
  *out++ = '\n';
  used_ = static_cast<size_t>(out - buffer_.get());
}

void TranscriptDisplay::on_row_scrolled_off(const Row& row) {
  write_row(row);
}

void TranscriptDisplay::on_clear() {
  int last = last_nonblank_row();
  for (int row = 1; row <= last;) {
    const Row& cells = row_cells(row);
    if (row_extent(cells) != 0) {
      write_row(cells);
      ++row;
      continue;
    }
    // A run of blank rows is a run of line ends.
    int blank = 1;
    while (row + blank <= last && row_extent(row_cells(row + blank)) == 0) ++blank;
    if (used_ + static_cast<size_t>(blank) > kFlushAt) flush();
    std::memset(buffer_.get() + used_, '\n', static_cast<size_t>(blank));
    used_ += static_cast<size_t>(blank);
    row += blank;
  }
}

void TranscriptDisplay::present() {
  flush();
}

void TranscriptDisplay::finish() {
  if (finished_) return;
  finished_ = true;
  on_clear();
  flush();
}

// Out of line: the row writers call it once in 64 KiB, and inlined there it would
// cost them registers on every row.
[[gnu::noinline]] void TranscriptDisplay::flush() {
  if (used_ > 0 && !broken_) broken_ = !write_all(fd_, buffer_.get(), used_);
  used_ = 0;
}

}  // namespace platform
