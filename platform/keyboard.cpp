// File: keyboard.cpp
// The scripted keyboard, and the host keyboards: the terminal (raw mode, Ctrl+C as
// the break) and a byte stream that is not a terminal (keys from a pipe or a file).
#include "platform/keyboard.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/host_basics.h"
#include "platform/host_terminal.h"
#include "platform/keys.h"

namespace platform {

namespace {
constexpr uint8_t kEnterScan = 0x1C;
}

KeyWait ScriptedKeyboard::wait_key(KeyEvent& out) {
  if (request_countdown_ == 0) {
    request_countdown_ = -1;
    post_request(request_bits_);
  }
  if (requests_pending()) return KeyWait::request;
  if (keys_.empty()) return KeyWait::end;
  out = keys_.front();
  keys_.pop_front();
  if (request_countdown_ > 0) --request_countdown_;
  return KeyWait::key;
}

void ScriptedKeyboard::type(const char* text) {
  for (const char* p = text; *p; ++p) {
    uint8_t c = static_cast<uint8_t>(*p);
    if (c == '\r' || c == '\n') {
      push(KeyEvent{'\r', kEnterScan});
    } else {
      push(KeyEvent{c, 0});
    }
  }
}

void ScriptedKeyboard::request_after(unsigned bits, int after) {
  if (after <= 0) {
    post_request(bits);
    return;
  }
  request_bits_ = bits;
  request_countdown_ = after;
}

namespace {

// How long a lone ESC waits for the rest of a sequence before it is the Esc key.
constexpr long long kEscapeWaitNs = 40'000'000;
// How old a terminal's last look for keys may be when poll_if_due answers from
// it: short beside a key stroke, long beside a statement.
constexpr long long kPollAgeNs = 10'000'000;
// Keys held at most while the program does not read them; more wait in the system.
constexpr size_t kTypeAheadLimit = 4096;

// Puts the terminal on fd into the mode the line editor needs: bytes as they are
// typed, no echo, Ctrl+C as SIGINT and every other key (Ctrl+\, Ctrl+Z, Ctrl+S,
// Ctrl+Q, Ctrl+V) a key. False when fd is not a terminal.
bool enter_raw_mode(int fd) {
  termios mode{};
  if (::tcgetattr(fd, &mode) != 0) return false;
  mode.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  mode.c_lflag |= ISIG | NOFLSH;
  mode.c_cc[VINTR] = 0x03;
  mode.c_cc[VQUIT] = _POSIX_VDISABLE;
  mode.c_cc[VSUSP] = _POSIX_VDISABLE;
  mode.c_cc[VMIN] = 0;  // reads return at once; waits happen in poll()
  mode.c_cc[VTIME] = 0;
  return set_tty_mode(fd, mode);
}

// The keyboard of a file descriptor: a terminal or a byte stream. Keys are decoded
// as they are read; while the watch is on, its keys become requests there and then.
class HostKeyboard : public Keyboard {
 public:
  HostKeyboard(int fd, bool terminal)
      : fd_(fd),
        terminal_(terminal && enter_raw_mode(fd)),
        decoder_(terminal_ ? KeyDecoder::Options{true, false} : KeyDecoder::Options{false, true}) {
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
    attach_break_keyboard(this, wake_[1]);
  }
  ~HostKeyboard() override {
    detach_break_keyboard(this);
    if (terminal_) restore_tty_mode(fd_);
    if (wake_[0] >= 0) ::close(wake_[0]);
    if (wake_[1] >= 0) ::close(wake_[1]);
  }
  HostKeyboard(const HostKeyboard&) = delete;
  HostKeyboard& operator=(const HostKeyboard&) = delete;

  KeyWait wait_key(KeyEvent& out) override;
  bool key_waiting() override;
  void flush_typeahead() override;
  void poll() override;
  void poll_if_due() override;
  void set_watch(bool on) override {
    Keyboard::set_watch(on);
    note_watch(this, on);
  }
  int take_dropped() override {
    int n = decoder_.dropped() - dropped_taken_;
    dropped_taken_ = decoder_.dropped();
    return n;
  }

 private:
  enum class Read { some, nothing, end };
  Read read_once();
  void take_in(const uint8_t* bytes, size_t n);
  void accept(KeyEvent key);
  bool escape_wait_over() const { return monotonic_ns() - last_input_ >= kEscapeWaitNs; }
  void flush_decoder();
  void drain_wake();

  int fd_;
  bool terminal_;
  KeyDecoder decoder_;
  std::vector<KeyEvent> decoded_;
  std::vector<KeyEvent> keys_;  // the type-ahead, oldest first from next_
  size_t next_ = 0;
  int wake_[2] = {-1, -1};     // written by the signal handlers to end a wait
  bool ended_ = false;         // the input has ended: no key will ever come
  int empty_reads_ = 0;        // readable but nothing read, in a row
  long long last_input_ = 0;   // when the last bytes were read, monotonic_ns()
  long long last_poll_ = 0;    // when poll_if_due last read, monotonic_ns()
  int dropped_taken_ = 0;      // dropped characters already told by take_dropped
  int dropped_signalled_ = 0;  // dropped characters that already ended a wait
};

HostKeyboard::Read HostKeyboard::read_once() {
  uint8_t buffer[4096];
  for (;;) {
    ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n > 0) {
      empty_reads_ = 0;
      take_in(buffer, static_cast<size_t>(n));
      return Read::some;
    }
    // A terminal in raw mode reads nothing when nothing was typed; a stream's end is 0.
    if (n == 0) return terminal_ ? Read::nothing : Read::end;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return Read::nothing;
    return Read::end;  // EIO after a hangup, or any other failure
  }
}

void HostKeyboard::take_in(const uint8_t* bytes, size_t n) {
  decoder_.feed(bytes, n, decoded_);
  for (const KeyEvent& key : decoded_) accept(key);
  decoded_.clear();
  last_input_ = monotonic_ns();
}

void HostKeyboard::accept(KeyEvent key) {
  if (watch_) {
    if (unsigned request = watch_request_of(key)) {
      post_request(request);
      return;
    }
  }
  if (next_ == keys_.size()) {
    keys_.clear();
    next_ = 0;
  }
  keys_.push_back(key);
}

void HostKeyboard::flush_decoder() {
  decoder_.flush(decoded_);
  for (const KeyEvent& key : decoded_) accept(key);
  decoded_.clear();
}

void HostKeyboard::drain_wake() {
  char buffer[64];
  while (::read(wake_[0], buffer, sizeof buffer) > 0) {
  }
}

KeyWait HostKeyboard::wait_key(KeyEvent& out) {
  for (;;) {
    if (requests_pending()) return KeyWait::request;
    if (decoder_.dropped() != dropped_signalled_) {
      dropped_signalled_ = decoder_.dropped();
      return KeyWait::request;  // so that the editor can beep at once
    }
    if (next_ < keys_.size()) {
      out = keys_[next_++];
      return KeyWait::key;
    }
    if (ended_) {
      if (!decoder_.pending()) return KeyWait::end;
      flush_decoder();
      continue;
    }
    int timeout_ms = -1;
    if (decoder_.pending()) {
      long long left = kEscapeWaitNs - (monotonic_ns() - last_input_);
      if (left <= 0) {
        flush_decoder();
        continue;
      }
      timeout_ms = static_cast<int>((left + 999'999) / 1'000'000);  // rounded up
    }
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    int rc = ::poll(fds, wake_[0] >= 0 ? 2 : 1, timeout_ms);
    if (rc < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      ended_ = true;
      continue;
    }
    if (rc == 0) continue;  // the wait for the rest of a sequence is over
    if (wake_[0] >= 0 && fds[1].revents != 0) {
      drain_wake();
      redraw_if_changed();
    }
    short got = fds[0].revents;
    if (got & POLLIN) {
      Read r = read_once();
      if (r == Read::end) ended_ = true;
      // A terminal that keeps saying "readable" with nothing to read has gone away.
      if (r == Read::nothing && ((got & POLLHUP) || ++empty_reads_ >= 3)) ended_ = true;
    } else if (got & (POLLHUP | POLLERR | POLLNVAL)) {
      ended_ = true;
    }
  }
}

bool HostKeyboard::key_waiting() {
  if (next_ == keys_.size() && !ended_) {
    if (terminal_) {
      poll();
    } else {
      // A stream says a key is waiting whenever more bytes are there to read, so
      // that typed-ahead groups do not depend on how the bytes arrived.
      pollfd fd{fd_, POLLIN, 0};
      if (::poll(&fd, 1, 0) > 0 && read_once() == Read::end) ended_ = true;
    }
  }
  if (next_ == keys_.size() && decoder_.pending() && (ended_ || escape_wait_over())) {
    flush_decoder();
  }
  return next_ < keys_.size();
}

void HostKeyboard::flush_typeahead() {
  keys_.clear();
  next_ = 0;
  decoder_.reset();
  if (terminal_) ::tcflush(fd_, TCIFLUSH);
}

void HostKeyboard::poll_if_due() {
  if (!terminal_) return;  // a stream is never read ahead
  // A look at the clock (no system call) costs far less than a read of the
  // terminal; Ctrl+C needs neither, it comes as a signal.
  const long long now = monotonic_ns();
  if (now - last_poll_ < kPollAgeNs) return;
  last_poll_ = now;
  poll();
}

void HostKeyboard::poll() {
  // Only a terminal is read ahead: what a stream holds stays in order in the stream.
  if (!terminal_ || ended_ || keys_.size() - next_ >= kTypeAheadLimit) return;
  if (read_once() == Read::end) ended_ = true;
  if (decoder_.pending() && escape_wait_over()) flush_decoder();
}

}  // namespace

std::unique_ptr<Keyboard> make_stream_keyboard(int fd) {
  return std::make_unique<HostKeyboard>(fd, false);
}

std::unique_ptr<Keyboard> make_terminal_keyboard(int fd) {
  return std::make_unique<HostKeyboard>(fd, true);
}

}  // namespace platform
