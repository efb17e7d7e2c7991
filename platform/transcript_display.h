// File: transcript_display.h
// The display when standard output is not a terminal: the screen as a text
// transcript. A row that scrolls off the top of the window is written as it
// leaves; at each clear and at the end, rows 1 up to the last non-blank row.
// Each row: its glyphs in UTF-8, trailing blanks removed, then "\n".
#pragma once

#include <cstddef>
#include <memory>

#include "platform/display.h"

namespace platform {

class TranscriptDisplay : public GridDisplay {
 public:
  // Writes to the file descriptor fd (standard output in the programs).
  explicit TranscriptDisplay(int fd);
  ~TranscriptDisplay() override;
  TranscriptDisplay(const TranscriptDisplay&) = delete;
  TranscriptDisplay& operator=(const TranscriptDisplay&) = delete;
  // Writes what is buffered: the program is about to wait for a key, so the rows
  // that have left the screen reach the reader (a terminal that gets the transcript,
  // a pipe watched live) before it waits. The transcript's bytes stay the same.
  void present() override;
  // Writes the screen's rows and everything still buffered; later calls do nothing.
  void finish() override;
  // The top row is written as it leaves.
  void scroll_up(int top, int bottom, uint8_t attr) override;
  // Rows 1 up to the last non-blank one are written first.
  void clear(uint8_t attr) override;
  // The text stored and the window scrolled in one step.
  void write_text_then_scroll(int row, int col, const uint8_t* bytes, int n, uint8_t attr) override;
  // The texts stored from where they are, without a call of the grid's write.
  void write_texts(int row, int col, const std::string_view* texts, int count,
                   uint8_t attr) override;

 private:
  // A row's text, its trailing blanks left out, from out on; returns its end.
  char* put_row(int row, char* out);
  // put_row of a row known to be all ASCII; kWide: a row's front in the
  // 32-byte form, for the writers compiled for AVX2.
  template <bool kWide = false>
  char* put_ascii_row(int row, char* out);
  // put_ascii_row by the slot that holds the row.
  template <bool kWide = false>
  char* put_ascii_slot(int slot, char* out);
  // scroll_up of the text window; kWide as put_ascii_row's.
  template <bool kWide>
  void scroll_window(int top, int bottom, uint8_t attr);
  // write_text_then_scroll where the processor has AVX2, of a row in attr.
  void write_text_then_scroll_wide(int row, int col, const uint8_t* bytes, int n, uint8_t attr);
  // write_text_then_scroll of any other.
  void write_text_then_scroll_narrow(int row, int col, const uint8_t* bytes, int n, uint8_t attr);
  // scroll_up of any row at any fill of the buffer.
  void scroll_any_row(int top, int bottom, uint8_t attr);
  // Row `row`'s text, as put_text(out) puts it and returns its end, after
  // the line ends of the blank rows from `next` on, with room for both in the
  // buffer; false, and nothing written, when the row holds only blanks.
  template <typename PutText>
  bool put_screen_row(int row, int next, PutText put_text);
  // The screen's rows up to the last non-blank one.
  void write_screen();
  // clear of any screen: its rows written by write_screen.
  void clear_any_screen(uint8_t attr);
  void flush();
  int fd_;
  std::unique_ptr<char[]> buffer_;  // transcript text not yet written
  size_t used_ = 0;
  bool broken_ = false;  // the transcript cannot be written (its reader is gone)
  bool finished_ = false;
};

}  // namespace platform
