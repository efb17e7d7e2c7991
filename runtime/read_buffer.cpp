// File: read_buffer.cpp
// Reading a channel's bytes: refilling the read buffer from the file or the
// keyboard, the end at a Ctrl-Z, and the end test, which looks one byte ahead.
#include "runtime/read_buffer.h"

#include "platform/dos_files.h"
#include "platform/keyboard.h"
#include "runtime/errors.h"
#include "runtime/file_errors.h"
#include "runtime/frame.h"
#include "runtime/run.h"

namespace rt {

namespace {

// The keyboard device's next byte: the character code of the next key that has
// one. The end of the keys ends the program as a break does.
void refill_from_keyboard(ReadBuffer& r) {
  for (;;) {
    platform::KeyEvent key;
    platform::KeyWait got = current_run().keyboard.wait_key(key);
    if (got == platform::KeyWait::request) {
      break_check();
      continue;
    }
    if (got == platform::KeyWait::end) break_now();  // no key will ever come
    if (key.ch == 0) continue;                       // keys without a character code give no byte
    r.bytes[0] = static_cast<char>(key.ch);
    r.count = 1;
    return;
  }
}

// Refills an empty buffer; false when the file has no more bytes (the
// more-data flag is cleared then).
bool refill(ChannelEntry& e) {
  ReadBuffer& r = e.read;
  r.restart_at(r.origin + r.count);
  if (e.policy.endpoint == Endpoint::keyboard) {
    refill_from_keyboard(r);
    return true;
  }
  if (e.policy.random && e.policy.buffered) {
    platform::DosError err = e.files->seek(e.handle, r.origin);
    if (err != platform::DosError::none) fail_channel(e, io_error(err, false), "seek");
  }
  size_t got = 0;
  platform::DosError err = e.files->read(e.handle, r.bytes.data(), r.bytes.size(), got);
  if (err != platform::DosError::none) fail_channel(e, io_error(err, !e.policy.buffered), "read");
  if (got == 0) {
    r.more_data = false;
    return false;
  }
  r.count = got;
  return true;
}

}  // namespace

bool has_byte_slow(ChannelEntry& e) {
  ReadBuffer& r = e.read;
  if (!r.more_data) return false;
  if (r.position == r.count && !refill(e)) return false;
  if (static_cast<uint8_t>(r.bytes[r.position]) == kCtrlZ && e.policy.ctrl_z_ends_input) {
    r.more_data = false;
    return false;
  }
  return true;
}

namespace {

// file_at_end when no plain line found ahead waits, the channel looked up
// only then. Out of line: a loop over a file's plain lines tests its end
// without it.
[[gnu::noinline]] bool at_end_beyond_lines(int channel) {
  ChannelEntry& e = open_entry(channel);
  if (!e.policy.readable) run_error(kBadFileMode);
  if (!e.read.more_data) return true;
  if (e.policy.random) return false;  // the mark of the last record alone
  return !has_byte(e);
}

}  // namespace

bool file_at_end(int channel) {
  check_channel_number(channel);
  const ReadBuffer& r = kept_entry(channel).read;
  if (r.next_line < r.line_count) return false;  // a plain line found ahead waits
  return at_end_beyond_lines(channel);
}

}  // namespace rt
