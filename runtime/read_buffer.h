// File: read_buffer.h
// Reading a channel's bytes: the read buffer refilled from the file or the
// keyboard as it empties, and a Ctrl-Z that ends a disk file for good.
#pragma once

#include <cstdint>

#include "runtime/channel.h"

namespace rt {

// has_byte beyond its common case (read_buffer.cpp).
[[gnu::noinline]] bool has_byte_slow(ChannelEntry& e);

// Whether a byte can be taken: refills the buffer as needed; a Ctrl-Z of a disk
// file stays in place and ends the channel for good. The common case (a byte
// in the buffer that is no Ctrl-Z) is decided inline.
inline bool has_byte(ChannelEntry& e) {
  const ReadBuffer& r = e.read;
  if (r.more_data && r.position < r.count && static_cast<uint8_t>(r.bytes[r.position]) != kCtrlZ) {
    return true;
  }
  return has_byte_slow(e);
}

// The next byte, left in place; only after has_byte said there is one.
inline uint8_t peek_byte(const ChannelEntry& e) {
  return static_cast<uint8_t>(e.read.bytes[e.read.position]);
}

}  // namespace rt
