// File: keyboard.cpp
// The scripted keyboard, and the stream keyboard (keys from a pipe or a file).
#include "platform/keyboard.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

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

// Keys from a byte stream that is not a terminal.
class StreamKeyboard : public Keyboard {
 public:
  explicit StreamKeyboard(int fd) : fd_(fd), decoder_(KeyDecoder::Options{false, true}) {}

  KeyWait wait_key(KeyEvent& out) override {
    for (;;) {
      if (requests_pending()) return KeyWait::request;
      if (next_ < keys_.size()) {
        out = keys_[next_++];
        return KeyWait::key;
      }
      keys_.clear();
      next_ = 0;
      if (ended_) {
        decoder_.flush(keys_);
        if (keys_.empty()) return KeyWait::end;
        continue;
      }
      uint8_t buffer[4096];
      ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ended_ = true;
        continue;
      }
      decoder_.feed(buffer, static_cast<size_t>(n), keys_);
    }
  }
  bool key_waiting() override { return next_ < keys_.size(); }
  void flush_typeahead() override {
    keys_.clear();
    next_ = 0;
  }

 private:
  int fd_;
  KeyDecoder decoder_;
  std::vector<KeyEvent> keys_;
  size_t next_ = 0;
  bool ended_ = false;
};

}  // namespace

std::unique_ptr<Keyboard> make_stream_keyboard(int fd) { return std::make_unique<StreamKeyboard>(fd); }

std::unique_ptr<Keyboard> make_terminal_keyboard(int fd) { return make_stream_keyboard(fd); }

}  // namespace platform
