// File: keyboard_test.cpp
// The host keyboards: a stream on a pipe (keys, the end of the keys, the watch),
// a terminal on a pseudo-terminal (its mode, how it is put back and put on again
// after a stop, the wait for a lone ESC, the hangup, the flush), and the break
// signals.
#include "platform/keyboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "platform/host_terminal.h"

namespace {

using platform::KeyEvent;
using platform::KeyWait;

void write_bytes(int fd, const std::string& bytes) {
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// A pipe whose read end is the keyboard's input.
struct Pipe {
  Pipe() { EXPECT_EQ(::pipe(fds), 0); }
  ~Pipe() {
    close_writer();
    ::close(fds[0]);
  }
  void close_writer() {
    if (fds[1] >= 0) ::close(fds[1]);
    fds[1] = -1;
  }
  int fds[2] = {-1, -1};
};

// The next key, or a default key when the wait ended otherwise.
KeyWait next(platform::Keyboard& keyboard, KeyEvent& key) {
  key = KeyEvent{};
  return keyboard.wait_key(key);
}

TEST(StreamKeyboard, keys_in_order_then_the_end_for_good) {
  Pipe pipe;
  auto keyboard = platform::make_stream_keyboard(pipe.fds[0]);
  write_bytes(pipe.fds[1], "ab\r\n\x1b[D\x1b");
  pipe.close_writer();
  const KeyEvent expected[] = {{'a', 0x1E}, {'b', 0x30}, {0x0D, 0x1C}, {0xE0, 0x4B}, {0x1B, 0x01}};
  for (const KeyEvent& want : expected) {
    KeyEvent key;
    ASSERT_EQ(next(*keyboard, key), KeyWait::key);
    EXPECT_EQ(key, want);
  }
  KeyEvent key;
  EXPECT_EQ(next(*keyboard, key), KeyWait::end);
  EXPECT_EQ(next(*keyboard, key), KeyWait::end);
  EXPECT_FALSE(keyboard->key_waiting());
}

TEST(StreamKeyboard, a_key_is_waiting_while_the_stream_holds_bytes) {
  Pipe pipe;
  auto keyboard = platform::make_stream_keyboard(pipe.fds[0]);
  EXPECT_FALSE(keyboard->key_waiting());
  write_bytes(pipe.fds[1], "xy");
  EXPECT_TRUE(keyboard->key_waiting());
  KeyEvent key;
  ASSERT_EQ(next(*keyboard, key), KeyWait::key);
  EXPECT_TRUE(keyboard->key_waiting());
  ASSERT_EQ(next(*keyboard, key), KeyWait::key);
  EXPECT_EQ(key.ch, 'y');
  EXPECT_FALSE(keyboard->key_waiting());
}

TEST(StreamKeyboard, a_lone_esc_in_a_pipe_that_stays_open_is_the_esc_key) {
  Pipe pipe;
  auto keyboard = platform::make_stream_keyboard(pipe.fds[0]);
  write_bytes(pipe.fds[1], "\x1b");
  KeyEvent key;
  ASSERT_EQ(next(*keyboard, key), KeyWait::key);
  EXPECT_EQ(key, (KeyEvent{0x1B, 0x01}));
}

TEST(StreamKeyboard, a_character_the_code_page_lacks_ends_the_wait_to_be_told) {
  Pipe pipe;
  auto keyboard = platform::make_stream_keyboard(pipe.fds[0]);
  write_bytes(pipe.fds[1],
              "\xe2\x82\xac"
              "x");  // the euro sign has no code-page byte
  platform::KeyEvent key;
  EXPECT_EQ(keyboard->wait_key(key), platform::KeyWait::request);
  EXPECT_EQ(keyboard->take_dropped(), 1);
  EXPECT_EQ(keyboard->take_dropped(), 0);
  ASSERT_EQ(keyboard->wait_key(key), platform::KeyWait::key);
  EXPECT_EQ(key.ch, 'x');
}

TEST(StreamKeyboard, watch_keys_become_requests_only_while_the_watch_is_on) {
  Pipe pipe;
  auto keyboard = platform::make_stream_keyboard(pipe.fds[0]);
  const std::string alt_p = "\x1b[27;3;112~";
  write_bytes(pipe.fds[1], alt_p + "a");
  KeyEvent key;
  ASSERT_EQ(next(*keyboard, key), KeyWait::key);
  EXPECT_EQ(key, (KeyEvent{0, 0x19}));  // a key like any other
  ASSERT_EQ(next(*keyboard, key), KeyWait::key);

  keyboard->set_watch(true);
  write_bytes(pipe.fds[1], alt_p + "\x1b[27;3;101~b");
  ASSERT_EQ(next(*keyboard, key), KeyWait::request);
  EXPECT_EQ(keyboard->take_requests(), platform::kPauseRequest | platform::kEchoRequest);
  ASSERT_EQ(next(*keyboard, key), KeyWait::key);
  EXPECT_EQ(key.ch, 'b');
}

TEST(BreakSignals, sigint_is_a_break_request_while_the_watch_is_on) {
  platform::install_host_signals();
  Pipe pipe;
  auto keyboard = platform::make_stream_keyboard(pipe.fds[0]);
  keyboard->set_watch(true);
  std::atomic<int> alarm{500};  // as the frame's countdown to its next look
  keyboard->set_request_alarm(&alarm);
  ::raise(SIGINT);
  EXPECT_EQ(alarm.load(), 0);  // the next statement looks
  keyboard->set_request_alarm(nullptr);
  KeyEvent key;
  EXPECT_EQ(next(*keyboard, key), KeyWait::request);
  EXPECT_EQ(keyboard->take_requests(), platform::kBreakRequest);

  // A signal from elsewhere ends a wait that would otherwise never end.
  std::thread sender([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(::getpid(), SIGTERM);
  });
  EXPECT_EQ(next(*keyboard, key), KeyWait::request);
  sender.join();
  EXPECT_EQ(keyboard->take_requests(), platform::kBreakRequest);
  keyboard->set_watch(false);
}

TEST(BreakSignalsDeathTest, without_the_watch_sigint_ends_the_program) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        platform::install_host_signals();
        Pipe pipe;
        auto keyboard = platform::make_stream_keyboard(pipe.fds[0]);
        ::raise(SIGINT);
        std::_Exit(0);
      },
      testing::KilledBySignal(SIGINT), "");
}

TEST(BreakSignalsDeathTest, a_quick_second_break_waits_for_the_first_to_be_taken) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        platform::install_host_signals();
        Pipe pipe;
        auto keyboard = platform::make_stream_keyboard(pipe.fds[0]);
        keyboard->set_watch(true);
        ::raise(SIGTERM);
        if (!keyboard->requests_pending()) std::_Exit(3);
        ::raise(SIGTERM);
        std::_Exit(keyboard->take_requests() == platform::kBreakRequest ? 0 : 4);
      },
      testing::ExitedWithCode(0), "");
}

TEST(BreakSignalsDeathTest, a_break_left_untaken_lets_a_later_signal_end_the_program) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        platform::install_host_signals();
        Pipe pipe;
        auto keyboard = platform::make_stream_keyboard(pipe.fds[0]);
        keyboard->set_watch(true);
        ::raise(SIGTERM);
        std::this_thread::sleep_for(std::chrono::milliseconds(2100));  // stuck, say, in a write
        ::raise(SIGTERM);
        std::_Exit(0);
      },
      testing::KilledBySignal(SIGTERM), "");
}

// A pseudo-terminal: the keyboard reads the terminal side, the test types on the other.
class TerminalKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::openpty(&typist_, &terminal_, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(::tcgetattr(terminal_, &before_), 0);
  }
  void TearDown() override {
    if (typist_ >= 0) ::close(typist_);
    ::close(terminal_);
  }
  termios mode() const {
    termios now{};
    ::tcgetattr(terminal_, &now);
    return now;
  }
  int typist_ = -1;
  int terminal_ = -1;
  termios before_{};
};

TEST_F(TerminalKeyboardTest, raw_mode_keeps_ctrl_c_as_the_interrupt_and_is_put_back) {
  {
    auto keyboard = platform::make_terminal_keyboard(terminal_);
    termios raw = mode();
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | IEXTEN), 0u);
    EXPECT_NE(raw.c_lflag & ISIG, 0u);
    EXPECT_NE(raw.c_lflag & NOFLSH, 0u);
    EXPECT_EQ(raw.c_iflag & (IXON | ICRNL | ISTRIP), 0u);
    EXPECT_EQ(raw.c_cc[VINTR], 0x03);
    EXPECT_EQ(raw.c_cc[VQUIT], _POSIX_VDISABLE);
    EXPECT_EQ(raw.c_cc[VSUSP], _POSIX_VDISABLE);
    EXPECT_EQ(raw.c_cc[VMIN], 0);
  }
  termios after = mode();
  EXPECT_EQ(after.c_lflag, before_.c_lflag);
  EXPECT_EQ(after.c_iflag, before_.c_iflag);
  EXPECT_EQ(std::memcmp(after.c_cc, before_.c_cc, sizeof after.c_cc), 0);
}

// While the program was stopped the shell had the terminal in its own mode; when
// the program goes on (SIGCONT) the raw mode is on again, and Enter is Enter.
TEST_F(TerminalKeyboardTest, going_on_after_a_stop_puts_the_raw_mode_on_again) {
  platform::install_host_signals();
  auto keyboard = platform::make_terminal_keyboard(terminal_);
  ASSERT_EQ(::tcsetattr(terminal_, TCSANOW, &before_), 0);
  ::raise(SIGCONT);
  EXPECT_EQ(mode().c_lflag & (ICANON | ECHO), 0u);
  write_bytes(typist_, "\r");
  KeyEvent key;
  ASSERT_EQ(next(*keyboard, key), KeyWait::key);
  EXPECT_EQ(key, (KeyEvent{0x0D, 0x1C}));
}

TEST_F(TerminalKeyboardTest, keys_a_lone_esc_and_alt_keys) {
  auto keyboard = platform::make_terminal_keyboard(terminal_);
  write_bytes(typist_, "a\r\x1b[1;5D\x7f");
  const KeyEvent expected[] = {{'a', 0x1E}, {0x0D, 0x1C}, {0xE0, 0x73}, {0x08, 0x0E}};
  KeyEvent key;
  for (const KeyEvent& want : expected) {
    ASSERT_EQ(next(*keyboard, key), KeyWait::key);
    EXPECT_EQ(key, want);
  }
  // A lone ESC is the Esc key once nothing followed it for a moment.
  write_bytes(typist_, "\x1b");
  ASSERT_EQ(next(*keyboard, key), KeyWait::key);
  EXPECT_EQ(key, (KeyEvent{0x1B, 0x01}));
  write_bytes(typist_, "\x1bx");
  ASSERT_EQ(next(*keyboard, key), KeyWait::key);
  EXPECT_EQ(key, (KeyEvent{0, 0x2D}));
}

TEST_F(TerminalKeyboardTest, watch_keys_are_seen_by_poll_before_any_key_is_read) {
  auto keyboard = platform::make_terminal_keyboard(terminal_);
  keyboard->set_watch(true);
  write_bytes(typist_, "q\x1bp");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  keyboard->poll();
  EXPECT_EQ(keyboard->take_requests(), platform::kPauseRequest);
  EXPECT_TRUE(keyboard->key_waiting());
  KeyEvent key;
  ASSERT_EQ(next(*keyboard, key), KeyWait::key);
  EXPECT_EQ(key.ch, 'q');
  keyboard->set_watch(false);
}

// The frame's look between statements reads the terminal only when its last
// read is a few milliseconds old, yet a watch key typed meanwhile is taken in
// by one of the looks that follow.
TEST_F(TerminalKeyboardTest, looks_between_statements_take_in_a_watch_key) {
  auto keyboard = platform::make_terminal_keyboard(terminal_);
  keyboard->set_watch(true);
  keyboard->poll_if_due();
  write_bytes(typist_, "\x1bp");
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!keyboard->requests_pending() && std::chrono::steady_clock::now() < give_up) {
    keyboard->poll_if_due();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(keyboard->take_requests(), platform::kPauseRequest);
  EXPECT_FALSE(keyboard->key_waiting());
  keyboard->set_watch(false);
}

TEST_F(TerminalKeyboardTest, flush_discards_keys_typed_and_not_read) {
  auto keyboard = platform::make_terminal_keyboard(terminal_);
  write_bytes(typist_, "abc");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(keyboard->key_waiting());
  write_bytes(typist_, "def");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  keyboard->flush_typeahead();
  EXPECT_FALSE(keyboard->key_waiting());
  write_bytes(typist_, "g");
  KeyEvent key;
  ASSERT_EQ(next(*keyboard, key), KeyWait::key);
  EXPECT_EQ(key.ch, 'g');
}

TEST_F(TerminalKeyboardTest, a_hangup_is_the_end_of_the_keys) {
  auto keyboard = platform::make_terminal_keyboard(terminal_);
  write_bytes(typist_, "z");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ::close(typist_);
  typist_ = -1;
  KeyEvent key;
  KeyWait first = next(*keyboard, key);
  if (first == KeyWait::key) {
    EXPECT_EQ(key.ch, 'z');
    first = next(*keyboard, key);
  }
  EXPECT_EQ(first, KeyWait::end);
}

}  // namespace
