// File: textfile.h
// Files on numbered channels: opening in four modes with DOS names and named
// devices, reading comma- or line-delimited items, the end test, writing through
// a file PrintSink, closing; and the record services of random-access channels.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/dos_files.h"
#include "runtime/print.h"
#include "runtime/text.h"

namespace rt {

enum class OpenMode { Input, Output, Append, Random };

struct ChannelEntry;  // one open channel (runtime/channel.h)

// The last file call that failed in a run, for the diagnostic line of its report.
struct FileFailure {
  uint16_t code = 0;           // the error it raised; 0 while none
  Text dos_name;               // the file's full DOS name ("C:\POSTMAKR.CFG")
  const char* operation = "";  // "open for input", "write", "sync" ...
  platform::HostFailure host;  // the host path and the host's reason
};

// The channel table of a run, in the order the channels were opened.
struct ChannelTable {
  ChannelTable();
  ~ChannelTable();
  ChannelTable(const ChannelTable&) = delete;
  ChannelTable& operator=(const ChannelTable&) = delete;
  std::vector<std::unique_ptr<ChannelEntry>> entries;
  // The entries lookups of open channels have found, by channel number (an
  // empty entry of number 0 where none was looked up yet, channel.h): the
  // programs look up the same channels for every item, line and record. An
  // entry taken out of the table gives its slot back to the empty one.
  std::array<ChannelEntry*, 256> found;
  // The first printer, opened at its first use by printer_write; -1 while closed.
  platform::Handle printer = -1;
  platform::DosFiles* printer_files = nullptr;  // the files the printer was opened on
  FileFailure failure;                          // the last file call that failed
};

// Opens name on channel in mode; record_length -1 takes the default (512, 128 for Random).
void file_open(TextView name, int channel, int record_length, OpenMode mode);
// Closes each listed channel in order, skipping those not open; {} closes every channel.
void file_close(std::initializer_list<int> channels);
// Closes every open channel, first entry first; all buffered output is written.
void file_close_all();
// The next item of an Input channel: ends at a comma or a line end; quotes, blanks.
Text file_read_item(int channel);
// The same, into item: its storage is used again, so a loop over a file's items
// that keeps one text allocates nothing per item.
void file_read_item(int channel, Text& item);
// The same item, left where the channel holds it: the view is valid until the
// channel is next read, tested for its end or closed. A loop that looks at each
// item once reads it without a copy.
TextView file_read_item_view(int channel);
// True when no further byte can be read; consumes nothing.
bool file_at_end(int channel);
// The print sink of an Output, Append or Random channel.
PrintSink& file_sink(int channel);

// The size in bytes of the file open on channel, asked of the system afresh.
// A host file can be larger than the 32 bits a DOS size has: its whole size is
// given, so that a scan goes on to the record that lies too far ("Bad record
// number") instead of stopping early as if the file ended there.
int64_t file_length(int channel);
// Reads record n (from 1) of a Random channel into its record buffer; a short
// record is padded with zero bytes and marks the channel at its end.
void record_get(int channel, int32_t n);
// The record buffer of a Random channel: always shows its current content.
std::string_view record_text(int channel);

// The normalised full DOS name ("C:\DIR\NAME.EXT") of a disk name, as file_open
// makes it ("Bad file name", "Device unavailable").
// Example: normalise_dos_name("abcdefghij") is "C:\ABCDEFGH.IJ".
Text normalise_dos_name(TextView name);

// Whether two normalised full names name one file: "/" and "\" separate alike.
// Example: same_full_name("C:/CALLERS", "C:\CALLERS") is true.
bool same_full_name(TextView a, TextView b);

// Sends bytes to the first printer (LPT1), for the printer echo.
void printer_write(const char* bytes, size_t n);

}  // namespace rt
