// File: host_terminal.cpp
// The process's signals and the terminal modes it changes: break requests,
// putting the terminal back on every way out and for a stop, redraws after a
// resize or a stop, and the files a fatal signal removes.
#include "platform/host_terminal.h"

#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/host_basics.h"
#include "platform/host_exit.h"

namespace platform {

namespace {

// ---- Terminal modes -------------------------------------------------------------

// A terminal whose mode the program changed, with the mode it had before and
// the program's own, put on again after a stop.
struct SavedMode {
  std::atomic<bool> used{false};
  int fd = -1;
  dev_t device = 0;
  termios mode{};
  std::atomic<bool> program_known{false};  // program holds a whole mode
  termios program{};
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

// Puts the program's own modes on again; async-signal-safe.
void reapply_program_tty_modes() {
  for (SavedMode& saved : g_saved) {
    if (saved.used.load() && saved.program_known.load()) {
      ::tcsetattr(saved.fd, TCSANOW, &saved.program);
    }
  }
}

// The remembered mode of the terminal on fd, remembered now unless it is already
// (the same device through any descriptor); null when fd is no terminal or no
// room is left.
SavedMode* remember_tty_mode(int fd) {
  dev_t device = 0;
  if (!same_device(fd, device)) return nullptr;
  for (SavedMode& saved : g_saved) {
    if (saved.used.load() && saved.device == device) return &saved;
  }
  for (SavedMode& saved : g_saved) {
    if (saved.used.load()) continue;
    if (::tcgetattr(fd, &saved.mode) != 0) return nullptr;
    saved.fd = fd;
    saved.device = device;
    saved.program_known.store(false);
    saved.used.store(true);
    return &saved;
  }
  return nullptr;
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
std::atomic<unsigned> g_terminal_changes{0};  // TerminalChange bits not yet taken

static_assert(std::atomic<Keyboard*>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<unsigned>::is_always_lock_free);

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

// Removes the files that must not outlive the run, puts the terminal back and
// lets the signal take its default course.
void die_by(int sig) {
  remove_fatal_exit_files();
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

// Ends a wait for keys, so that the program acts on a signal at once;
// async-signal-safe.
void wake_key_wait() {
  int wake = g_wake_fd.load();
  if (wake >= 0) {
    char byte = 'w';
    [[maybe_unused]] ssize_t ignored = ::write(wake, &byte, 1);
  }
}

// SIGINT, SIGTERM, SIGHUP: a break request while the watch is on (SIGTERM and
// SIGHUP noted as an end that nobody answers); without the watch (POSTMAKR) the
// signal's default action.
void on_break_signal(int sig) {
  int saved_errno = errno;
  Keyboard* keyboard = g_keyboard.load();
  if (keyboard == nullptr || !g_watch.load()) {
    die_by(sig);  // takes effect once this handler returns
    errno = saved_errno;
    return;
  }
  if (sig != SIGINT) keyboard->note_end_signal(sig);
  long long now = monotonic_ns();
  if (!(keyboard->peek_requests() & kBreakRequest)) {
    g_break_posted_at.store(now);
    keyboard->post_request(kBreakRequest);
    wake_key_wait();
  } else if (now - g_break_posted_at.load() >= kStuckAfterNs) {
    die_by(sig);
  }
  errno = saved_errno;
}

void on_fatal_signal(int sig) {
  die_by(sig);
}

// Notes a change of the terminal for the view's next update and ends a wait for
// keys, so that the update comes at once; async-signal-safe.
void note_terminal_change(unsigned change) {
  g_terminal_changes.fetch_or(change);
  wake_key_wait();
}

void on_resize(int) {
  int saved_errno = errno;
  note_terminal_change(kTerminalResized);
  errno = saved_errno;
}

// Set while on_stop has the program stopped; its own resume follows the SIGCONT.
std::atomic<bool> g_stopping{false};

// After a stop (or a SIGCONT from anyone): the program's terminal modes again,
// and the whole screen drawn again, as the shell had the terminal meanwhile.
void resume_terminal() {
  reapply_program_tty_modes();
  note_terminal_change(kTerminalResumed);
}

// SIGTSTP (kill -TSTP, a job-control stop; the terminal's own Ctrl+Z is a key):
// the terminal goes back to the shell as at the end, then the default action
// stops the program. On SIGCONT it goes on here. A process group that has lost
// its shell is not stopped by the kernel: then it goes on at once.
void on_stop(int sig) {
  int saved_errno = errno;
  g_stopping.store(true);
  restore_everything();
  ::signal(sig, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, sig);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  ::raise(sig);  // stopped here until SIGCONT
  ::sigprocmask(SIG_BLOCK, &stop, nullptr);
  install(sig, on_stop, SA_RESTART, false);
  g_stopping.store(false);
  resume_terminal();
  errno = saved_errno;
}

// SIGCONT after a stop that on_stop did not see (SIGSTOP, a background read).
void on_continue(int) {
  int saved_errno = errno;
  if (!g_stopping.load()) resume_terminal();
  errno = saved_errno;
}

}  // namespace

// ---- host_terminal.h ---------------------------------------------------------------

bool set_tty_mode(int fd, const termios& mode) {
  SavedMode* saved = remember_tty_mode(fd);
  if (::tcsetattr(fd, TCSANOW, &mode) != 0) return false;
  if (saved != nullptr) {
    saved->program_known.store(false);
    saved->program = mode;
    saved->program_known.store(true);
  }
  return true;
}

void restore_tty_mode(int fd) {
  dev_t device = 0;
  if (!same_device(fd, device)) return;
  for (SavedMode& saved : g_saved) {
    if (!saved.used.load() || saved.device != device) continue;
    saved.used.store(false);
    saved.program_known.store(false);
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

unsigned take_terminal_changes() {
  return g_terminal_changes.exchange(0);
}

void redraw_if_changed() {
  TerminalView* view = g_view.load();
  if (view != nullptr && g_terminal_changes.load() != 0) view->redraw();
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
  // SIGQUIT from outside (the terminal's own Ctrl+\ is a key): its default
  // course as well, the terminal put back first. A background job's SIGQUIT,
  // which its shell sets to be ignored, stays ignored.
  install(SIGQUIT, on_fatal_signal, SA_ONSTACK | SA_RESETHAND, true);
  install(SIGWINCH, on_resize, SA_RESTART, false);
  install(SIGTSTP, on_stop, SA_RESTART, true);
  install(SIGCONT, on_continue, SA_RESTART, false);
  // The one SIGPIPE policy: ignored, so that a reader that goes away (the
  // transcript's, gleanlog | head; a FIFO or device named as a file) is an EPIPE
  // that its writer handles. Its default action would end the program at once,
  // with the terminal in raw mode and the lines buffered for the board's files
  // lost. No program starts another, so nothing inherits the setting.
  ::signal(SIGPIPE, SIG_IGN);
}

}  // namespace platform
