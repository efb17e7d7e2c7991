// File: scan.cpp
// The caller log scan: shows every record of CALLERS, remembers the latest
// caller, and hands on one UploadEntry for every upload record.
#include "gleanlog/scan.h"

#include <algorithm>
#include <array>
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

// The time's characters in the record: the text up to the "M" of its first "M "
// (once the record's own blanks are trimmed away), its last 8 characters,
// trimmed. The record is searched as it is, which gives the same cut: its
// leading blanks hold no "M " and the last trim drops those the 8 characters
// take in; an "M " with only blanks behind it is none once the record is
// trimmed (behind most times the length follows a blank or two).
TextView time_cut(TextView record, const rt::TextPattern& time_end) {
  const int k = rt::text_find(record, time_end);
  if (k == 0 || rt::text_trim_left_view(record.substr(static_cast<size_t>(k) + 1)).empty()) {
    return record.substr(0, 0);  // no time: empty, and a part of the record as every cut is
  }
  return rt::text_trim_view(rt::text_right_view(rt::text_left_view(record, k), kTimeLength));
}

// The time text of a cut: the cut itself, or for a one-digit hour (a cut of 7
// characters) "0" and the cut, in padded.
TextView upload_time(TextView cut, std::array<char, kTimeLength>& padded) {
  if (rt::text_length(cut) != kTimeLength - 1) return cut;
  padded[0] = '0';
  std::memcpy(padded.data() + 1, cut.data(), kTimeLength - 1);
  return TextView(padded.data(), kTimeLength);
}

// Copies the bytes of one Word.
template <typename Word>
void copy_word(char* to, const char* from) {
  Word word;
  std::memcpy(&word, from, sizeof word);
  std::memcpy(to, &word, sizeof word);
}

// Copies a part of a record (up to its 64 bytes) into the scan's own storage:
// a block from each end of the widest size that fits, which may overlap each
// other, without a call (the names the scan copies are short).
[[gnu::always_inline]] inline void copy_record_part(char* to, TextView part) {
  const char* from = part.data();
  const size_t n = part.size();
  if (n >= 16) {
    if (n >= 32) {
      copy_word<std::array<char, 32>>(to, from);
      copy_word<std::array<char, 32>>(to + n - 32, from + n - 32);
    } else {
      copy_word<std::array<char, 16>>(to, from);
      copy_word<std::array<char, 16>>(to + n - 16, from + n - 16);
    }
  } else if (n >= 8) {
    copy_word<uint64_t>(to, from);
    copy_word<uint64_t>(to + n - 8, from + n - 8);
  } else if (n >= 4) {
    copy_word<uint32_t>(to, from);
    copy_word<uint32_t>(to + n - 4, from + n - 4);
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

// The upload directory followed by the file name, as text_concat gives it
// ("Illegal function call" beyond the longest text), in path, which holds the
// directory and room behind it for the longest file name a record holds.
TextView join_path(TextView directory, TextView file_name, Text& path) {
  if (directory.size() + file_name.size() > static_cast<size_t>(rt::kMaxTextLength)) {
    rt::run_error(rt::kIllegalFunctionCall);
  }
  copy_record_part(path.data() + directory.size(), file_name);
  return TextView(path.data(), directory.size() + file_name.size());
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
constexpr uint64_t kHighBits = kOnes * 0x80;     // the high bit of every byte
constexpr size_t kWord = sizeof(uint64_t);

// Marks (sets the high bit of) each byte below 20h and each comma: those that
// may break the log. A borrow may mark the bytes after a marked one in its word
// too; only the rare text that holds one goes on to be mended, byte by byte.
uint64_t mark_may_break(uint64_t bytes) {
  const uint64_t commas = bytes ^ (kOnes * ',');
  return ((bytes - kOnes * 0x20) & ~bytes) | ((commas - kOnes) & ~commas);
}

// Marks the small letters, a to z.
uint64_t mark_small_letters(uint64_t bytes) {
  const uint64_t low7 = bytes & (kOnes * 0x7F);
  return (kOnes * (127 + 'z' + 1) - low7) & ~bytes & (low7 + kOnes * (127 - ('a' - 1)));
}

// The record's word at byte i (i + 8 within the record).
uint64_t record_word(TextView record, size_t i) {
  uint64_t bytes;
  std::memcpy(&bytes, record.data() + i, kWord);
  return bytes;
}

// Whether the record's bytes from..to may hold a byte that would break the log:
// the words that hold them are tested whole, so a byte next to the part may
// make the answer yes as well, which only costs the mending a look. The
// parts are a few words long: a word at a time, each answering at once (a
// loop the compiler leaves as it is, rather than setting up vector blocks
// for it).
bool may_break_the_log(TextView record, size_t from, size_t to) {
  for (size_t i = from - from % kWord; i < to; i += kWord) {
    if ((mark_may_break(record_word(record, i)) & kHighBits) != 0) return true;
  }
  return false;
}

// Replaces each byte of text that would break the log.
[[gnu::noinline]] void mend_caller_text(char* text, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (breaks_the_log(static_cast<unsigned char>(text[i]))) text[i] = kMendedByte;
  }
}

// With an empty upload directory a line starts with caller text: a double quote
// there would make the readers take the line, its line end and the lines after
// it up to the next quote as one quoted item. Such an entry is handed on with
// that quote mended; the scan's own texts stay as they are.
[[gnu::noinline]] void hand_on_quoted(const UploadEntry& entry, UploadConsumer consumer) {
  UploadEntry mended = entry;
  for (TextView* field : {&mended.path, &mended.uploader, &mended.date, &mended.time}) {
    if (field->empty()) continue;
    if ((*field)[0] != '"') break;
    Text first(*field);
    first[0] = kMendedByte;
    *field = first;
    consumer(mended);
    return;
  }
  consumer(entry);
}

// The caller text of an upload's path and time mended where it may break the
// log (the time into padded, which then holds it), and the line's warnings
// given.
void check_upload(TextView record_text, size_t name_end, TextView cut, TextView directory,
                  int32_t record_number, Text& path, std::array<char, kTimeLength>& padded,
                  UploadEntry& entry) {
  // The file name, with the blanks around it, is the record's first name_end
  // bytes; the time's cut is a part of the record, or empty. One pass over the
  // words of the name finds both the bytes that may break the log and the
  // small letters, those of the last word (which may run past the name) for
  // the name's bytes alone.
  uint64_t may_break = 0;
  uint64_t small_letters = 0;
  size_t i = 0;
  for (; i + kWord <= name_end; i += kWord) {
    const uint64_t bytes = record_word(record_text, i);
    may_break |= mark_may_break(bytes);
    small_letters |= mark_small_letters(bytes);
  }
  if (i < name_end) {
    const uint64_t bytes = record_word(record_text, i);
    may_break |= mark_may_break(bytes);
    small_letters |= mark_small_letters(bytes) & ~uint64_t{0} >> 8 * (kWord - (name_end - i));
  }
  // The cut, at most 8 bytes, lies in the record's word that ends where it
  // ends (or in its first word).
  static_assert(kTimeLength == kWord && kCallersRecordLength >= kWord);
  const size_t cut_end =
      cut.empty() ? 0 : static_cast<size_t>(cut.data() - record_text.data()) + cut.size();
  may_break |= mark_may_break(record_word(record_text, std::max(cut_end, kWord) - kWord));
  if ((may_break & kHighBits) != 0) [[unlikely]] {
    mend_caller_text(path.data() + directory.size(), entry.path.size() - directory.size());
    if (entry.time.data() != padded.data()) {
      std::copy(entry.time.begin(), entry.time.end(), padded.begin());
      entry.time = TextView(padded.data(), entry.time.size());
    }
    mend_caller_text(padded.data(), entry.time.size());
  }
  warn_of_unreadable_line(entry, directory, (small_letters & kHighBits) != 0, record_number);
}

}  // namespace

int32_t scan_caller_log(TextView record_text, TextView directory, UploadConsumer consumer) {
  int32_t record_number = 1;
  int32_t upload_count = 0;
  // The uploader and the date are scan state: replaced at every caller record and
  // carried by every entry until the next one. The uploader's characters are
  // part of a record, so a record's room holds them.
  std::array<char, kCallersRecordLength> uploader_bytes;
  TextView uploader;
  TextView date;
  // The storage of the entry's texts that are not the record's own: the path,
  // and a time given its leading "0" or mended.
  Text path(directory);
  path.resize(directory.size() + kCallersRecordLength);
  std::array<char, kTimeLength> padded_time;
  // The last file length the system gave. Asking for it costs a system call, so
  // it is asked afresh only when the next record lies beyond it; the end is
  // decided on a fresh answer only, so a log that grows meanwhile is followed.
  int64_t known_length = -1;
  int32_t reread = 0;  // the record read once more after a short read
  // The texts looked for in every record, made ready once: the two markers are
  // looked for together, in one pass over the record.
  const rt::TextPatternPair markers(kCallerMarker, kUploadMarker);
  const rt::TextPattern time_end(kTimeEnd);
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
    rt::print_line(rt::screen_sink(), record_text);
    rt::statement();  // a caller record names the uploader
    const rt::TextFinds found = rt::text_find(record_text, markers);  // both markers at once
    int p = found.first;
    if (p > 0) {
      const TextView name = rt::text_trim_view(rt::text_left_view(record_text, p - 1));
      copy_record_part(uploader_bytes.data(), name);
      uploader = TextView(uploader_bytes.data(), name.size());
      if (may_break_the_log(record_text, 0, static_cast<size_t>(p - 1))) [[unlikely]]
        mend_caller_text(uploader_bytes.data(), uploader.size());
      date = kUnknownDate;
    }
    rt::statement();       // an upload record, tested after the caller test
    int q = found.second;  // the record is as it was for the caller test
    if (q > 0) {
      rt::statement();
      const TextView file_name = rt::text_trim_view(rt::text_left_view(record_text, q - 1));
      rt::statement();
      const TextView cut = time_cut(record_text, time_end);
      const TextView time = upload_time(cut, padded_time);
      rt::statement();  // hand the entry on before the next record is read
      UploadEntry entry{join_path(directory, file_name, path), uploader, date, time};
      check_upload(record_text, static_cast<size_t>(q - 1), cut, directory, record_number, path,
                   padded_time, entry);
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
