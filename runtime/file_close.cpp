// File: file_close.cpp
// Closing channels: buffered output written first, then the handle given back
// and the entry removed; and the close of a channel whose read or write the
// system refused, before its error is raised.
#include <initializer_list>
#include <memory>

#include "platform/dos_files.h"
#include "runtime/channel.h"
#include "runtime/errors.h"
#include "runtime/file_diagnostic.h"
#include "runtime/file_errors.h"

namespace rt {

namespace {

// Whether the channel wrote to a disk file: Output and Append always count (an
// Output file that received nothing is emptied), Random once it has written.
bool wrote_to_disk(const ChannelEntry& e) {
  const ChannelPolicy& p = e.policy;
  if (!p.writable || !p.buffered || p.endpoint != Endpoint::disk) return false;
  return !p.random || e.write.random_written;
}

// Closes one entry: buffered output is written first and, on a disk file that
// was written, made durable (a replacement then put in place of its file), so
// that nothing a program reports as done can be lost; then the handle is closed.
void close_entry(ChannelEntry& e) {
  if (e.write.bytes != nullptr) flush(e);  // closes the channel itself when the write fails
  if (wrote_to_disk(e)) {
    platform::DosError err = e.files->sync(e.handle);
    if (err != platform::DosError::none) fail_channel(e, io_error(err, false), "sync");
    if (e.replacement) {
      err = e.files->commit(e.handle);
      if (err != platform::DosError::none) fail_channel(e, io_error(err, false), "replace");
      e.replacement = false;
    }
  }
  std::unique_ptr<ChannelEntry> done = take_entry(e);
  if (done->handle >= 0) {
    platform::DosError err = done->files->close(done->handle);
    done->handle = -1;
    if (err != platform::DosError::none) {
      uint16_t code = io_error(err, !done->policy.buffered);
      note_file_failure(done->full_name, "close", code, *done->files);
      run_error(code);
    }
  }
}

}  // namespace

void fail_channel(ChannelEntry& entry, uint16_t code, const char* operation) {
  note_file_failure(entry.full_name, operation, code, *entry.files);
  std::unique_ptr<ChannelEntry> doomed = take_entry(entry);
  if (doomed && doomed->handle >= 0) {
    if (doomed->replacement) {
      doomed->files->discard(doomed->handle);
    } else {
      doomed->files->close(doomed->handle);
    }
    doomed->handle = -1;
  }
  run_error(code);
}

void file_close(std::initializer_list<int> channels) {
  if (channels.size() == 0) {
    file_close_all();
    return;
  }
  for (int channel : channels) {
    if (ChannelEntry* e = channel >= 1 && channel <= 255 ? find_entry(channel) : nullptr)
      close_entry(*e);
  }
}

void file_close_all() {
  while (!channel_table().entries.empty()) close_entry(*channel_table().entries.front());
}

}  // namespace rt
