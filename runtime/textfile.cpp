// File: textfile.cpp
// Files on numbered channels: the channel table, DOS names and named devices,
// buffered reading of items, the file print sink, closing, and the record
// services of random-access channels.
#include "runtime/textfile.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

#include "platform/dos_files.h"
#include "runtime/column_scan.h"
#include "runtime/errors.h"
#include "runtime/frame.h"
#include "runtime/item_scan.h"
#include "runtime/run.h"
#include "runtime/screen.h"

namespace rt {

using platform::Access;
using platform::DosError;
using platform::DosFiles;
using platform::Handle;

namespace {

constexpr uint8_t kCtrlZ = 0x1A;
constexpr int kDefaultRecordLength = 512;
constexpr int kDefaultRandomLength = 128;
constexpr int kMaxRecordLength = 32767;  // the record length is a 16-bit number
constexpr size_t kMaxFullName = 129;     // characters of a normalised name
constexpr uint64_t kAppendScan = 128;    // Append looks for a Ctrl-Z this far back

// Disk files are read and written in blocks of 64 KiB (or of the record length
// when that is larger). The bytes that reach a channel or a file are the same as
// with blocks of the record length: a disk file gives the same bytes however it
// is cut, and a file written on a channel is never open on another one.
constexpr size_t kDiskBlock = 64 * 1024;

// The named devices and their numbers in the channel entry. What they are here:
// the keyboard device reads the character codes of keys (keys without one give
// nothing; the end of the keys ends the program as a break does); the screen and
// the console write through the screen services; the printers and serial ports
// are opened through the files' open_device (on the host a printer is a spool
// file LPTn.PRN in the start directory and a serial port is unavailable). All
// of them are character devices: unbuffered, and they take no Ctrl-Z.
enum Device : int8_t {
  kDisk = 0,
  kKeyboard = -1,  // KYBD
  kScreen = -2,    // SCRN: the screen's width, CR alone ends a line
  kConsole = -3,   // CONS: width 255
  kCom1 = -4,      // COM1, COM2: CR alone ends a line
  kCom2 = -5,
  kLpt1 = -6,  // LPT1 to LPT3
  kLpt2 = -7,
  kLpt3 = -8,
  kPipe = -9,  // PIPE: every use is "Device unavailable"
};

}  // namespace

class ChannelSink : public PrintSink {
 public:
  explicit ChannelSink(ChannelEntry& entry) : entry_(entry) {}
  int column() const override;
  int width() const override;
  void write(const char* bytes, size_t n) override;
  void line_end() override;

 private:
  ChannelEntry& entry_;
};

// One open channel.
struct ChannelEntry {
  ChannelEntry() : sink(*this) {}
  ~ChannelEntry() {
    // A run torn down with channels still open (a test) gives their handles back.
    if (files != nullptr && handle >= 0) files->close(handle);
  }

  int number = 0;  // the channel, 1 to 255
  OpenMode mode = OpenMode::Input;
  Handle handle = -1;             // the system's handle; -1 for the screen and keyboard
  int device = kDisk;             // 0 for a disk file, a Device number otherwise
  int width = 255;                // printing never breaks a line by itself
  bool more_data = true;          // cleared at the end of the file or at a Ctrl-Z
  bool truncate_pending = false;  // Output: cut the file to 0 at the first flush
  bool char_device = false;       // unbuffered, never truncated, Ctrl-Z is an ordinary byte
  int record_length = 0;
  uint8_t column = 0;         // 0 stands for column 1; wraps after 256 advances
  Text full_name;             // the normalised name of a disk file
  DosFiles* files = nullptr;  // the files the handle belongs to

  // Reading: buffer[position, count) are the bytes not yet taken; buffer[0] lies
  // at byte `origin` of the file.
  std::vector<char> buffer;
  size_t count = 0;
  size_t position = 0;
  uint64_t origin = 0;

  // Writing: out[0, out_count) wait for the next flush.
  std::unique_ptr<char[]> out;
  size_t out_count = 0;
  size_t block = 0;  // how many bytes a flush writes at most

  // Random: the record buffer, and a stretch of the file read ahead of it
  // (ahead[0, ahead_count) is byte ahead_start onwards).
  std::vector<char> record;
  std::vector<char> ahead;
  size_t ahead_count = 0;
  uint64_t ahead_start = 0;

  // An item that is not read where it lies in the buffer is collected here.
  Text item;

  ChannelSink sink;
};

ChannelTable::ChannelTable() = default;

ChannelTable::~ChannelTable() {
  if (printer_files != nullptr && printer >= 0) printer_files->close(printer);
}

namespace {

// ---------------------------------------------------------------------------
// Error mapping

// The error of a hardware-level report, whatever the operation was.
std::optional<uint16_t> hardware_error(DosError e) {
  switch (e) {
    case DosError::drive_not_ready:
      return kDiskNotReady;
    case DosError::write_protected:
      return kPermissionDenied;
    case DosError::unknown_media:
      return kDiskMediaError;
    case DosError::device_error:
      return kDeviceIOError;
    case DosError::out_of_paper:
      return kOutOfPaper;
    case DosError::device_fault:
      return kDeviceFault;
    case DosError::device_timeout:
      return kDeviceTimeout;
    case DosError::unknown_unit:
    case DosError::invalid_drive:
      return kDeviceUnavailable;
    default:
      return std::nullopt;
  }
}

bool is_sharing(DosError e) {
  return e == DosError::sharing_violation || e == DosError::lock_violation;
}

bool is_refusal(DosError e) {
  return e == DosError::access_denied || is_sharing(e);
}

// The error of a read, write, seek or close that the system refused.
uint16_t io_error(DosError e, bool char_device) {
  if (auto hw = hardware_error(e)) return *hw;
  if (is_sharing(e)) return kPermissionDenied;
  if (e == DosError::disk_full) return char_device ? kDeviceIOError : kDiskFull;
  return char_device ? kDeviceIOError : kPathFileAccessError;
}

// The error of a refused access when opening: a sharing or lock violation is
// another program holding the file.
uint16_t refusal_error(DosError e) {
  if (auto hw = hardware_error(e)) return *hw;
  return is_sharing(e) ? kPermissionDenied : kPathFileAccessError;
}

// ---------------------------------------------------------------------------
// The channel table

ChannelTable& table() {
  return current_run().channels;
}

void check_channel_number(int channel) {
  if (channel < 1 || channel > 255) run_error(kBadFileNameOrNumber);
}

ChannelEntry* find_entry(int channel) {
  for (auto& entry : table().entries) {
    if (entry->number == channel) return entry.get();
  }
  return nullptr;
}

// The entry of an open channel; "Bad file name or number" for any other number.
ChannelEntry& open_entry(int channel) {
  check_channel_number(channel);
  ChannelEntry* entry = find_entry(channel);
  if (entry == nullptr) run_error(kBadFileNameOrNumber);
  return *entry;
}

// Takes the entry out of the table; the caller owns it from then on.
std::unique_ptr<ChannelEntry> take_entry(ChannelEntry& entry) {
  auto& entries = table().entries;
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (it->get() == &entry) {
      std::unique_ptr<ChannelEntry> owned = std::move(*it);
      entries.erase(it);
      return owned;
    }
  }
  return nullptr;
}

// A read or write the system refused: the channel is closed, then the error raised.
[[noreturn]] void fail_channel(ChannelEntry& entry, uint16_t code) {
  std::unique_ptr<ChannelEntry> doomed = take_entry(entry);
  if (doomed && doomed->handle >= 0) {
    doomed->files->close(doomed->handle);
    doomed->handle = -1;
  }
  run_error(code);
}

bool is_screen_device(const ChannelEntry& e) {
  return e.device == kScreen || e.device == kConsole;
}

// Ctrl-Z ends the input of a disk file that is not a character device.
bool ctrl_z_ends(const ChannelEntry& e) {
  return e.device == kDisk && !e.char_device;
}

// ---------------------------------------------------------------------------
// Writing

// Sends bytes to the channel's file or device at once; a refusal or a short
// write closes the channel and raises.
void write_through(ChannelEntry& e, const char* bytes, size_t n) {
  if (n == 0) return;
  if (is_screen_device(e)) {
    screen_put_text(bytes, n);
    return;
  }
  if (e.mode == OpenMode::Random && !e.char_device) {
    // Random channels write where the last record or item read ended.
    uint64_t at = e.origin + e.position;
    DosError err = e.files->seek(e.handle, at);
    if (err != DosError::none) fail_channel(e, io_error(err, false));
    e.origin = at + n;
    e.count = e.position = 0;
    e.ahead_count = 0;
  }
  size_t written = 0;
  DosError err = e.files->write(e.handle, bytes, n, written);
  if (err != DosError::none) fail_channel(e, io_error(err, e.char_device));
  if (written < n) fail_channel(e, e.char_device ? kDeviceIOError : kDiskFull);
}

// memcpy for the few bytes of most writes (a field, a separator, a line end):
// two overlapping moves of a fixed size, inline, instead of a library call.
inline void copy_bytes(char* to, const char* from, size_t n) {
  if (n > 16 && n <= 32) {
    std::memcpy(to, from, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);
  } else if (n >= 8 && n <= 16) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4 && n < 8) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else if (n < 4) {
    for (size_t i = 0; i < n; ++i) to[i] = from[i];
  } else {
    std::memcpy(to, from, n);
  }
}

// Writes the buffered bytes; the first flush of an Output file cuts it to 0.
void flush(ChannelEntry& e) {
  if (e.truncate_pending) {
    DosError err = e.files->seek(e.handle, 0);
    if (err == DosError::none) err = e.files->truncate(e.handle);
    if (err != DosError::none) fail_channel(e, io_error(err, false));
    e.truncate_pending = false;
  }
  size_t pending = e.out_count;
  e.out_count = 0;
  write_through(e, e.out.get(), pending);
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

// ---------------------------------------------------------------------------
// Reading

// Refills an empty buffer; false when the file has no more bytes (the
// more-data flag is cleared then).
bool refill(ChannelEntry& e) {
  e.origin += e.count;
  e.count = e.position = 0;
  if (e.device == kKeyboard) {
    for (;;) {
      platform::KeyEvent key;
      platform::KeyWait got = current_run().keyboard.wait_key(key);
      if (got == platform::KeyWait::request) {
        break_check();
        continue;
      }
      if (got == platform::KeyWait::end) break_now();  // no key will ever come
      if (key.ch == 0) continue;                       // keys without a character code give no byte
      e.buffer[0] = static_cast<char>(key.ch);
      e.count = 1;
      return true;
    }
  }
  if (e.mode == OpenMode::Random && !e.char_device) {
    DosError err = e.files->seek(e.handle, e.origin);
    if (err != DosError::none) fail_channel(e, io_error(err, false));
  }
  size_t got = 0;
  DosError err = e.files->read(e.handle, e.buffer.data(), e.buffer.size(), got);
  if (err != DosError::none) fail_channel(e, io_error(err, e.char_device || e.device != kDisk));
  if (got == 0) {
    e.more_data = false;
    return false;
  }
  e.count = got;
  return true;
}

// has_byte beyond its common case.
[[gnu::noinline]] bool has_byte_slow(ChannelEntry& e);

// Whether a byte can be taken: refills the buffer as needed; a Ctrl-Z of a disk
// file stays in place and ends the channel for good. The common case (a byte
// in the buffer that is no Ctrl-Z) is decided inline.
inline bool has_byte(ChannelEntry& e) {
  if (e.more_data && e.position < e.count && static_cast<uint8_t>(e.buffer[e.position]) != kCtrlZ) {
    return true;
  }
  return has_byte_slow(e);
}

bool has_byte_slow(ChannelEntry& e) {
  if (!e.more_data) return false;
  if (e.position == e.count && !refill(e)) return false;
  if (static_cast<uint8_t>(e.buffer[e.position]) == kCtrlZ && ctrl_z_ends(e)) {
    e.more_data = false;
    return false;
  }
  return true;
}

uint8_t peek_byte(const ChannelEntry& e) {
  return static_cast<uint8_t>(e.buffer[e.position]);
}

// The collected text of an item. Blanks, tabs and LFs before its first other
// byte are left out at once (the value drops them anyway), and of the rest only
// as much is kept as a value can hold, so an item of any length is read in
// bounded memory: an item whose value is longer than the longest Text keeps the
// value's first 32767 characters, and the rest of it is read and dropped.
class Collected {
 public:
  // Collects into text, which is emptied first; its storage is used again, so a
  // reader that keeps one text for every item allocates nothing per item.
  explicit Collected(Text& text) : text_(text) { text_.clear(); }

  void add(const char* bytes, size_t n) {
    if (text_.empty()) {
      while (n > 0 && (*bytes == ' ' || *bytes == '\t' || *bytes == '\n')) ++bytes, --n;
    }
    size_t room = kKeep - text_.size();
    text_.append(bytes, std::min(n, room));
    // A byte beyond the kept ones that is no blank: the value runs on past them.
    for (size_t i = room; i < n && !more_beyond_; ++i) more_beyond_ = bytes[i] != ' ';
  }
  void add(char byte) { add(&byte, 1); }

  // Turns the text into the item's value: the text between quotes when it
  // starts with one, else the text without its trailing blanks (tabs stay).
  void finish() {
    if (!text_.empty() && text_[0] == '"') {
      size_t close = text_.find('"', 1);
      size_t end = close == Text::npos ? text_.size() : close;
      text_.resize(end);
      text_.erase(0, 1);
    } else if (!more_beyond_) {
      size_t end = text_.find_last_not_of(' ');
      text_.resize(end == Text::npos ? 0 : end + 1);
    }
    if (text_.size() > size_t(kMaxTextLength)) text_.resize(kMaxTextLength);
  }

 private:
  static constexpr size_t kKeep = size_t(kMaxTextLength) + 1;  // room for a leading quote
  Text& text_;
  bool more_beyond_ = false;  // a byte other than a blank came after the kept ones
};

// After a CR that ends an item: an LF right behind it belongs to the line end.
// A named device ends the item at the CR without waiting for another byte.
void take_lf_after_cr(ChannelEntry& e) {
  if (e.device != kDisk) return;
  if (has_byte(e) && peek_byte(e) == '\n') ++e.position;
}

// A quoted item: bytes up to the closing quote, then the rest of the field.
void read_quoted(ChannelEntry& e, Collected& text) {
  text.add('"');
  ++e.position;
  for (;;) {
    if (!has_byte(e)) return;  // the end of the file ends the item
    const char* p = e.buffer.data() + e.position;
    const char* stop = first_quoted_stop(p, e.buffer.data() + e.count);
    if (stop > p) {
      text.add(p, size_t(stop - p));
      e.position += size_t(stop - p);
      continue;
    }
    uint8_t b = peek_byte(e);
    ++e.position;
    if (b == '"') break;
    if (b != '\0') text.add(static_cast<char>(b));  // a Ctrl-Z of a device
  }
  while (has_byte(e) && peek_byte(e) == ' ') ++e.position;
  if (!has_byte(e)) return;
  uint8_t b = peek_byte(e);
  if (b == ',') {
    ++e.position;
  } else if (b == '\r') {
    ++e.position;
    take_lf_after_cr(e);
  }
  // any other byte stays for the next read
}

// An unquoted item: up to a comma, a CR or the end of the file. LFs are never
// collected, and a CR directly behind LFs is dropped instead of ending the item.
void read_unquoted(ChannelEntry& e, Collected& text) {
  bool after_lf = false;
  for (;;) {
    if (!has_byte(e)) return;
    const char* p = e.buffer.data() + e.position;
    const char* stop = first_unquoted_stop(p, e.buffer.data() + e.count);
    if (stop > p) {
      text.add(p, size_t(stop - p));
      e.position += size_t(stop - p);
      after_lf = false;
      continue;
    }
    uint8_t b = peek_byte(e);
    ++e.position;
    switch (b) {
      case ',':
        return;
      case '\r':
        if (!after_lf) {
          take_lf_after_cr(e);
          return;
        }
        after_lf = false;
        break;
      case '\n':
        after_lf = true;
        break;
      case '\0':
        after_lf = false;
        break;  // never collected
      default:  // a Ctrl-Z of a device is an ordinary byte
        text.add(static_cast<char>(b));
        after_lf = false;
    }
  }
}

// An item that ends at a CR in the buffer's last byte: the item moves into the
// channel's own text before an LF behind the CR is looked for in the next block.
[[gnu::noinline]] void keep_item_then_take_lf(ChannelEntry& e, TextView& item) {
  e.item.assign(item);
  item = e.item;
  take_lf_after_cr(e);
}

// The common unquoted item, taken where it lies: it starts with an ordinary byte
// and its end (a comma, or a CR) is already in the buffer with no other stop
// byte before it. The item is then the bytes before the end without their
// trailing blanks, as read_unquoted and Collected would make it; an LF right
// behind the CR is taken with it. The item is left in the buffer, or in the
// channel's own text when taking the LF needs the buffer refilled. False, with
// nothing taken, for any other item.
[[gnu::always_inline]] inline bool take_item_in_buffer(ChannelEntry& e, TextView& item) {
  const char* p = e.buffer.data() + e.position;
  const char* end = e.buffer.data() + e.count;
  const char* stop = first_comma_or_low_byte(p, end);
  if (stop == end || (*stop != ',' && *stop != '\r')) return false;
  const char* last = stop;
  while (last > p && last[-1] == ' ') --last;
  item = TextView(p, std::min(size_t(last - p), size_t(kMaxTextLength)));
  e.position += size_t(stop - p) + 1;
  if (*stop == '\r') {
    if (stop + 1 < end) {
      if (stop[1] == '\n' && e.device == kDisk) ++e.position;
    } else {
      keep_item_then_take_lf(e, item);
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// DOS names

bool is_bad_name_char(uint8_t c) {
  return c < 0x20 || c == '"' || std::strchr("+,:;<=>[]|", c) != nullptr;
}

uint8_t upper(uint8_t c) {
  return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

// One component in 8.3 form: at most 8 characters of base name, a ninth going
// into the extension, and an extension of at most 3 characters.
Text short_component(TextView raw) {
  Text base;
  Text ext;
  bool in_ext = false;
  for (char c : raw) {
    if (c == '.') {
      if (in_ext) run_error(kBadFileName);
      in_ext = true;
      continue;
    }
    if (!in_ext && base.size() == 8) in_ext = true;
    if (in_ext) {
      if (ext.size() < 3) ext += c;
    } else {
      base += c;
    }
  }
  return in_ext ? base + "." + ext : base;
}

// A name whose first four characters name a device and whose fifth is ":".
int device_of(TextView name) {
  static constexpr struct {
    const char* name;
    int device;
  } kDevices[] = {{"KYBD", kKeyboard}, {"SCRN", kScreen}, {"CONS", kConsole},
                  {"COM1", kCom1},     {"COM2", kCom2},   {"LPT1", kLpt1},
                  {"LPT2", kLpt2},     {"LPT3", kLpt3},   {"PIPE", kPipe}};
  if (name.size() < 5 || name[4] != ':') return kDisk;
  for (const auto& d : kDevices) {
    bool same = true;
    for (int i = 0; i < 4; ++i) same = same && upper(uint8_t(name[i])) == uint8_t(d.name[i]);
    if (same) return d.device;
  }
  return kDisk;
}

const char* device_name(int device) {
  switch (device) {
    case kCom1:
      return "COM1";
    case kCom2:
      return "COM2";
    case kLpt1:
      return "LPT1";
    case kLpt2:
      return "LPT2";
    case kLpt3:
      return "LPT3";
    default:
      return "";
  }
}

// Printer options: nothing, or the word BIN in any case with blanks around it.
bool printer_options_ok(TextView options) {
  size_t first = options.find_first_not_of(' ');
  if (first == TextView::npos) return true;
  size_t last = options.find_last_not_of(' ');
  TextView word = options.substr(first, last - first + 1);
  return word.size() == 3 && upper(uint8_t(word[0])) == 'B' && upper(uint8_t(word[1])) == 'I' &&
         upper(uint8_t(word[2])) == 'N';
}

// ---------------------------------------------------------------------------
// Opening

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

bool mode_allowed(int device, OpenMode mode) {
  switch (device) {
    case kKeyboard:
      return mode == OpenMode::Input;
    case kScreen:
      return mode == OpenMode::Output || mode == OpenMode::Random;
    case kConsole:
      return mode == OpenMode::Output;
    case kCom1:
    case kCom2:
      return true;
    case kLpt1:
    case kLpt2:
    case kLpt3:
      return mode == OpenMode::Output || mode == OpenMode::Random;
    default:
      return false;
  }
}

// A new, empty entry with its buffers; "Out of memory" when there is no room.
std::unique_ptr<ChannelEntry> make_entry(int channel, OpenMode mode, int record_length) {
  try {
    auto e = std::make_unique<ChannelEntry>();
    e->number = channel;
    e->mode = mode;
    e->record_length = record_length;
    e->files = &current_run().files;
    return e;
  } catch (const std::bad_alloc&) {
    run_error(kOutOfMemory);
  }
}

// Gives the entry its buffers once its kind is known: record-length blocks for
// a character device (length 1: unbuffered), larger blocks for disk files.
void make_buffers(ChannelEntry& e) {
  try {
    size_t length = size_t(e.record_length);
    bool disk = e.device == kDisk && !e.char_device;
    size_t block = disk ? std::max(length, kDiskBlock) : length;
    e.buffer.assign(e.mode == OpenMode::Output || e.mode == OpenMode::Append ? 0 : block, '\0');
    e.block = block;
    // 15 bytes behind the block for column_after_in_block to read.
    if (disk && e.mode != OpenMode::Input && e.mode != OpenMode::Random)
      e.out = std::make_unique<char[]>(block + 15);
    if (e.mode == OpenMode::Random) {
      e.record.assign(length, '\0');
      e.ahead.assign(disk ? std::max(length, kDiskBlock / length * length) : length, '\0');
    }
  } catch (const std::bad_alloc&) {
    run_error(kOutOfMemory);
  }
}

// Opens a named device on the entry.
void open_device(ChannelEntry& e, int device, TextView options) {
  if (device == kPipe) run_error(kDeviceUnavailable);
  if (!mode_allowed(device, e.mode)) run_error(kBadFileMode);
  bool printer = device == kLpt1 || device == kLpt2 || device == kLpt3;
  if (printer && !printer_options_ok(options)) run_error(kBadFileName);
  e.device = device;
  e.char_device = true;
  e.record_length = 1;
  if (device == kScreen) e.width = 80;
  // The screen and the printers only take output; a serial port in Append mode
  // writes as Output does.
  if (device == kScreen || printer || e.mode == OpenMode::Append) e.mode = OpenMode::Output;
  if (device != kKeyboard && !is_screen_device(e)) {
    Handle h = -1;
    DosError err = e.files->open_device(device_name(device), access_of(e.mode), h);
    if (err != DosError::none) run_error(hardware_error(err).value_or(kDeviceUnavailable));
    e.handle = h;
  }
  make_buffers(e);
}

// Opens a file that does not exist yet: created empty, then opened again with
// the mode's access.
DosError create_then_open(ChannelEntry& e, Access access, Handle& h) {
  DosFiles& files = *e.files;
  Handle created = -1;
  DosError err = files.create(e.full_name, created);
  if (err != DosError::none) {
    if (err == DosError::path_not_found) run_error(kPathNotFound);
    if (auto hw = hardware_error(err)) run_error(*hw);
    if (err == DosError::directory_full) run_error(kTooManyFiles);
    if (is_refusal(err)) run_error(kPathFileAccessError);
    if (err == DosError::not_found) run_error(kFileNotFound);
    run_error(e.mode == OpenMode::Output ? kTooManyFiles : kPathFileAccessError);
  }
  files.close(created);
  return files.open(e.full_name, access, h);
}

// A refused access: Random falls back to write-only and then read-only access;
// Append tries write-only only to tell the refusal apart.
DosError retry_refused(ChannelEntry& e, DosError err, Handle& h) {
  DosFiles& files = *e.files;
  if (e.mode == OpenMode::Random) {
    for (Access fallback : {Access::write, Access::read}) {
      err = files.open(e.full_name, fallback, h);
      if (err == DosError::none) return err;
    }
  } else if (e.mode == OpenMode::Append) {
    DosError retry = files.open(e.full_name, Access::write, h);
    if (retry == DosError::none) {
      files.close(h);
      run_error(kPathFileAccessError);
    }
    err = retry;
  }
  return err;
}

// Opens a disk file on the entry, with the errors of each mode.
void open_disk(ChannelEntry& e) {
  DosFiles& files = *e.files;
  if (e.mode == OpenMode::Output || e.mode == OpenMode::Append) {
    for (auto& other : table().entries) {
      if (other->device == kDisk && same_full_name(other->full_name, e.full_name)) {
        run_error(kFileAlreadyOpen);
      }
    }
  }
  Access access = access_of(e.mode);
  Handle h = -1;
  DosError err = files.open(e.full_name, access, h);
  if (err == DosError::not_found && e.mode != OpenMode::Input) err = create_then_open(e, access, h);
  // A read-only medium refuses the read-write access of Random as write-protected:
  // that too falls back to the access that can be had.
  bool refused =
      is_refusal(err) || (err == DosError::write_protected && e.mode == OpenMode::Random);
  if (err != DosError::none && refused && e.mode != OpenMode::Input && e.mode != OpenMode::Output) {
    err = retry_refused(e, err, h);
  }
  if (err != DosError::none) {
    if (err == DosError::path_not_found) run_error(kPathNotFound);
    if (auto hw = hardware_error(err)) run_error(*hw);
    if (is_refusal(err)) run_error(refusal_error(err));
    if (e.mode == OpenMode::Input) run_error(kFileNotFound);
    run_error(e.mode == OpenMode::Output ? kTooManyFiles : kPathFileAccessError);
  }
  e.handle = h;
  if (files.is_char_device(h)) {
    e.char_device = true;
    if (e.mode != OpenMode::Random) e.record_length = 1;
    if (e.mode == OpenMode::Append) e.mode = OpenMode::Output;
  }
  if (e.mode == OpenMode::Output && !e.char_device) e.truncate_pending = true;
  make_buffers(e);
}

// Append: the write position goes on the first Ctrl-Z of the file's last 128
// bytes, so the new text overwrites it; without one, at the end of the file.
DosError place_append_position(ChannelEntry& e) {
  DosFiles& files = *e.files;
  uint64_t size = 0;
  DosError err = files.size(e.handle, size);
  if (err != DosError::none || size == 0) return err;
  uint64_t start = size > kAppendScan ? size - kAppendScan : 0;
  err = files.seek(e.handle, start);
  if (err != DosError::none) return err;
  char tail[kAppendScan];
  size_t have = 0;
  while (have < size - start) {
    size_t got = 0;
    err = files.read(e.handle, tail + have, size_t(size - start) - have, got);
    if (err != DosError::none) return err;
    if (got == 0) break;
    have += got;
  }
  const void* z = std::memchr(tail, kCtrlZ, have);
  uint64_t position =
      z != nullptr ? start + uint64_t(static_cast<const char*>(z) - tail) : start + have;
  return files.seek(e.handle, position);
}

// A Random channel at a record: the record buffer gets the record's bytes, from
// the read-ahead when it holds all of them, else read afresh from the file so
// that a file that grows is followed.
void load_record(ChannelEntry& e, uint64_t at) {
  size_t length = e.record.size();
  if (!(e.ahead_count >= length && at >= e.ahead_start &&
        at - e.ahead_start <= e.ahead_count - length)) {
    e.ahead_count = 0;
    e.ahead_start = at;
    DosError err = e.files->seek(e.handle, at);
    if (err != DosError::none) fail_channel(e, io_error(err, e.char_device));
    while (e.ahead_count < e.ahead.size()) {
      size_t got = 0;
      err = e.files->read(e.handle, e.ahead.data() + e.ahead_count, e.ahead.size() - e.ahead_count,
                          got);
      if (err != DosError::none) fail_channel(e, io_error(err, e.char_device));
      if (got == 0) break;
      e.ahead_count += got;
    }
  }
  size_t offset = size_t(at - e.ahead_start);
  size_t have = std::min(length, e.ahead_count - std::min(offset, e.ahead_count));
  std::memcpy(e.record.data(), e.ahead.data() + offset, have);
  std::memset(e.record.data() + have, 0, length - have);
  e.more_data = have == length;
  // A short record is read afresh next time: the file may have grown meanwhile.
  if (have < length) e.ahead_count = 0;
}

// Closes one entry: buffered output is written first, then the handle closed.
void close_entry(ChannelEntry& e) {
  if (!e.char_device &&
      (e.mode == OpenMode::Output || e.mode == OpenMode::Append || e.mode == OpenMode::Random)) {
    flush(e);  // closes the channel itself when the write fails
  }
  std::unique_ptr<ChannelEntry> done = take_entry(e);
  if (done->handle >= 0) {
    DosError err = done->files->close(done->handle);
    done->handle = -1;
    if (err != DosError::none) run_error(io_error(err, done->char_device));
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The file sink

int ChannelSink::column() const {
  if (entry_.device == kScreen) return screen_column();
  return entry_.column + 1;
}

int ChannelSink::width() const {
  return entry_.width;
}

namespace {

// ChannelSink::write beyond its common case: devices, Random channels, and
// bytes that fill the output block.
[[gnu::noinline]] void write_bytes(ChannelEntry& e, const char* bytes, size_t n) {
  if (e.device != kScreen) e.column = column_after(e.column, bytes, n);
  if (e.char_device) {
    write_unbuffered(e, bytes, n);
    return;
  }
  if (e.mode == OpenMode::Random) {
    write_through(e, bytes, n);
    return;
  }
  while (n > 0) {
    if (e.out_count == e.block) flush(e);
    size_t take = std::min(n, e.block - e.out_count);
    std::memcpy(e.out.get() + e.out_count, bytes, take);
    e.out_count += take;
    bytes += take;
    n -= take;
  }
}

}  // namespace

void ChannelSink::write(const char* bytes, size_t n) {
  ChannelEntry& e = entry_;
  if (e.out != nullptr && e.block - e.out_count >= n) {
    // The common case: a disk file's bytes that fit in its output block.
    char* to = e.out.get() + e.out_count;
    copy_bytes(to, bytes, n);
    e.column = column_after_in_block(e.column, to, n);
    e.out_count += n;
    return;
  }
  write_bytes(e, bytes, n);
}

void ChannelSink::line_end() {
  // The screen device, like the serial ports, ends a line with CR alone. The
  // console device is the screen too, where a CR already starts the next row,
  // so its CR LF shows as the CR alone.
  bool cr_alone = entry_.device == kScreen || entry_.device == kCom1 || entry_.device == kCom2 ||
                  entry_.device == kConsole;
  write(cr_alone ? "\r" : "\r\n", cr_alone ? 1 : 2);
}

// ---------------------------------------------------------------------------
// The services

bool same_full_name(TextView a, TextView b) {
  // A name keeps its separators as written, but both separate alike.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] == '/' ? '\\' : a[i];
    char y = b[i] == '/' ? '\\' : b[i];
    if (x != y) return false;
  }
  return true;
}

Text normalise_dos_name(TextView name) {
  DosFiles& files = current_run().files;
  char drive;
  if (name.size() >= 2 && name[1] == ':') {
    drive = static_cast<char>(upper(uint8_t(name[0])));
    name.remove_prefix(2);
  } else {
    drive = files.current_drive();
  }
  // The path as components, each with the separator written in front of it.
  struct Component {
    char separator;
    Text text;
  };
  std::vector<Component> path;
  char root = '\\';
  size_t length = 2;  // "C:"; each component adds its separator and its text
  if (!name.empty() && (name[0] == '\\' || name[0] == '/')) {
    root = name[0];
    name.remove_prefix(1);
  } else {
    std::string directory;
    if (files.current_directory(drive, directory) != DosError::none) run_error(kDeviceUnavailable);
    for (size_t i = 0; i < directory.size();) {
      size_t end = directory.find_first_of("\\/", i);
      if (end == std::string::npos) end = directory.size();
      path.push_back({'\\', directory.substr(i, end - i)});
      length += end - i + 1;
      i = end + 1;
    }
  }
  char separator = '\\';  // in front of the name's first component
  for (size_t i = 0;;) {
    size_t end = i;
    while (end < name.size() && name[end] != '\\' && name[end] != '/') ++end;
    bool last = end == name.size();
    Text raw;
    for (size_t k = i; k < end; ++k) {
      uint8_t c = upper(uint8_t(name[k]));
      if (is_bad_name_char(c)) run_error(kBadFileName);
      raw += char(c);
    }
    if (raw == ".") {
      // removed
    } else if (raw == "..") {
      if (path.empty()) run_error(kBadFileName);
      length -= path.back().text.size() + 1;
      path.pop_back();
    } else if (!raw.empty() && raw[0] == '.') {
      run_error(kBadFileName);
    } else {
      if (last && raw.find_first_of("*?") != Text::npos) run_error(kBadFileName);
      Text component = short_component(raw);
      length += component.size() + 1;
      if (length > kMaxFullName) run_error(kBadFileName);
      path.push_back({separator, std::move(component)});
    }
    if (last) break;
    separator = name[end];
    i = end + 1;
  }
  Text full{drive, ':'};
  if (path.empty()) return full + root;
  for (size_t i = 0; i < path.size(); ++i) {
    full += i == 0 ? root : path[i].separator;
    full += path[i].text;
  }
  return full;
}

void file_open(TextView name, int channel, int record_length, OpenMode mode) {
  if (name.empty()) run_error(kBadFileNameOrNumber);
  int device = device_of(name);
  Text full_name;
  if (device == kDisk) full_name = normalise_dos_name(name);
  check_channel_number(channel);
  if (find_entry(channel) != nullptr) run_error(kFileAlreadyOpen);
  if (record_length == -1) {
    record_length = mode == OpenMode::Random ? kDefaultRandomLength : kDefaultRecordLength;
  }
  if (record_length < 1 || record_length > kMaxRecordLength) run_error(kIllegalFunctionCall);

  std::unique_ptr<ChannelEntry> e = make_entry(channel, mode, record_length);
  if (device != kDisk) {
    open_device(*e, device, name.substr(5));
  } else {
    e->full_name = std::move(full_name);
    open_disk(*e);
    if (e->mode == OpenMode::Append && !e->char_device) {
      DosError err = place_append_position(*e);
      if (err != DosError::none) run_error(io_error(err, false));  // the entry closes the handle
    }
  }
  try {
    table().entries.push_back(std::move(e));
  } catch (const std::bad_alloc&) {
    run_error(kOutOfMemory);
  }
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
  while (!table().entries.empty()) close_entry(*table().entries.front());
}

namespace {

// file_read_item beyond the common item, which take_item_in_buffer takes.
[[gnu::noinline]] TextView read_item(ChannelEntry& e) {
  for (;;) {
    if (!has_byte(e)) run_error(kInputPastEndOfFile);
    if (peek_byte(e) != ' ') break;
    ++e.position;
  }
  TextView item;
  if (peek_byte(e) != '"' && take_item_in_buffer(e, item)) return item;
  Collected text(e.item);
  if (peek_byte(e) == '"') {
    read_quoted(e, text);
  } else {
    read_unquoted(e, text);
  }
  text.finish();
  return e.item;
}

}  // namespace

TextView file_read_item_view(int channel) {
  ChannelEntry& e = open_entry(channel);
  if (e.mode == OpenMode::Output || e.mode == OpenMode::Append) run_error(kInputPastEndOfFile);
  TextView item;
  if (has_byte(e) && peek_byte(e) != ' ' && peek_byte(e) != '"' && take_item_in_buffer(e, item))
    return item;
  return read_item(e);
}

void file_read_item(int channel, Text& item) {
  const TextView read = file_read_item_view(channel);
  item.assign(read.data(), read.size());
}

Text file_read_item(int channel) {
  Text item;
  file_read_item(channel, item);
  return item;
}

bool file_at_end(int channel) {
  ChannelEntry& e = open_entry(channel);
  if (e.mode == OpenMode::Output || e.mode == OpenMode::Append) run_error(kBadFileMode);
  if (!e.more_data) return true;
  if (e.mode == OpenMode::Random) return false;
  return !has_byte(e);
}

PrintSink& file_sink(int channel) {
  ChannelEntry& e = open_entry(channel);
  if (e.mode == OpenMode::Input) run_error(kBadFileMode);
  return e.sink;
}

int64_t file_length(int channel) {
  ChannelEntry& e = open_entry(channel);
  if (e.handle < 0) return 0;  // the screen and the keyboard hold no bytes
  uint64_t size = 0;
  DosError err = e.files->size(e.handle, size);
  if (err != DosError::none) run_error(io_error(err, e.char_device));
  return static_cast<int64_t>(std::min<uint64_t>(size, INT64_MAX));
}

void record_get(int channel, int32_t n) {
  ChannelEntry& e = open_entry(channel);
  if (e.mode != OpenMode::Random || e.device != kDisk) run_error(kBadFileMode);
  if (n < 1) run_error(kBadRecordNumber);
  uint64_t at = uint64_t(n - 1) * uint64_t(e.record.size());
  if (at > 0xFFFFFFFFull) run_error(kBadRecordNumber);
  load_record(e, at);
  e.origin = at + e.record.size();  // sequential reading and writing go on after it
  e.count = e.position = 0;
}

std::string_view record_text(int channel) {
  ChannelEntry& e = open_entry(channel);
  if (e.mode != OpenMode::Random || e.device != kDisk) run_error(kBadFileMode);
  return std::string_view(e.record.data(), e.record.size());
}

// The first printer's host meaning is the device LPT1 of the files (a spool
// file on the host); it is opened at its first use and stays open for the run.
void printer_write(const char* bytes, size_t n) {
  ChannelTable& t = table();
  DosFiles& files = current_run().files;
  if (t.printer >= 0 && t.printer_files != &files) t.printer = -1;
  if (t.printer < 0) {
    Handle h = -1;
    DosError err = files.open_device("LPT1", Access::write, h);
    if (err != DosError::none) run_error(hardware_error(err).value_or(kDeviceUnavailable));
    t.printer = h;
    t.printer_files = &files;
  }
  size_t written = 0;
  DosError err = files.write(t.printer, bytes, n, written);
  if (err != DosError::none || written < n) {
    files.close(t.printer);
    t.printer = -1;
    run_error(err != DosError::none ? io_error(err, true) : uint16_t{kDeviceIOError});
  }
}

}  // namespace rt
