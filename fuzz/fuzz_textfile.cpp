// File: fuzz_textfile.cpp
// file_read_item and file_at_end over arbitrary file bytes, record lengths and
// short reads, against a slow byte-at-a-time model of the item rules; then every
// item read is appended to a file that already holds text, and that file must
// hold exactly its old text (up to a Ctrl-Z near its end; its last line ended)
// and the new lines.
//
// Input: two bytes of record length, one byte of read size (0: whole blocks),
// one byte that repeats the rest (F0h + n: doubled n times, so that items run
// past the longest text; below F0h: once), one byte for how much of the rest
// the appended file holds before; then the bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_run.h"
#include "runtime/textfile.h"

namespace {

constexpr size_t kMaxText = rt::kMaxTextLength;
constexpr size_t kMaxFile = 40000;  // past the longest text, small enough to stay fast

// The item rules, one byte at a time over the whole file.
class ItemModel {
 public:
  explicit ItemModel(std::string bytes) : s_(std::move(bytes)) {}

  bool at_end() { return !has_byte(); }

  // The next item's whole value (no length limit); false for "Input past end of file".
  bool read_item(std::string& value) {
    for (;;) {
      if (!has_byte()) return false;
      if (s_[pos_] != ' ') break;
      ++pos_;
    }
    std::string collected;
    if (s_[pos_] == '"') {
      collected += '"';
      ++pos_;
      read_quoted(collected);
    } else {
      read_unquoted(collected);
    }
    value = value_of(collected);
    return true;
  }

 private:
  bool has_byte() {
    if (!more_) return false;
    if (pos_ == s_.size() || s_[pos_] == '\x1a') more_ = false;
    return more_;
  }

  void read_quoted(std::string& collected) {
    for (;;) {
      if (!has_byte()) return;
      char b = s_[pos_++];
      if (b == '"') break;
      if (b != '\0') collected += b;
    }
    while (has_byte() && s_[pos_] == ' ') ++pos_;
    if (!has_byte()) return;
    if (s_[pos_] == ',') {
      ++pos_;
    } else if (s_[pos_] == '\r') {
      ++pos_;
      if (has_byte() && s_[pos_] == '\n') ++pos_;
    }
  }

  void read_unquoted(std::string& collected) {
    bool after_lf = false;
    for (;;) {
      if (!has_byte()) return;
      char b = s_[pos_++];
      if (b == ',') return;
      if (b == '\r' && !after_lf) {
        if (has_byte() && s_[pos_] == '\n') ++pos_;
        return;
      }
      after_lf = b == '\n';
      if (b != '\r' && b != '\n' && b != '\0') collected += b;
    }
  }

  static std::string value_of(const std::string& collected) {
    size_t first = collected.find_first_not_of(" \t\n");
    std::string rest = first == std::string::npos ? std::string() : collected.substr(first);
    if (!rest.empty() && rest[0] == '"') {
      size_t close = rest.find('"', 1);
      return rest.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    }
    size_t last = rest.find_last_not_of(' ');
    return last == std::string::npos ? std::string() : rest.substr(0, last + 1);
  }

  std::string s_;
  size_t pos_ = 0;
  bool more_ = true;
};

// An item read is the model's value; one longer than the longest text keeps its
// first 32767 characters.
void check_item(const std::string& got, const std::string& expected) {
  if (got.size() > kMaxText) fuzzing::finding("item longer than a text");
  if (got != expected.substr(0, kMaxText)) fuzzing::finding("item differs from the item rules");
}

// What Append leaves: the old bytes, the new ones written from the first Ctrl-Z
// of the last 128 bytes (or the end) over whatever lies there.
std::string appended(const std::string& before, const std::string& added) {
  size_t start = before.size() > 128 ? before.size() - 128 : 0;
  size_t at = before.find('\x1a', start);
  if (at == std::string::npos) at = before.size();
  // A last line without its line end is ended before the first new line.
  std::string text = added;
  if (!added.empty() && at > 0 && before[at - 1] != '\n')
    text.insert(0, before[at - 1] == '\r' ? "\n" : "\r\n");
  std::string after = before;
  after.replace(at, std::min(text.size(), after.size() - at), text);
  return after;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  int record_length = ((data[0] << 8) | data[1]) % 1100;
  if (record_length == 0) record_length = -1;
  std::string body(reinterpret_cast<const char*>(data + 5), size - 5);
  std::string content = body;
  for (int doubling = data[3] >= 0xF0 ? data[3] - 0xF0 : 0; doubling > 0 && !body.empty();
       --doubling) {
    if (content.size() * 2 > kMaxFile) break;
    content += content;
  }
  std::string before = body.substr(0, std::min<size_t>(body.size(), data[4]));

  fuzzing::FuzzRun f;
  // Reads of a byte or two at a time over a long file only make it slow.
  if (data[2] != 0) f.files.chunk = content.size() > 4096 ? std::max<size_t>(data[2], 16) : data[2];
  f.files.files["C:\\LOG.DEF"] = content;
  f.files.files["C:\\OUT.DEF"] = before;
  ItemModel model(content);
  std::string added;
  try {
    rt::file_open("LOG.DEF", 1, record_length, rt::OpenMode::Input);
    rt::file_open("OUT.DEF", 2, -1, rt::OpenMode::Append);
    size_t items = 0;
    for (;;) {
      bool end = rt::file_at_end(1);
      if (end != model.at_end()) fuzzing::finding("file_at_end differs from the item rules");
      if (end) break;
      std::string expected;
      bool has_item = model.read_item(expected);
      rt::Text item;
      try {
        item = rt::file_read_item(1);
      } catch (const rt::RunError& e) {
        if (e.code != rt::kInputPastEndOfFile || has_item) throw;
        break;
      }
      if (!has_item) fuzzing::finding("an item where the rules find the end");
      check_item(item, expected);
      rt::PrintSink& sink = rt::file_sink(2);
      sink.write(item.data(), item.size());
      sink.line_end();
      if (sink.column() != 1) fuzzing::finding("a file sink's column is not 1 after a line end");
      added += item + "\r\n";
      if (++items > content.size() + 1) fuzzing::finding("more items than bytes");
    }
    rt::file_close({1, 2});
  } catch (const rt::RunError&) {
    fuzzing::finding("unexpected error reading or appending a file");
  }
  if (f.files.files["C:\\LOG.DEF"] != content) fuzzing::finding("reading changed the file");
  if (f.files.files["C:\\OUT.DEF"] != appended(before, added)) {
    fuzzing::finding("the appended file is not its old text and the new lines");
  }
  fuzzing::check_closed(f);
  return 0;
}
