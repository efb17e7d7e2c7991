// File: transcript_display.cpp
// The screen as a text transcript on a file descriptor.
#include "platform/transcript_display.h"

#include <unistd.h>

#include <cerrno>

#include "platform/cp437.h"

namespace platform {

namespace {
constexpr size_t kFlushAt = 1 << 16;
}

TranscriptDisplay::TranscriptDisplay(int fd) : fd_(fd) { out_.reserve(kFlushAt + 512); }

TranscriptDisplay::~TranscriptDisplay() { finish(); }

void TranscriptDisplay::write_row(const Row& row) {
  int end = kScreenWidth;
  while (end > 0 && (row[end - 1].ch == ' ' || row[end - 1].ch == 0)) --end;
  for (int i = 0; i < end; ++i) out_ += cp437_utf8(row[i].ch);
  out_ += '\n';
  if (out_.size() >= kFlushAt) flush();
}

void TranscriptDisplay::on_row_scrolled_off(const Row& row) { write_row(row); }

void TranscriptDisplay::on_clear() {
  int last = last_nonblank_row();
  for (int row = 1; row <= last; ++row) write_row(row_cells(row));
}

void TranscriptDisplay::finish() {
  if (finished_) return;
  finished_ = true;
  on_clear();
  flush();
}

void TranscriptDisplay::flush() {
  const char* p = out_.data();
  size_t left = out_.size();
  while (left > 0) {
    ssize_t n = ::write(fd_, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;  // a closed transcript reader must not stop the program
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  out_.clear();
}

}  // namespace platform
