// File: file_open.cpp
// Opening a channel: the checks in their order, a named device or a disk file
// opened with the errors of each mode, what the channel does decided once from
// its name, mode and what the system says it is, its buffers, and the write
// position of Append.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "platform/dos_files.h"
#include "runtime/channel.h"
#include "runtime/dos_names.h"
#include "runtime/errors.h"
#include "runtime/file_diagnostic.h"
#include "runtime/file_errors.h"
#include "runtime/run.h"

namespace rt {

using platform::Access;
using platform::DosError;
using platform::DosFiles;
using platform::Handle;

namespace {

constexpr int kDefaultRecordLength = 512;
constexpr int kDefaultRandomLength = 128;
constexpr int kMaxRecordLength = 32767;  // the record length is a 16-bit number
constexpr uint64_t kAppendScan = 128;    // Append looks for a Ctrl-Z this far back

// Disk files are read and written in blocks of 64 KiB (or of the record length
// when that is larger). The bytes that reach a channel or a file are the same as
// with blocks of the record length: a disk file gives the same bytes however it
// is cut, and a file written on a channel is never open on another one.
constexpr size_t kDiskBlock = 64 * 1024;

Access access_of(OpenMode mode) {
  switch (mode) {
    case OpenMode::Input:
      return Access::read;
    case OpenMode::Output:
      return Access::write;
    default:
      return Access::read_write;
  }
}

// What a channel opened in mode does: a disk name is buffered unless the
// system says it is a character device; the device's own rules come from the
// named device (null for a disk name).
ChannelPolicy policy_of(OpenMode mode, bool char_device, const NamedDevice* device) {
  ChannelPolicy p;
  p.endpoint = device != nullptr ? device->endpoint : Endpoint::disk;
  p.readable = mode == OpenMode::Input || mode == OpenMode::Random;
  p.writable = mode != OpenMode::Input;
  p.buffered = !char_device;
  p.ctrl_z_ends_input = !char_device;
  p.cr_alone = device != nullptr && device->cr_alone;
  p.random = mode == OpenMode::Random;
  p.records = p.random && p.endpoint == Endpoint::disk;
  return p;
}

// A new, empty entry; "Out of memory" when there is no room.
std::unique_ptr<ChannelEntry> make_entry(int channel) {
  try {
    auto e = std::make_unique<ChannelEntry>();
    e->number = channel;
    e->files = &current_run().files;
    return e;
  } catch (const std::bad_alloc&) {
    run_error(kOutOfMemory);
  }
}

// Gives the entry its buffers once its policy is known: blocks of the record
// length on a character device (length 1: unbuffered), larger blocks for disk
// files. A Random channel writes through, without a write buffer.
void make_buffers(ChannelEntry& e, int record_length) {
  try {
    const ChannelPolicy& p = e.policy;
    size_t length = size_t(record_length);
    size_t block = p.buffered ? std::max(length, kDiskBlock) : length;
    e.read.bytes.assign(p.readable ? block : 0, '\0');
    if (p.buffered && p.writable && !p.random) e.write.make_buffer(block);
    if (p.random) {
      e.records.record.assign(length, '\0');
      e.records.ahead.assign(p.buffered ? std::max(length, kDiskBlock / length * length) : length,
                             '\0');
    }
  } catch (const std::bad_alloc&) {
    run_error(kOutOfMemory);
  }
}

// A file that cannot be opened: the failure noted for the run's diagnostic
// line, then its error raised.
[[noreturn]] void fail_open(const ChannelEntry& e, OpenMode mode, uint16_t code) {
  note_file_failure(e.full_name, open_operation(int(mode)), code, *e.files);
  run_error(code);
}

// Opens a named device on the entry: unbuffered, one byte a read.
void open_named_device(ChannelEntry& e, const NamedDevice& device, OpenMode mode,
                       TextView options) {
  if (!device.available) run_error(kDeviceUnavailable);
  if ((device.modes & mode_bit(mode)) == 0) run_error(kBadFileMode);
  if (device.printer && !printer_options_ok(options)) run_error(kBadFileName);
  // The screen and the printers only take output; a serial port in Append mode
  // writes as Output does.
  if (!device.readable || mode == OpenMode::Append) mode = OpenMode::Output;
  e.policy = policy_of(mode, true, &device);
  e.sink.set_width(device.width);
  if (device.endpoint == Endpoint::device) {
    Handle h = -1;
    DosError err = e.files->open_device(device.name, access_of(mode), h);
    if (err != DosError::none) fail_open(e, mode, device_open_error(err));
    e.handle = h;
  }
  make_buffers(e, 1);
}

// Opens a file that does not exist yet: created empty, then opened again with
// the mode's access.
DosError create_then_open(ChannelEntry& e, OpenMode mode, Access access, Handle& h) {
  DosFiles& files = *e.files;
  Handle created = -1;
  DosError err = files.create(e.full_name, created);
  if (err != DosError::none) fail_open(e, mode, creation_error(err, mode));
  files.close(created);
  return files.open(e.full_name, access, h);
}

// A refused access: Random falls back to write-only and then read-only access;
// Append tries write-only only to tell the refusal apart.
DosError retry_refused(ChannelEntry& e, OpenMode mode, DosError err, Handle& h) {
  DosFiles& files = *e.files;
  if (mode == OpenMode::Random) {
    for (Access fallback : {Access::write, Access::read}) {
      err = files.open(e.full_name, fallback, h);
      if (err == DosError::none) return err;
    }
  } else if (mode == OpenMode::Append) {
    DosError retry = files.open(e.full_name, Access::write, h);
    if (retry == DosError::none) {
      files.close(h);
      fail_open(e, mode, kPathFileAccessError);
    }
    err = retry;
  }
  return err;
}

// Output and Append need the file for themselves: no disk channel may hold it.
void check_not_open_elsewhere(const Text& full_name) {
  for (auto& other : channel_table().entries) {
    if (other->policy.endpoint == Endpoint::disk && same_full_name(other->full_name, full_name)) {
      run_error(kFileAlreadyOpen);
    }
  }
}

// Opens a disk file on the entry, with the errors of each mode.
void open_disk(ChannelEntry& e, OpenMode mode, int record_length) {
  DosFiles& files = *e.files;
  if (mode == OpenMode::Output || mode == OpenMode::Append) check_not_open_elsewhere(e.full_name);
  Access access = access_of(mode);
  Handle h = -1;
  DosError err = files.open(e.full_name, access, h);
  if (err == DosError::not_found && mode != OpenMode::Input) {
    err = create_then_open(e, mode, access, h);
  }
  // A read-only medium refuses the read-write access of Random as write-protected:
  // that too falls back to the access that can be had.
  bool refused = is_refusal(err) || (err == DosError::write_protected && mode == OpenMode::Random);
  if (err != DosError::none && refused && (mode == OpenMode::Append || mode == OpenMode::Random)) {
    err = retry_refused(e, mode, err, h);
  }
  if (err != DosError::none) fail_open(e, mode, open_error(err, mode));
  // A name that is a character device is unbuffered (but keeps the record
  // length of Random), and Append on it writes as Output does.
  bool char_device = files.is_char_device(h);
  if (mode == OpenMode::Output && !char_device) {
    // The file opens as it always did, so that it fails as it always did; then
    // Output writes a replacement of it, so that a run cut short leaves the file
    // whole. The replacement takes the file's place when the channel closes.
    files.close(h);
    h = -1;
    err = files.open_replacement(e.full_name, h);
    if (err != DosError::none) fail_open(e, mode, open_error(err, mode));
  }
  e.handle = h;
  if (char_device && mode != OpenMode::Random) record_length = 1;
  if (char_device && mode == OpenMode::Append) mode = OpenMode::Output;
  e.policy = policy_of(mode, char_device, nullptr);
  e.replacement = mode == OpenMode::Output && !char_device;
  make_buffers(e, record_length);
}

// What ends a last line that has no line end: CR LF, or the LF after its CR;
// null when the text before the write position ends in a line end or is empty.
const char* line_ending_needed(const char* before, size_t n) {
  if (n == 0 || before[n - 1] == '\n') return nullptr;
  return before[n - 1] == '\r' ? "\n" : "\r\n";
}

// Append: the write position goes on the first Ctrl-Z of the file's last 128
// bytes, so the new text overwrites it; without one, at the end of the file.
// The byte before the position is read too: when it ends no line, the first
// flush ends that line before the new text.
DosError place_append_position(ChannelEntry& e) {
  DosFiles& files = *e.files;
  uint64_t size = 0;
  DosError err = files.size(e.handle, size);
  if (err != DosError::none || size == 0) return err;
  uint64_t start = size > kAppendScan ? size - kAppendScan : 0;
  uint64_t first = start > 0 ? start - 1 : 0;  // the byte before the stretch, when there is one
  err = files.seek(e.handle, first);
  if (err != DosError::none) return err;
  char bytes[kAppendScan + 1];
  size_t have = 0;
  while (have < size - first) {
    size_t got = 0;
    err = files.read(e.handle, bytes + have, size_t(size - first) - have, got);
    if (err != DosError::none) return err;
    if (got == 0) break;
    have += got;
  }
  size_t skip = size_t(start - first);
  const char* tail = bytes + std::min(skip, have);
  const void* z = std::memchr(tail, kCtrlZ, have - size_t(tail - bytes));
  size_t before = z != nullptr ? size_t(static_cast<const char*>(z) - bytes) : have;
  e.write.unended_line = line_ending_needed(bytes, before);
  e.write.file_offset = first + before;
  return files.seek(e.handle, e.write.file_offset);
}

}  // namespace

void file_open(TextView name, int channel, int record_length, OpenMode mode) {
  if (name.empty()) run_error(kBadFileNameOrNumber);
  const NamedDevice* device = named_device(name);
  Text full_name;
  if (device == nullptr) full_name = normalise_dos_name(name);
  check_channel_number(channel);
  if (find_entry(channel) != nullptr) run_error(kFileAlreadyOpen);
  if (record_length == -1) {
    record_length = mode == OpenMode::Random ? kDefaultRandomLength : kDefaultRecordLength;
  }
  if (record_length < 1 || record_length > kMaxRecordLength) run_error(kIllegalFunctionCall);

  std::unique_ptr<ChannelEntry> e = make_entry(channel);
  if (device != nullptr) {
    open_named_device(*e, *device, mode, name.substr(5));
  } else {
    e->full_name = std::move(full_name);
    open_disk(*e, mode, record_length);
    if (mode == OpenMode::Append && e->policy.buffered) {
      DosError err = place_append_position(*e);
      if (err != DosError::none)
        fail_open(*e, mode, io_error(err, false));  // the entry closes the handle
    }
  }
  try {
    channel_table().entries.push_back(std::move(e));
  } catch (const std::bad_alloc&) {
    run_error(kOutOfMemory);
  }
}

}  // namespace rt
