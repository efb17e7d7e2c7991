// File: records.cpp
// The record services of Random channels: a record read into the record
// buffer from a stretch of the file read ahead, and the size of the file.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/dos_files.h"
#include "runtime/channel.h"
#include "runtime/errors.h"
#include "runtime/file_diagnostic.h"
#include "runtime/file_errors.h"

namespace rt {

using platform::DosError;

namespace {

// Copies a whole record out of the read-ahead (the two do not overlap): 17 to
// 64 bytes as a block of 16 or 32 from each end, which may overlap each
// other, without a loop; a longer one sixteen bytes a step, the last step
// ending where the record ends. Inline for the records of a log, whose 64
// bytes are the size tested first.
inline void copy_record(char* to, const char* from, size_t n) {
  if (n - 33 < 32) {  // 33 to 64
    std::memcpy(to, from, 32);
    std::memcpy(to + n - 32, from + n - 32, 32);
  } else if (n <= 16) {
    std::memcpy(to, from, n);
  } else if (n <= 32) {
    std::memcpy(to, from, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);
  } else {
    for (size_t i = 0; i + 16 < n; i += 16) std::memcpy(to + i, from + i, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);
  }
}

// The record at byte `at` read afresh: the stretch of the file from there into
// the read-ahead, as much as it holds, so that a file that grows is followed;
// then the record from it. A short record is padded with zero bytes, marks the
// channel at its end and is read afresh next time, since the file may have
// grown meanwhile. Out of line: one record in many needs it.
[[gnu::noinline]] void load_record_afresh(ChannelEntry& e, uint64_t at) {
  RecordBuffer& b = e.records;
  b.ahead_count = 0;
  b.ahead_start = at;
  DosError err = e.files->seek(e.handle, at);
  if (err != DosError::none) fail_channel(e, io_error(err, !e.policy.buffered), "seek");
  while (b.ahead_count < b.ahead.size()) {
    size_t got = 0;
    err = e.files->read(e.handle, b.ahead.data() + b.ahead_count, b.ahead.size() - b.ahead_count,
                        got);
    if (err != DosError::none) fail_channel(e, io_error(err, !e.policy.buffered), "read");
    if (got == 0) break;
    b.ahead_count += got;
  }
  const size_t length = b.record.size();
  const size_t have = std::min(length, b.ahead_count);
  std::memcpy(b.record.data(), b.ahead.data(), have);
  std::memset(b.record.data() + have, 0, length - have);
  e.read.more_data = have == length;
  if (have < length) b.forget_ahead();
}

// The record buffer, of `length` bytes, gets the record at byte `at`: from the
// read-ahead when it holds all of it, else read afresh.
void load_record(ChannelEntry& e, uint64_t at, size_t length) {
  RecordBuffer& b = e.records;
  if (at >= b.ahead_start && at - b.ahead_start + length <= b.ahead_count) {
    copy_record(b.record.data(), b.ahead.data() + (at - b.ahead_start), length);
    e.read.more_data = true;
    return;
  }
  load_record_afresh(e, at);
}

}  // namespace

int64_t file_length(int channel) {
  ChannelEntry& e = open_entry(channel);
  if (e.handle < 0) return 0;  // the screen and the keyboard hold no bytes
  uint64_t size = 0;
  DosError err = e.files->size(e.handle, size);
  if (err != DosError::none) {
    uint16_t code = io_error(err, !e.policy.buffered);
    note_file_failure(e.full_name, "size", code, *e.files);
    run_error(code);
  }
  return static_cast<int64_t>(std::min<uint64_t>(size, INT64_MAX));
}

void record_get(int channel, int32_t n) {
  ChannelEntry& e = open_entry(channel);
  if (!e.policy.records) run_error(kBadFileMode);
  if (n < 1) run_error(kBadRecordNumber);
  const size_t length = e.records.record.size();  // taken once: the copy may alias it
  const uint64_t at = uint64_t(n - 1) * uint64_t(length);
  if (at > 0xFFFFFFFFull) run_error(kBadRecordNumber);
  load_record(e, at, length);
  e.read.restart_at(at + length);  // sequential reading and writing go on after it
}

std::string_view record_text(int channel) {
  ChannelEntry& e = open_entry(channel);
  if (!e.policy.records) run_error(kBadFileMode);
  return std::string_view(e.records.record.data(), e.records.record.size());
}

}  // namespace rt
