// File: host.cpp
// Chooses the host platform from what standard input and output are, and owns the
// process's signals: break requests, putting the terminal back on every way out,
// redraws after a resize.
#include "platform/host.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/host_basics.h"
#include "platform/host_files.h"
#include "platform/host_terminal.h"
#include "platform/terminal_display.h"
#include "platform/transcript_display.h"

namespace platform {

namespace {

// ---- Terminal modes -------------------------------------------------------------

// A terminal whose mode the program changed, with the mode it had before.
struct SavedMode {
  std::atomic<bool> used{false};
  int fd = -1;
  dev_t device = 0;
  termios mode{};
};
constexpr int kSavedModes = 4;
SavedMode g_saved[kSavedModes];

bool same_device(int fd, dev_t& device) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  device = st.st_rdev;
  return true;
}

// Puts every remembered mode back; async-signal-safe.
void restore_all_tty_modes() {
  for (SavedMode& saved : g_saved) {
    if (saved.used.load()) ::tcsetattr(saved.fd, TCSANOW, &saved.mode);
  }
}

// ---- The break keyboard and the terminal view -------------------------------------

std::atomic<Keyboard*> g_keyboard{nullptr};
std::atomic<int> g_wake_fd{-1};
std::atomic<bool> g_watch{false};

std::atomic<TerminalView*> g_view{nullptr};
std::atomic<int> g_view_fd{-1};
std::atomic<bool> g_view_linux{false};
std::atomic<int> g_rest_row{1};
std::atomic<int> g_terminal_rows{25};
std::atomic<bool> g_resized{false};

static_assert(std::atomic<Keyboard*>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

// Puts the terminal view back and leaves the shell's cursor below the screen;
// async-signal-safe.
void restore_view_for_exit() {
  int fd = g_view_fd.load();
  if (fd < 0) return;
  char buffer[128];
  char* p = buffer;
  *p++ = 0x18;  // CAN: ends any sequence the program was in the middle of writing
  const char* reset = terminal_reset_sequence(g_view_linux.load());
  size_t reset_length = std::strlen(reset);
  std::memcpy(p, reset, reset_length);
  p += reset_length;
  int rows = g_terminal_rows.load();
  int rest = g_rest_row.load();
  *p++ = '\x1b';
  *p++ = '[';
  p = put_decimal(p, rest <= rows ? rest : rows);
  std::memcpy(p, ";1H", 3);
  p += 3;
  if (rest > rows) *p++ = '\n';
  write_all(fd, buffer, static_cast<size_t>(p - buffer));
}

void restore_everything() {
  restore_view_for_exit();
  restore_all_tty_modes();
}

// Puts the terminal back and lets the signal take its default course.
void die_by(int sig) {
  remove_replacements_now();
  restore_everything();
  ::signal(sig, SIG_DFL);
  ::raise(sig);  // blocked until the handler returns, then the default action
}

// When the pending break request was posted, in monotonic nanoseconds.
std::atomic<long long> g_break_posted_at{0};

// A program that has not taken a break request for this long is stuck (a write
// that does not return, say): a repeated signal then ends it at once. A repeat
// sooner only waits for the first, so that the channels are closed in order and
// no line already handed on is lost.
constexpr long long kStuckAfterNs = 2'000'000'000;

// SIGINT, SIGTERM, SIGHUP: a break request while the watch is on; without the
// watch (POSTMAKR) the signal's default action.
void on_break_signal(int sig) {
  int saved_errno = errno;
  Keyboard* keyboard = g_keyboard.load();
  if (keyboard == nullptr || !g_watch.load()) {
    die_by(sig);  // takes effect once this handler returns
    errno = saved_errno;
    return;
  }
  long long now = monotonic_ns();
  if (!(keyboard->peek_requests() & kBreakRequest)) {
    g_break_posted_at.store(now);
    keyboard->post_request(kBreakRequest);
    int wake = g_wake_fd.load();
    if (wake >= 0) {
      char byte = 'b';
      [[maybe_unused]] ssize_t ignored = ::write(wake, &byte, 1);
    }
  } else if (now - g_break_posted_at.load() >= kStuckAfterNs) {
    die_by(sig);
  }
  errno = saved_errno;
}

void on_fatal_signal(int sig) {
  die_by(sig);
}

void on_resize(int) {
  int saved_errno = errno;
  g_resized.store(true);
  int wake = g_wake_fd.load();
  if (wake >= 0) {
    char byte = 'w';
    [[maybe_unused]] ssize_t ignored = ::write(wake, &byte, 1);
  }
  errno = saved_errno;
}

// Installs handler for sig; a signal that the parent set to be ignored (nohup, a
// background job) stays ignored.
void install(int sig, void (*handler)(int), int flags, bool keep_ignored) {
  struct sigaction old {};
  if (keep_ignored && ::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  ::sigaction(sig, &action, nullptr);
}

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
    view_->write_cells(row, col, bytes, n, attr);
  }
  void clear_row(int row, uint8_t attr) override {
    transcript_->clear_row(row, attr);
    view_->clear_row(row, attr);
  }
  void scroll_up(int top, int bottom, uint8_t attr) override {
    transcript_->scroll_up(top, bottom, attr);
    view_->scroll_up(top, bottom, attr);
  }
  void clear(uint8_t attr) override {
    transcript_->clear(attr);
    view_->clear(attr);
  }
  void set_cursor(int row, int col) override {
    transcript_->set_cursor(row, col);
    view_->set_cursor(row, col);
  }
  void set_cursor_visible(bool visible, CursorShape shape) override {
    transcript_->set_cursor_visible(visible, shape);
    view_->set_cursor_visible(visible, shape);
  }
  void beep() override { view_->beep(); }
  void present() override {
    view_->present();
    transcript_->present();
  }
  void finish() override {
    view_->finish();
    transcript_->finish();
  }

  const Cell& cell(int row, int col) const override { return transcript_->cell(row, col); }
  int cursor_row() const override { return transcript_->cursor_row(); }
  int cursor_col() const override { return transcript_->cursor_col(); }
  bool cursor_visible() const override { return transcript_->cursor_visible(); }
  CursorShape cursor_shape() const override { return transcript_->cursor_shape(); }

 private:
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

// ---- host_terminal.h ---------------------------------------------------------------

void remember_tty_mode(int fd) {
  dev_t device = 0;
  if (!same_device(fd, device)) return;
  for (SavedMode& saved : g_saved) {
    if (saved.used.load() && saved.device == device) return;
  }
  for (SavedMode& saved : g_saved) {
    if (saved.used.load()) continue;
    if (::tcgetattr(fd, &saved.mode) != 0) return;
    saved.fd = fd;
    saved.device = device;
    saved.used.store(true);
    return;
  }
}

void restore_tty_mode(int fd) {
  dev_t device = 0;
  if (!same_device(fd, device)) return;
  for (SavedMode& saved : g_saved) {
    if (!saved.used.load() || saved.device != device) continue;
    saved.used.store(false);
    ::tcsetattr(fd, TCSANOW, &saved.mode);
  }
}

void attach_break_keyboard(Keyboard* keyboard, int wake_fd) {
  g_watch.store(false);
  g_wake_fd.store(wake_fd);
  g_keyboard.store(keyboard);
}

void detach_break_keyboard(const Keyboard* keyboard) {
  if (g_keyboard.load() != keyboard) return;
  g_keyboard.store(nullptr);
  g_watch.store(false);
  g_wake_fd.store(-1);
}

void note_watch(const Keyboard* keyboard, bool on) {
  if (g_keyboard.load() == keyboard) g_watch.store(on);
}

void attach_terminal_view(TerminalView* view, int fd, bool linux_console) {
  g_view_linux.store(linux_console);
  g_view_fd.store(fd);
  g_view.store(view);
}

void detach_terminal_view(const TerminalView* view) {
  if (g_view.load() != view) return;
  g_view.store(nullptr);
  g_view_fd.store(-1);
}

void note_rest_row(int rest_row, int terminal_rows) {
  g_rest_row.store(rest_row);
  g_terminal_rows.store(terminal_rows);
}

bool take_resize() {
  return g_resized.exchange(false);
}

void redraw_if_resized() {
  TerminalView* view = g_view.load();
  if (view != nullptr && g_resized.load()) view->redraw();
}

const char* terminal_reset_sequence(bool linux_console) {
  // SGR reset, line wrap on, the terminal's own cursor shape, cursor shown.
  return linux_console ? "\x1b[0m\x1b[?7h\x1b[?0c\x1b[?25h" : "\x1b[0m\x1b[?7h\x1b[0 q\x1b[?25h";
}

void install_host_signals() {
  static std::atomic<bool> installed{false};
  if (installed.exchange(true)) return;
  // Room to put the terminal back even when the stack has overflowed.
  static char alternate_stack[64 * 1024];
  stack_t stack{};
  stack.ss_sp = alternate_stack;
  stack.ss_size = sizeof alternate_stack;
  ::sigaltstack(&stack, nullptr);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) install(sig, on_break_signal, SA_RESTART, true);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    install(sig, on_fatal_signal, SA_ONSTACK | SA_RESETHAND, false);
  }
  install(SIGWINCH, on_resize, SA_RESTART, false);
  // The one SIGPIPE policy: ignored, so that a reader that goes away (the
  // transcript's, gleanlog | head; a FIFO or device named as a file) is an EPIPE
  // that its writer handles. Its default action would end the program at once,
  // with the terminal in raw mode and the lines buffered for the board's files
  // lost. No program starts another, so nothing inherits the setting.
  ::signal(SIGPIPE, SIG_IGN);
}

// ---- host.h --------------------------------------------------------------------

bool make_host_platform(HostPlatform& out, std::string& error) {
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
  out.files = make_host_files(".");
  if (!out.files) {
    error = "cannot use the current directory as drive C:";
    return false;
  }
  return true;
}

}  // namespace platform
