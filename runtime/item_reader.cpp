// File: item_reader.cpp
// Reading comma- or line-delimited items: the byte rules (quoted and unquoted
// items, the value formed from the collected text) and, beside them, the fast
// path that takes the common item where it lies in the read buffer.
#include "runtime/item_reader.h"

#include <algorithm>

#include "runtime/errors.h"
#include "runtime/item_scan.h"
#include "runtime/read_buffer.h"

namespace rt {

namespace {

// ---------------------------------------------------------------------------
// The byte rules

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
// A device that ends its lines with CR alone ends the item at the CR without
// waiting for another byte.
void take_lf_after_cr(ChannelEntry& e) {
  if (e.policy.cr_alone) return;
  if (has_byte(e) && peek_byte(e) == '\n') ++e.read.position;
}

// A quoted item: bytes up to the closing quote, then the rest of the field.
void read_quoted(ChannelEntry& e, Collected& text) {
  ReadBuffer& r = e.read;
  text.add('"');
  ++r.position;
  for (;;) {
    if (!has_byte(e)) return;  // the end of the file ends the item
    const char* p = r.bytes.data() + r.position;
    const char* stop = first_quoted_stop(p, r.bytes.data() + r.count);
    if (stop > p) {
      text.add(p, size_t(stop - p));
      r.position += size_t(stop - p);
      continue;
    }
    uint8_t b = peek_byte(e);
    ++r.position;
    if (b == '"') break;
    if (b != '\0') text.add(static_cast<char>(b));  // a Ctrl-Z of a device
  }
  while (has_byte(e) && peek_byte(e) == ' ') ++r.position;
  if (!has_byte(e)) return;
  uint8_t b = peek_byte(e);
  if (b == ',') {
    ++r.position;
  } else if (b == '\r') {
    ++r.position;
    take_lf_after_cr(e);
  }
  // any other byte stays for the next read
}

// An unquoted item: up to a comma, a CR or the end of the file. LFs are never
// collected, and a CR directly behind LFs is dropped instead of ending the item.
void read_unquoted(ChannelEntry& e, Collected& text) {
  ReadBuffer& r = e.read;
  bool after_lf = false;
  for (;;) {
    if (!has_byte(e)) return;
    const char* p = r.bytes.data() + r.position;
    const char* stop = first_unquoted_stop(p, r.bytes.data() + r.count);
    if (stop > p) {
      text.add(p, size_t(stop - p));
      r.position += size_t(stop - p);
      after_lf = false;
      continue;
    }
    uint8_t b = peek_byte(e);
    ++r.position;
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

// Skips the blanks before an item; "Input past end of file" when the file ends
// first.
void skip_blanks(ChannelEntry& e) {
  for (;;) {
    if (!has_byte(e)) run_error(kInputPastEndOfFile);
    if (peek_byte(e) != ' ') return;
    ++e.read.position;
  }
}

// The item that starts at the next byte, collected byte by byte into the
// channel's own text.
TextView collect_item(ChannelEntry& e) {
  Collected text(e.read.item);
  if (peek_byte(e) == '"') {
    read_quoted(e, text);
  } else {
    read_unquoted(e, text);
  }
  text.finish();
  return e.read.item;
}

// ---------------------------------------------------------------------------
// The fast paths

// The next plain line, taken as it lies: one the look ahead has found, never
// longer than the longest text.
inline TextView take_plain_line(ReadBuffer& r) {
  const size_t cr = r.line_ends[r.next_line++];
  const TextView item(r.bytes.data() + r.position, cr - r.position);
  r.position = cr + 2;  // the CR LF
  return item;
}

// Looks ahead in the buffer for plain lines from the next byte, on a channel
// whose lines end in CR LF and which has not met its end; whether it found one.
// It looks no further than the longest text and its CR LF, so that each line
// it finds is an item whole; a longer line is left to the other reads, which
// cut it.
bool find_plain_lines(ChannelEntry& e) {
  ReadBuffer& r = e.read;
  if (!r.more_data || e.policy.cr_alone || !e.policy.buffered) return false;
  const size_t to = std::min(r.count, r.position + size_t(kMaxTextLength) + 2);
  static_assert(ReadBuffer::kPlainLines >= (size_t(kMaxTextLength) + 2) / 2);
  r.next_line = 0;
  r.line_count = plain_line_ends(r.bytes.data(), r.position, to, r.line_ends.data());
  return r.line_count > 0;
}

// An item that ends at a CR in the buffer's last byte: the item moves into the
// channel's own text before an LF behind the CR is looked for in the next block.
[[gnu::noinline]] void keep_item_then_take_lf(ChannelEntry& e, TextView& item) {
  e.read.item.assign(item);
  item = e.read.item;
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
  ReadBuffer& r = e.read;
  const char* p = r.bytes.data() + r.position;
  const char* end = r.bytes.data() + r.count;
  const char* stop = first_comma_or_low_byte(p, end);
  if (stop == end || (*stop != ',' && *stop != '\r')) return false;
  const char* last = stop;
  while (last > p && last[-1] == ' ') --last;
  item = TextView(p, std::min(size_t(last - p), size_t(kMaxTextLength)));
  r.position += size_t(stop - p) + 1;
  if (*stop == '\r') {
    if (stop + 1 < end) {
      if (stop[1] == '\n' && !e.policy.cr_alone) ++r.position;
    } else {
      keep_item_then_take_lf(e, item);
    }
  }
  return true;
}

// file_read_item beyond the common item, which take_item_in_buffer takes.
[[gnu::noinline]] TextView read_item(ChannelEntry& e) {
  skip_blanks(e);
  TextView item;
  if (peek_byte(e) != '"' && take_item_in_buffer(e, item)) return item;
  return collect_item(e);
}

// file_read_item beyond a plain line found before (the only case that looks
// the channel up): plain lines looked for ahead, then the common item, then
// the byte rules.
[[gnu::noinline]] TextView read_next_item(int channel) {
  ChannelEntry& e = open_entry(channel);
  if (!e.policy.readable) run_error(kInputPastEndOfFile);
  if (find_plain_lines(e)) return take_plain_line(e.read);
  TextView item;
  if (has_byte(e) && peek_byte(e) != ' ' && peek_byte(e) != '"' && take_item_in_buffer(e, item))
    return item;
  return read_item(e);
}

}  // namespace

TextView read_item_by_byte_rules(ChannelEntry& e) {
  e.read.forget_lines();
  skip_blanks(e);
  return collect_item(e);
}

TextView file_read_item_view(int channel) {
  check_channel_number(channel);
  ReadBuffer& r = kept_entry(channel).read;
  if (r.next_line < r.line_count) return take_plain_line(r);
  return read_next_item(channel);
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

}  // namespace rt
