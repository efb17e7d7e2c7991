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
    bool alt_prefix = true;  // ESC + key is Alt+key (terminals); off for streams
    bool enter_crlf = false;  // CR LF is one Enter (streams)
  };
  KeyDecoder() = default;
  explicit KeyDecoder(Options options) : options_(options) {}

  // Feeds bytes; complete keys are appended to out.
  void feed(const uint8_t* bytes, size_t n, std::vector<KeyEvent>& out);
  // Whether bytes are held that may start a longer sequence (a lone ESC).
  bool pending() const { return !held_.empty(); }
  // No more bytes came in time (or at all): what is held is taken as typed.
  void flush(std::vector<KeyEvent>& out);
  // Bytes with no key in the code page (UTF-8 without a glyph) seen so far.
  int dropped() const { return dropped_; }

 private:
  Options options_;
  std::vector<uint8_t> held_;
  int dropped_ = 0;
};

}  // namespace platform
