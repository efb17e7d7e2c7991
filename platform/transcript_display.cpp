// File: transcript_display.cpp
// The screen as a text transcript on a file descriptor, written in large blocks.
#include "platform/transcript_display.h"

#include <signal.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/cell_scan.h"
#include "platform/cp437.h"

namespace platform {

namespace {

constexpr size_t kFlushAt = size_t{1} << 16;
// The most one row takes: three UTF-8 bytes per cell and the line end.
constexpr size_t kRowMax = 3 * kScreenWidth + 1;
// Slack past the end, so that glyphs can be copied in whole units.
constexpr size_t kBufferSize = kFlushAt + kRowMax + 16;

// Writes all n bytes to fd with SIGPIPE held back: a reader that closed the pipe
// must not kill the program (its files would lose what is still buffered).
// Returns false when the bytes can never be written.
bool write_all(int fd, const char* p, size_t n) {
  sigset_t pipe_only, previous;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  sigset_t pending;
  sigpending(&pending);
  const bool was_pending = sigismember(&pending, SIGPIPE) == 1;
  pthread_sigmask(SIG_BLOCK, &pipe_only, &previous);
  bool ok = true;
  while (n > 0) {
    ssize_t written = ::write(fd, p, n);
    if (written < 0) {
      if (errno == EINTR) continue;
      ok = false;
      if (errno == EPIPE && !was_pending) {
        // Take the SIGPIPE this write raised, so that it never arrives.
        const timespec no_wait{0, 0};
        sigtimedwait(&pipe_only, nullptr, &no_wait);
      }
      break;
    }
    p += written;
    n -= static_cast<size_t>(written);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return ok;
}

}  // namespace

TranscriptDisplay::TranscriptDisplay(int fd) : fd_(fd), buffer_(new char[kBufferSize]) {}

TranscriptDisplay::~TranscriptDisplay() {
  finish();
}

void TranscriptDisplay::write_row(const Row& row) {
  if (used_ + kRowMax > kFlushAt) flush();
  const int end = row_extent(row);  // trailing blanks are never written
  char* out = buffer_.get() + used_;
  int i = scan::gather_ascii(row.data(), end, out);  // the leading ASCII cells, as they are
  out += i;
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
  int next = 1;  // the first row not yet written
  for (uint32_t rows = nonblank_rows(); rows != 0; rows &= rows - 1) {
    const int row = std::countr_zero(rows) + 1;
    // The blank rows before it are a run of line ends.
    const auto blank = static_cast<size_t>(row - next);
    if (used_ + blank > kFlushAt) flush();
    std::memset(buffer_.get() + used_, '\n', blank);
    used_ += blank;
    write_row(row_cells(row));
    next = row + 1;
  }
}

void TranscriptDisplay::finish() {
  if (finished_) return;
  finished_ = true;
  on_clear();
  flush();
}

void TranscriptDisplay::flush() {
  if (used_ > 0 && !broken_) broken_ = !write_all(fd_, buffer_.get(), used_);
  used_ = 0;
}

}  // namespace platform
