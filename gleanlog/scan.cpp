// File: scan.cpp
// The caller log scan: shows every record of CALLERS, remembers the latest
// caller, and hands on one UploadEntry for every upload record.
#include "gleanlog/scan.h"

#include <cstdint>
#include <cstring>

#include "gleanlog/gleanlog.h"
#include "gleanlog/warnings.h"
#include "runtime/errors.h"
#include "runtime/frame.h"
#include "runtime/print.h"
#include "runtime/textfile.h"

namespace gleanlog {

namespace {

using rt::Text;
using rt::TextView;

constexpr TextView kCallerMarker = "from";
constexpr TextView kUploadMarker = ">> uploaded <<";
constexpr TextView kTimeEnd = "M ";
constexpr TextView kUnknownDate = "?\?-?\?-?\?\?\?";  // escaped: no trigraphs
constexpr int kTimeLength = 8;

// The time of an upload record: the text up to the "M" of its first "M " (once
// the record's own blanks are trimmed away), its last 8 characters, trimmed; a
// one-digit hour gets its leading "0". Written into time, whose storage is used
// again: the cuts are views. Returns the record's characters that time holds.
TextView upload_time(TextView record, Text& time) {
  const TextView t = rt::text_trim_view(record);
  const int k = rt::text_find(t, kTimeEnd);
  const TextView cut =
      rt::text_trim_view(rt::text_right_view(rt::text_left_view(t, k), kTimeLength));
  time.clear();
  if (rt::text_length(cut) == kTimeLength - 1) time += '0';
  time += cut;
  return cut;
}

// The upload directory followed by the file name, as text_concat gives it
// ("Illegal function call" beyond the longest text), into path.
void join_path(TextView directory, TextView file_name, Text& path) {
  if (directory.size() + file_name.size() > static_cast<size_t>(rt::kMaxTextLength)) {
    rt::run_error(rt::kIllegalFunctionCall);
  }
  path.assign(directory);
  path += file_name;
}

// What a byte of caller text that would break the log becomes: a byte that
// breaks nothing (not a blank, which would move the fields' two-blank cuts), and
// one that no DOS file name holds, so a mended name cannot pass for another file.
constexpr char kMendedByte = '?';

// Whether a byte of caller text would end or split an item or a line of the log
// (CR, LF, Ctrl-Z, the comma) or start a terminal sequence in the bulletin (ESC).
bool breaks_the_log(unsigned char c) {
  return c == '\r' || c == '\n' || c == 0x1A || c == ',' || c == 0x1B;
}

constexpr uint64_t kOnes = 0x0101010101010101u;  // 01h in every byte of a word

// The high bits of the bytes of the record's first n bytes (a part that starts
// the record) that mark sets: mark tests eight bytes at a time and sets the
// high bit of each byte it finds (and perhaps of those after it in its word).
template <typename Mark>
uint64_t marked_in_start(TextView record, size_t n, Mark mark) {
  constexpr size_t kWord = sizeof(uint64_t);
  uint64_t found = 0;
  for (size_t i = 0; i < n; i += kWord) {
    uint64_t bytes;
    std::memcpy(&bytes, record.data() + i, kWord);
    const uint64_t in_part = n - i >= kWord ? ~uint64_t{0} : ~uint64_t{0} >> 8 * (kWord - (n - i));
    found |= mark(bytes) & in_part;
  }
  return found & (kOnes * 0x80);
}

// Marks the bytes below 20h and the commas: those that may break the log. Only
// the rare text that holds one goes on to be mended, byte by byte.
uint64_t mark_may_break(uint64_t bytes) {
  const uint64_t commas = bytes ^ (kOnes * ',');
  return ((bytes - kOnes * 0x20) & ~bytes) | ((commas - kOnes) & ~commas);
}

// Marks the small letters, a to z.
uint64_t mark_small_letters(uint64_t bytes) {
  const uint64_t low7 = bytes & (kOnes * 0x7F);
  return (kOnes * (127 + 'z' + 1) - low7) & ~bytes & (low7 + kOnes * (127 - ('a' - 1)));
}

// Whether the record's bytes from..to may hold a byte that would break the log:
// the words that hold them are tested whole, so a byte next to the part may
// make the answer yes as well, which only costs the mending a look.
bool may_break_the_log(TextView record, size_t from, size_t to) {
  constexpr size_t kWord = sizeof(uint64_t);
  uint64_t found = 0;
  for (size_t i = from - from % kWord; i < to; i += kWord) {
    uint64_t bytes;
    std::memcpy(&bytes, record.data() + i, kWord);
    found |= mark_may_break(bytes);
  }
  return (found & (kOnes * 0x80)) != 0;
}

// Replaces each byte of text from position from on that would break the log.
[[gnu::noinline]] void mend_caller_text(Text& text, size_t from) {
  for (size_t i = from; i < text.size(); ++i) {
    if (breaks_the_log(static_cast<unsigned char>(text[i]))) text[i] = kMendedByte;
  }
}

// With an empty upload directory a line starts with caller text: a double quote
// there would make the readers take the line, its line end and the lines after
// it up to the next quote as one quoted item. Such an entry is handed on with
// that quote mended; the scan's own texts stay as they are.
[[gnu::noinline]] void hand_on_quoted(const UploadEntry& entry, UploadConsumer consumer) {
  for (const Text* field : {&entry.path, &entry.uploader, &entry.date, &entry.time}) {
    if (field->empty()) continue;
    if ((*field)[0] != '"') break;
    UploadEntry mended = entry;
    Text& first = field == &entry.path       ? mended.path
                  : field == &entry.uploader ? mended.uploader
                  : field == &entry.date     ? mended.date
                                             : mended.time;
    first[0] = kMendedByte;
    consumer(mended);
    return;
  }
  consumer(entry);
}

// The caller text of an upload's path and time mended where it may break the
// log, and the line's warnings given. Apart from the scan's loop, which stays
// as small as it was.
[[gnu::noinline]] void check_upload(TextView record_text, size_t name_end, TextView time,
                                    TextView directory, int32_t record_number, UploadEntry& entry) {
  // The file name, with the blanks around it, is the record's first name_end
  // bytes; the time is a cut of the record, or empty.
  const size_t time_from = time.empty() ? 0 : static_cast<size_t>(time.data() - record_text.data());
  if (may_break_the_log(record_text, 0, name_end) ||
      may_break_the_log(record_text, time_from, time_from + time.size())) [[unlikely]] {
    mend_caller_text(entry.path, directory.size());
    mend_caller_text(entry.time, 0);
  }
  warn_of_unreadable_line(entry, directory,
                          marked_in_start(record_text, name_end, mark_small_letters) != 0,
                          record_number);
}

}  // namespace

int32_t scan_caller_log(TextView record_text, TextView directory, UploadConsumer consumer) {
  int32_t record_number = 1;
  int32_t upload_count = 0;
  // The uploader and the date are scan state: replaced at every caller record and
  // carried by every entry until the next one. The entry's texts keep their
  // storage from record to record.
  UploadEntry entry;
  // The last file length the system gave. Asking for it costs a system call, so
  // it is asked afresh only when the next record lies beyond it; the end is
  // decided on a fresh answer only, so a log that grows meanwhile is followed.
  int64_t known_length = -1;
  int32_t reread = 0;  // the record read once more after a short read
  for (;;) {
    rt::statement();  // the end: the next record is not whole
    const int64_t record_end = int64_t{record_number} * kCallersRecordLength;
    if (record_end > known_length) {
      known_length = rt::file_length(kCallersChannel);
      if (record_end > known_length) break;
    }
    rt::statement();  // read it into the record buffer
    rt::record_get(kCallersChannel, record_number);
    if (record_text.back() == '\0' && record_number != reread && rt::file_at_end(kCallersChannel)) {
      // A short record: the log was cut shorter since its length was asked.
      // Ask again and read the record once more, rather than show zero bytes
      // that are not in the log.
      reread = record_number;
      known_length = -1;
      continue;
    }
    rt::statement();  // show all 64 characters on a line of their own
    rt::print_text(rt::screen_sink(), record_text);
    rt::print_end_line(rt::screen_sink());
    rt::statement();  // a caller record names the uploader
    int p = rt::text_find(record_text, kCallerMarker);
    if (p > 0) {
      entry.uploader.assign(rt::text_trim_view(rt::text_left_view(record_text, p - 1)));
      if (may_break_the_log(record_text, 0, static_cast<size_t>(p - 1))) [[unlikely]]
        mend_caller_text(entry.uploader, 0);
      entry.date.assign(kUnknownDate);
    }
    rt::statement();  // an upload record, tested after the caller test
    int q = rt::text_find(record_text, kUploadMarker);
    if (q > 0) {
      rt::statement();
      const TextView file_name = rt::text_trim_view(rt::text_left_view(record_text, q - 1));
      rt::statement();
      const TextView time = upload_time(record_text, entry.time);
      rt::statement();  // hand the entry on before the next record is read
      join_path(directory, file_name, entry.path);
      check_upload(record_text, static_cast<size_t>(q - 1), time, directory, record_number, entry);
      if (directory.empty()) [[unlikely]]
        hand_on_quoted(entry, consumer);
      else
        consumer(entry);
      rt::statement();  // count it; "Overflow" past 2147483647
      upload_count = rt::checked_add(upload_count, 1);
    }
    rt::statement();
    ++record_number;
  }
  return upload_count;
}

}  // namespace gleanlog
