// File: channel.h
// One open channel as the text-file services keep it: what it does, decided
// once when it is opened, and its read, write and record buffers, each used by
// one source file; and the lookup of channels in the run's channel table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/dos_files.h"
#include "runtime/errors.h"
#include "runtime/print.h"
#include "runtime/run.h"
#include "runtime/text.h"
#include "runtime/textfile.h"

namespace rt {

constexpr uint8_t kCtrlZ = 0x1A;  // ends a disk file for reading

// Where a channel's bytes go to or come from.
enum class Endpoint : uint8_t {
  disk,      // a disk name: a file, or the character device the name turned out to be
  device,    // a named printer or serial port, through its handle
  screen,    // SCRN: the screen services, at the screen's own column
  console,   // CONS: the screen services, with a column of its own
  keyboard,  // KYBD: the character codes of keys
};

// What a channel does, decided when it is opened from its name, its mode and
// what the system says the name is. Reading and writing test these, never the
// mode or the device.
struct ChannelPolicy {
  Endpoint endpoint = Endpoint::disk;
  bool readable = false;  // items and the end test (Input, Random)
  bool writable = false;  // the file sink (Output, Append, Random)
  // Read and written in blocks. A character device is not: each write goes to
  // it at once, without its Ctrl-Z bytes, and its failures are device errors.
  bool buffered = true;
  bool ctrl_z_ends_input = true;  // a Ctrl-Z byte ends the input for good
  bool cr_alone = false;  // a line ends with CR alone: written so, and a read item ends at a CR
  // Random: the end test is the mark of the last record read, and a buffered
  // file is read and written where the last record or item read ended.
  bool random = false;
  bool records = false;  // the record services work (Random on a disk name)
};

// Bytes read ahead from the file, and the item collected from them. Used by
// read_buffer.cpp and item_reader.cpp; a record read moves it (records.cpp).
struct ReadBuffer {
  // How many plain lines one look ahead can find: it looks no further than the
  // longest text and its CR LF, and each line takes two bytes at least.
  static constexpr size_t kPlainLines = (size_t(kMaxTextLength) + 2) / 2;

  // bytes[position, count) are the bytes not yet taken; bytes[0] lies at byte
  // `origin` of the file.
  std::vector<char> bytes;
  size_t count = 0;
  size_t position = 0;
  uint64_t origin = 0;
  bool more_data = true;  // cleared at the end of the file or at a Ctrl-Z; a short record clears it
  Text item;              // an item that is not read where it lies in the buffer is collected here
  // Plain lines found ahead (item_scan.h): line_ends[next_line, line_count)
  // are the buffer offsets of their CRs, the first line starting at position.
  // Each is an item as it lies; any other read finds none waiting.
  std::array<uint32_t, kPlainLines> line_ends;
  size_t next_line = 0;
  size_t line_count = 0;

  // The file position of the next byte to take.
  uint64_t file_position() const { return origin + position; }
  // Forgets the bytes held: the next read starts at byte `at` of the file.
  void restart_at(uint64_t at) {
    origin = at;
    count = position = 0;
    forget_lines();
  }
  // Forgets the plain lines found ahead.
  void forget_lines() { next_line = line_count = 0; }
};

// Bytes waiting to be written, and the sink's column. Used by file_sink.cpp;
// print items store into its room themselves (print.cpp).
struct WriteBuffer {
  // bytes[0, room.next) wait for the next flush; null when unbuffered. The room
  // is the rest of the block, lent to the print items; empty when unbuffered,
  // where it only keeps the column.
  std::unique_ptr<char[]> bytes;
  size_t block = 0;  // how many bytes a flush writes at most
  PrintRoom room;
  // Append to a file whose last line has no line end (an earlier crash, an
  // editor): the bytes that end it ("\r\n", or "\n" after a CR), written
  // before the first new byte so that the first new line does not join it.
  const char* unended_line = nullptr;
  uint64_t file_offset = 0;     // where in the file the next flush writes
  bool random_written = false;  // a Random disk channel has written: its close syncs it

  // Gives the channel a write buffer of `size` bytes, and the 15 behind them
  // that a print room has.
  void make_buffer(size_t size) {
    bytes = std::make_unique<char[]>(size + 15);
    block = size;
    room.next = bytes.get();
    room.end = bytes.get() + size;
  }
  // How many bytes wait for the next flush.
  size_t pending() const { return size_t(room.next - bytes.get()); }
};

// The record buffer of a Random channel and a stretch of the file read ahead
// of it. Used by records.cpp; a write drops the read-ahead (file_sink.cpp).
struct RecordBuffer {
  std::vector<char> record;
  std::vector<char> ahead;  // ahead[0, ahead_count) is byte ahead_start onwards
  size_t ahead_count = 0;
  uint64_t ahead_start = 0;

  // Forgets the read-ahead: the next record is read afresh.
  void forget_ahead() { ahead_count = 0; }
};

struct ChannelEntry;

// The print sink of a channel (file_sink.cpp).
class ChannelSink final : public PrintSink {
 public:
  // 255 wide, printing never breaks a line by itself, unless its device says
  // otherwise (set_width, when the channel is opened); the room is the rest of
  // the write buffer.
  ChannelSink(ChannelEntry& entry, WriteBuffer& buffer)
      : PrintSink(kUnlimitedWidth, &buffer.room), entry_(entry) {}
  using PrintSink::set_width;
  int column() const override;
  void line_end() override;

 private:
  void write_out(const char* bytes, size_t n) override;
  ChannelEntry& entry_;
};

// One open channel.
struct ChannelEntry {
  ChannelEntry() : sink(*this, write) {}
  ~ChannelEntry() {
    // A run torn down with channels still open (a test) gives their handles back.
    if (files != nullptr && handle >= 0) files->close(handle);
  }
  ChannelEntry(const ChannelEntry&) = delete;
  ChannelEntry& operator=(const ChannelEntry&) = delete;

  int number = 0;  // the channel, 1 to 255
  ChannelPolicy policy;
  platform::Handle handle = -1;         // the system's handle; -1 for the screen and keyboard
  platform::DosFiles* files = nullptr;  // the files the handle belongs to
  Text full_name;                       // the normalised name of a disk file
  // Output on a disk file: the handle is the file's replacement, put in its
  // place when the channel closes and thrown away when a read or write fails.
  bool replacement = false;
  ReadBuffer read;
  WriteBuffer write;
  RecordBuffer records;
  ChannelSink sink;
};

// The channel table of the current run.
inline ChannelTable& channel_table() {
  return current_run().channels;
}

inline void check_channel_number(int channel) {
  if (channel < 1 || channel > 255) run_error(kBadFileNameOrNumber);
}

// The entry of a channel, or null when it is not open.
inline ChannelEntry* find_entry(int channel) {
  for (auto& entry : channel_table().entries) {
    if (entry->number == channel) return entry.get();
  }
  return nullptr;
}

// What the channel table's `found` holds for each channel it keeps no entry
// for (channel_table.cpp): an entry of number 0, which no lookup asks for,
// with no plain line waiting; so a slot is read without a test for null.
extern ChannelEntry no_entry_kept;

// open_entry for a channel not found before: the table searched, and the entry
// found kept for the next lookup. Out of line (channel_table.cpp): the lookups
// of a program's loops find their channels kept.
[[gnu::noinline]] ChannelEntry& open_entry_by_search(int channel);

// The entry kept for a channel (1 to 255) by an earlier lookup, else
// no_entry_kept: for the tests of a plain line waiting, which no_entry_kept
// fails by itself.
inline ChannelEntry& kept_entry(int channel) {
  return *channel_table().found[size_t(channel)];
}

// The entry of an open channel; "Bad file name or number" for any other number.
inline ChannelEntry& open_entry(int channel) {
  check_channel_number(channel);
  ChannelEntry& entry = kept_entry(channel);
  if (entry.number == channel) return entry;
  return open_entry_by_search(channel);
}

// Takes the entry out of the table; the caller owns it from then on
// (channel_table.cpp).
std::unique_ptr<ChannelEntry> take_entry(ChannelEntry& entry);

// A read or write the system refused: the operation ("read", "write" ...)
// noted for the run's diagnostic line, the channel closed (a replacement thrown
// away, the file it was to replace left whole), then the error raised
// (file_close.cpp).
[[noreturn]] void fail_channel(ChannelEntry& entry, uint16_t code, const char* operation);

// Writes the bytes waiting in the write buffer up to their last line end, so
// that the file only ever holds whole lines; the rest waits for the next
// flush. A buffer with no line end (one line longer than the buffer) is written
// whole (file_sink.cpp).
void flush_lines(ChannelEntry& entry);

// Writes every byte waiting in the write buffer: the channel's close
// (file_sink.cpp).
void flush(ChannelEntry& entry);

}  // namespace rt
