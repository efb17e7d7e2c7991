// File: keys.h
// The one decoder from input bytes to PC key events, shared by the terminal and
// the stream keyboard: the sequences that xterm-style terminals, tmux and the
// Linux console send, Alt as an ESC prefix, UTF-8 to the code page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/keyboard.h"

namespace platform {

class KeyDecoder {
 public:
  struct Options {
    bool alt_prefix = true;   // ESC + key is Alt+key (terminals); off for streams
    bool enter_crlf = false;  // CR, LF and CR LF are one Enter each (streams)
  };
  KeyDecoder() = default;
  explicit KeyDecoder(Options options) : options_(options) {}

  // Feeds bytes; complete keys are appended to out.
  void feed(const uint8_t* bytes, size_t n, std::vector<KeyEvent>& out);
  // Whether bytes are held that may start a longer sequence (a lone ESC).
  bool pending() const { return state_ != State::ground; }
  // No more bytes came in time (or at all): what is held is taken as typed.
  void flush(std::vector<KeyEvent>& out);
  // Forgets whatever is held (the type-ahead is being discarded).
  void reset();
  // UTF-8 characters with no key in the code page, seen so far (each was dropped).
  int dropped() const { return dropped_; }

 private:
  enum class State { ground, esc, esc_esc, csi, csi_bracket, ss3, utf8 };
  void step(uint8_t byte, std::vector<KeyEvent>& out);
  void ground(uint8_t byte, std::vector<KeyEvent>& out);
  void after_esc(uint8_t byte, std::vector<KeyEvent>& out);
  void in_csi(uint8_t byte, std::vector<KeyEvent>& out);
  void in_ss3(uint8_t byte, std::vector<KeyEvent>& out);
  void in_utf8(uint8_t byte, std::vector<KeyEvent>& out);
  void finish_csi(uint8_t final_byte, std::vector<KeyEvent>& out);
  void emit_code_point(uint32_t code_point, std::vector<KeyEvent>& out);
  void key_by_code(uint32_t code, int mods, std::vector<KeyEvent>& out);
  void start_esc();

  Options options_;
  State state_ = State::ground;
  bool alt_ = false;         // the sequence being read had an ESC in front (Alt)
  bool skip_lf_ = false;     // the last byte was a CR that made an Enter (streams)
  uint8_t params_[16] = {};  // parameter bytes of the CSI or SS3 sequence being read
  int param_count_ = 0;
  bool params_overflow_ = false;
  uint8_t utf8_bytes_[4] = {};  // the UTF-8 sequence being read
  int utf8_have_ = 0;
  int utf8_need_ = 0;
  int dropped_ = 0;
};

// The watch request a key makes while the keyboard watch is on, or 0 for a key
// that goes to the type-ahead. A terminal has no Ctrl+Break, Ctrl+Num Lock or
// Ctrl+PrtSc: Ctrl+C arrives as SIGINT, Alt+P is the pause key and Alt+E the
// printer-echo key (no prompt needs either).
// Example: watch_request_of(KeyEvent{0, 0x19}) is kPauseRequest.
unsigned watch_request_of(KeyEvent key);

}  // namespace platform
