// File: file_sink.cpp
// The print sink of a channel: bytes gathered in the write buffer (the print
// items store them there themselves) and written to a disk file in whole
// lines, or sent at once to a character device or the screen; the column
// counted as they are written.
#include <algorithm>
#include <cstring>

#include "platform/dos_files.h"
#include "runtime/channel.h"
#include "runtime/column_scan.h"
#include "runtime/errors.h"
#include "runtime/file_errors.h"
#include "runtime/screen.h"

namespace rt {

using platform::DosError;

namespace {

// Sends bytes to the channel's file, device or screen at once; a refusal or a
// short write closes the channel and raises.
void write_through(ChannelEntry& e, const char* bytes, size_t n) {
  if (n == 0) return;
  const ChannelPolicy& policy = e.policy;
  if (policy.endpoint == Endpoint::screen || policy.endpoint == Endpoint::console) {
    screen_put_text(bytes, n);
    return;
  }
  if (policy.random && policy.buffered) {
    // Random channels write where the last record or item read ended.
    uint64_t at = e.read.file_position();
    DosError err = e.files->seek(e.handle, at);
    if (err != DosError::none) fail_channel(e, io_error(err, false), "seek");
    e.read.restart_at(at + n);
    e.records.forget_ahead();
    e.write.random_written = true;
  }
  size_t written = 0;
  DosError err = e.files->write(e.handle, bytes, n, written);
  if (err != DosError::none) fail_channel(e, io_error(err, !policy.buffered), "write");
  if (written < n) fail_channel(e, policy.buffered ? kDiskFull : kDeviceIOError, "write");
}

// A character device takes no Ctrl-Z bytes: the runs between them go through.
void write_unbuffered(ChannelEntry& e, const char* bytes, size_t n) {
  const char* end = bytes + n;
  while (bytes < end) {
    const char* z = static_cast<const char*>(std::memchr(bytes, kCtrlZ, size_t(end - bytes)));
    const char* stop = z != nullptr ? z : end;
    write_through(e, bytes, size_t(stop - bytes));
    bytes = z != nullptr ? z + 1 : end;
  }
}

// Writes what the room has no space for: on a channel without a write buffer
// (a device, a Random channel) at once, else into the buffer, flushing it as
// it fills. SCRN has the screen's column; every other channel counts its own.
void write_bytes(ChannelEntry& e, const char* bytes, size_t n) {
  WriteBuffer& w = e.write;
  if (e.policy.endpoint != Endpoint::screen) w.room.column = column_after(w.room.column, bytes, n);
  if (w.bytes == nullptr) {
    if (!e.policy.buffered) {
      write_unbuffered(e, bytes, n);
    } else {
      write_through(e, bytes, n);
    }
    return;
  }
  while (n > 0) {
    if (w.room.next == w.room.end) flush_lines(e);
    size_t take = std::min(n, size_t(w.room.end - w.room.next));
    std::memcpy(w.room.next, bytes, take);
    w.room.next += take;
    bytes += take;
    n -= take;
  }
}

// How many of the n bytes are whole lines: up to and with the last line end;
// 0 when there is none.
size_t whole_lines(const char* bytes, size_t n) {
  const void* last = memrchr(bytes, '\n', n);
  return last != nullptr ? size_t(static_cast<const char*>(last) - bytes) + 1 : 0;
}

// A write to a disk file that the medium took only in part (a full disk): the
// file is cut back to the last line end of what it took, when that part lies at
// the file's end, so that it holds whole lines only; then "Disk full".
[[noreturn]] void fail_short_write(ChannelEntry& e, const char* bytes, size_t written) {
  size_t kept = whole_lines(bytes, written);
  uint64_t size = 0;
  uint64_t start = e.write.file_offset;
  if (kept < written && e.files->size(e.handle, size) == DosError::none &&
      size == start + written && e.files->seek(e.handle, start + kept) == DosError::none) {
    e.files->truncate(e.handle);
  }
  fail_channel(e, kDiskFull, "write");
}

// Writes bytes to the disk file at the channel's file offset.
void write_disk(ChannelEntry& e, const char* bytes, size_t n) {
  size_t written = 0;
  DosError err = e.files->write(e.handle, bytes, n, written);
  if (err != DosError::none) fail_channel(e, io_error(err, false), "write");
  if (written < n) fail_short_write(e, bytes, written);
  e.write.file_offset += n;
}

// Writes bytes[0, n) of the buffer, after the end of the file's unended last
// line when Append found one.
void write_out(ChannelEntry& e, const char* bytes, size_t n) {
  WriteBuffer& w = e.write;
  if (n == 0) return;
  if (const char* ending = w.unended_line) {
    w.unended_line = nullptr;
    write_disk(e, ending, std::strlen(ending));
  }
  write_disk(e, bytes, n);
}

}  // namespace

void flush_lines(ChannelEntry& e) {
  WriteBuffer& w = e.write;
  char* bytes = w.bytes.get();
  size_t pending = w.pending();
  size_t whole = whole_lines(bytes, pending);
  if (whole == 0) whole = pending;  // one line longer than the buffer: written as it fills
  size_t rest = pending - whole;
  w.room.next = bytes;
  write_out(e, bytes, whole);
  std::memmove(bytes, bytes + whole, rest);
  w.room.next = bytes + rest;
}

void flush(ChannelEntry& e) {
  WriteBuffer& w = e.write;
  size_t pending = w.pending();
  w.room.next = w.bytes.get();
  write_out(e, w.bytes.get(), pending);
}

int ChannelSink::column() const {
  if (entry_.policy.endpoint == Endpoint::screen) return screen_column();
  return entry_.write.room.column + 1;
}

void ChannelSink::line_end() {
  WriteBuffer& w = entry_.write;
  if (size_t(w.room.end - w.room.next) >= 2 && !entry_.policy.cr_alone) {
    // The common case: CR LF into a disk file's write buffer, back to column 1.
    w.room.next[0] = '\r';
    w.room.next[1] = '\n';
    w.room.next += 2;
    w.room.column = 0;
    return;
  }
  const bool cr_alone = entry_.policy.cr_alone;
  write_bytes(entry_, cr_alone ? "\r" : "\r\n", cr_alone ? 1 : 2);
}

void ChannelSink::write_out(const char* bytes, size_t n) {
  write_bytes(entry_, bytes, n);
}

PrintSink& file_sink(int channel) {
  ChannelEntry& e = open_entry(channel);
  if (!e.policy.writable) run_error(kBadFileMode);
  return e.sink;
}

}  // namespace rt
