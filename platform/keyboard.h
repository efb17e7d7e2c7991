// File: keyboard.h
// The PC keyboard as the services see it: key events (character code + scan
// code), a test for a waiting key, a flush of the type-ahead, and the keyboard
// watch's request flags (break, pause, printer echo).
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>

namespace platform {

// One key stroke as the PC keyboard reports it: ch is the character code (0 for a
// key without one, E0h for the separate cursor keys), scan the scan code.
struct KeyEvent {
  uint8_t ch = 0;
  uint8_t scan = 0;
  bool operator==(const KeyEvent&) const = default;
};

// The watch's requests, as bits.
enum WatchRequest : unsigned {
  kBreakRequest = 1u,  // Ctrl+C / SIGINT (and SIGTERM, SIGHUP: see note_end_signal)
  kPauseRequest = 2u,
  kEchoRequest = 4u,  // printer echo on/off
};

enum class KeyWait {
  key,      // a key was read
  request,  // a watch request arrived while waiting; no key
  end,      // the key stream has ended: no key will ever come
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;

  // Waits for a key. Returns early with KeyWait::request when a watch request is
  // pending, and KeyWait::end when the keys have run out.
  virtual KeyWait wait_key(KeyEvent& out) = 0;
  // Whether a key can be read without waiting.
  virtual bool key_waiting() = 0;
  // Discards every key typed and not yet read.
  virtual void flush_typeahead() = 0;
  // Takes in keys typed so far without waiting, so that the watch sees them; cheap
  // to call often.
  virtual void poll() {}
  // poll(), for a look between a program's statements, which come far more
  // often than anyone types: a keyboard that has to ask its host for keys may
  // answer from its last look while that is only a few milliseconds old.
  virtual void poll_if_due() { poll(); }
  // Characters typed since the last call that the code page has none for; each was
  // dropped, and the line editor beeps for them. A wait ends early (as for a
  // request) when one is dropped.
  virtual int take_dropped() { return 0; }
  // The keyboard watch: while on, the pause and printer-echo keys become requests.
  virtual void set_watch(bool on) { watch_ = on; }

  // The pending requests, cleared; safe against a signal handler setting them.
  unsigned take_requests() { return requests_.exchange(0, std::memory_order_acq_rel); }
  bool requests_pending() const { return requests_.load(std::memory_order_relaxed) != 0; }
  // The pending requests, left pending.
  unsigned peek_requests() const { return requests_.load(std::memory_order_acquire); }
  // Posts requests; safe in a signal handler. The request alarm, where one is
  // set, is cut to 0.
  void post_request(unsigned bits) {
    requests_.fetch_or(bits, std::memory_order_acq_rel);
    if (std::atomic<int>* alarm = alarm_.load(std::memory_order_acquire)) {
      alarm->store(0, std::memory_order_relaxed);
    }
  }
  // A countdown that every request posted cuts to 0 (nullptr: none), so that
  // whoever counts it down (the frame's statement marks) looks at the requests
  // at its next step.
  void set_request_alarm(std::atomic<int>* countdown) {
    alarm_.store(countdown, std::memory_order_release);
  }
  // A signal that asks the program to end with nobody there to answer it (SIGTERM
  // from a supervisor, SIGHUP from a closed terminal); its break request is posted
  // apart. The first such signal is kept; safe in a signal handler.
  void note_end_signal(int sig) {
    int none = 0;
    end_signal_.compare_exchange_strong(none, sig, std::memory_order_acq_rel);
  }
  // That signal's number; 0 while none came.
  int end_signal() const { return end_signal_.load(std::memory_order_acquire); }

 protected:
  bool watch_ = false;

 private:
  std::atomic<unsigned> requests_{0};
  std::atomic<std::atomic<int>*> alarm_{nullptr};  // see set_request_alarm
  std::atomic<int> end_signal_{0};                 // see note_end_signal
};

// Keys given in advance, for tests. An empty script is the end of the keys.
class ScriptedKeyboard : public Keyboard {
 public:
  KeyWait wait_key(KeyEvent& out) override;
  bool key_waiting() override { return !keys_.empty(); }
  void flush_typeahead() override { keys_.clear(); }

  void push(KeyEvent key) { keys_.push_back(key); }
  // Each byte is the key with that character code, "\r" or "\n" being Enter.
  void type(const char* text);
  // A request that arrives after the next `after` keys have been read (0: now).
  void request_after(unsigned bits, int after);

 private:
  std::deque<KeyEvent> keys_;
  int request_countdown_ = -1;
  unsigned request_bits_ = 0;
};

// The keyboard of a terminal (raw mode, Ctrl+C as the break) on tty_fd.
std::unique_ptr<Keyboard> make_terminal_keyboard(int tty_fd);
// The keyboard of a byte stream that is not a terminal (keys from a pipe or file).
std::unique_ptr<Keyboard> make_stream_keyboard(int fd);

}  // namespace platform
