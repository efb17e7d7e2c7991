// File: host.cpp
// Chooses the host platform from what standard input and output are: a terminal
// or a transcript display (or both at once), a terminal or a stream keyboard, and
// the host files of the start directory. The signals are host_terminal.cpp's.
#include "platform/host.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/host_files.h"
#include "platform/host_terminal.h"
#include "platform/terminal_display.h"
#include "platform/transcript_display.h"

namespace platform {

namespace {

// ---- Both views of the screen ---------------------------------------------------

// The transcript on standard output and the terminal view on the controlling
// terminal at once (standard input a terminal, standard output not). The
// transcript's grid is the one read back.
class TeeDisplay : public Display {
 public:
  TeeDisplay(std::unique_ptr<Display> transcript, std::unique_ptr<Display> view, int view_fd)
      : transcript_(std::move(transcript)), view_(std::move(view)), view_fd_(view_fd) {}
  ~TeeDisplay() override {
    view_.reset();
    ::close(view_fd_);
  }

  void write_cells(int row, int col, const uint8_t* bytes, int n, uint8_t attr) override {
    transcript_->write_cells(row, col, bytes, n, attr);
    pass_cursor();
    view_->write_cells(row, col, bytes, n, attr);
  }
  void clear_row(int row, uint8_t attr) override {
    transcript_->clear_row(row, attr);
    pass_cursor();
    view_->clear_row(row, attr);
  }
  void scroll_up(int top, int bottom, uint8_t attr) override {
    transcript_->scroll_up(top, bottom, attr);
    pass_cursor();
    view_->scroll_up(top, bottom, attr);
  }
  void clear(uint8_t attr) override {
    transcript_->clear(attr);
    pass_cursor();
    view_->clear(attr);
  }
  void set_cursor_visible(bool visible, CursorShape shape) override {
    transcript_->set_cursor_visible(visible, shape);
    pass_cursor();
    view_->set_cursor_visible(visible, shape);
  }
  void beep() override { view_->beep(); }
  void present() override {
    pass_cursor();
    view_->present();
    transcript_->present();
  }
  void finish() override {
    pass_cursor();
    view_->finish();
    transcript_->finish();
  }

  Cell cell(int row, int col) const override { return transcript_->cell(row, col); }
  bool cursor_visible() const override { return transcript_->cursor_visible(); }
  CursorShape cursor_shape() const override { return transcript_->cursor_shape(); }

 private:
  // The view draws the cursor where this display has it; the transcript has none.
  void pass_cursor() { view_->set_cursor(cursor_row(), cursor_col()); }
  std::unique_ptr<Display> transcript_;
  std::unique_ptr<Display> view_;
  int view_fd_;
};

// The display for standard output: the terminal, or the transcript (with the
// controlling terminal as a view when the keys come from it). Null with a message
// when the terminal is too small.
std::unique_ptr<Display> make_display(bool input_is_console, bool output_is_console,
                                      std::string& error) {
  if (output_is_console) return make_terminal_display(STDOUT_FILENO, error);
  auto transcript = std::make_unique<TranscriptDisplay>(STDOUT_FILENO);
  if (!input_is_console) return transcript;
  int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return transcript;  // no controlling terminal: the transcript alone
  std::unique_ptr<Display> view = make_terminal_display(tty, error);
  if (!view) {
    ::close(tty);
    return nullptr;
  }
  return std::make_unique<TeeDisplay>(std::move(transcript), std::move(view), tty);
}

}  // namespace

bool open_start_directory_files(HostPlatform& out, std::string& error) {
  out.files = make_host_files(".");
  if (out.files) return true;
  error = "cannot use the current directory as drive C:";
  return false;
}

void open_closed_standard_streams(bool standard_output_too) {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fd == STDOUT_FILENO && !standard_output_too) continue;
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lower streams are open by now, or kept for the caller, so /dev/null
    // lands on fd itself unless standard output was left closed below it.
    int null_fd = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null_fd >= 0 && null_fd != fd) {
      ::dup2(null_fd, fd);
      ::close(null_fd);
    }
  }
}

// ---- host.h --------------------------------------------------------------------

bool make_host_platform(HostPlatform& out, std::string& error) {
  open_closed_standard_streams(true);  // before anything else is opened
  install_host_signals();
  // A terminal that cannot address the cursor is used as a stream: the transcript
  // is written on it, and its keys are read as its own line editing hands them
  // on, a line at a time, echoed by it, its mode untouched. (Raw mode would turn
  // the echo off, and the transcript shows a typed line only once its screen is
  // written: the sysop would type blind.)
  const bool drawable = terminal_addresses_cursor(std::getenv("TERM"));
  out.input_is_console = drawable && ::isatty(STDIN_FILENO) == 1;
  out.output_is_console = drawable && ::isatty(STDOUT_FILENO) == 1;
  out.display = make_display(out.input_is_console, out.output_is_console, error);
  if (!out.display) return false;
  out.keyboard = out.input_is_console ? make_terminal_keyboard(STDIN_FILENO)
                                      : make_stream_keyboard(STDIN_FILENO);
  return open_start_directory_files(out, error);
}

}  // namespace platform
