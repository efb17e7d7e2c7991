// File: transcript_display.h
// The display when standard output is not a terminal: the screen as a text
// transcript. A row that scrolls off the top of the window is written as it
// leaves; at each clear and at the end, rows 1 up to the last non-blank row.
// Each row: its glyphs in UTF-8, trailing blanks removed, then "\n".
#pragma once

#include <cstdio>
#include <string>

#include "platform/display.h"

namespace platform {

class TranscriptDisplay : public GridDisplay {
 public:
  // Writes to the file descriptor fd (standard output in the programs).
  explicit TranscriptDisplay(int fd);
  ~TranscriptDisplay() override;
  void finish() override;

 protected:
  void on_row_scrolled_off(const Row& row) override;
  void on_clear() override;

 private:
  void write_row(const Row& row);
  void flush();
  int fd_;
  std::string out_;  // buffered transcript text
  bool finished_ = false;
};

}  // namespace platform
