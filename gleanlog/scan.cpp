// File: scan.cpp
// The caller log scan: shows every record of CALLERS, remembers the latest
// caller, and hands on one UploadEntry for every upload record.
#include "gleanlog/scan.h"

#include "runtime/errors.h"
#include "runtime/frame.h"
#include "runtime/print.h"
#include "runtime/textfile.h"

namespace gleanlog {

namespace {

using rt::Text;
using rt::TextView;

constexpr int kCallersChannel = 1;
constexpr int64_t kRecordLength = 64;
constexpr TextView kCallerMarker = "from";
constexpr TextView kUploadMarker = ">> uploaded <<";
constexpr TextView kTimeEnd = "M ";
constexpr TextView kUnknownDate = "?\?-?\?-?\?\?\?";  // escaped: no trigraphs
constexpr int kTimeLength = 8;

// The record text: a view of channel 1's record buffer, so it reads each record
// as record_get brings it in, without a copy.
TextView g_record_text;

// The first n characters, as text_left gives them, without the copy.
TextView left_of(TextView text, int n) {
  return text.substr(0, static_cast<size_t>(n));
}

// Trimmed at the right, then at the left.
Text trimmed(TextView text) {
  return rt::text_trim_left(rt::text_trim_right(text));
}

// The time of an upload record: the text up to the "M" of its first "M " (once
// the record's own blanks are trimmed away), its last 8 characters, trimmed; a
// one-digit hour gets its leading "0".
Text upload_time(TextView record) {
  Text t = trimmed(record);
  int k = rt::text_find(t, kTimeEnd);
  Text time = trimmed(rt::text_right(left_of(t, k), kTimeLength));
  if (rt::text_length(time) == kTimeLength - 1) time = rt::text_concat("0", time);
  return time;
}

}  // namespace

void bind_record_text() {
  g_record_text = rt::record_text(kCallersChannel);
}

int32_t scan_caller_log(TextView directory, UploadConsumer consumer) {
  const TextView record = g_record_text;
  int32_t record_number = 1;
  int32_t upload_count = 0;
  // The uploader and the date are scan state: replaced at every caller record and
  // carried by every entry until the next one.
  UploadEntry entry;
  // The last file length the system gave. Asking for it costs a system call, so
  // it is asked afresh only when the next record lies beyond it; the end is
  // decided on a fresh answer only, so a log that grows meanwhile is followed.
  int64_t known_length = -1;
  for (;;) {
    rt::statement();  // the end: the next record is not whole
    if (record_number * kRecordLength > known_length) {
      known_length = rt::file_length(kCallersChannel);
      if (record_number * kRecordLength > known_length) break;
    }
    rt::statement();  // read it into the record buffer
    rt::record_get(kCallersChannel, record_number);
    rt::statement();  // show all 64 characters on a line of their own
    rt::print_text(rt::screen_sink(), record);
    rt::print_end_line(rt::screen_sink());
    rt::statement();  // a caller record names the uploader
    int p = rt::text_find(record, kCallerMarker);
    if (p > 0) {
      entry.uploader = trimmed(left_of(record, p - 1));
      entry.date = kUnknownDate;
    }
    rt::statement();  // an upload record, tested after the caller test
    int q = rt::text_find(record, kUploadMarker);
    if (q > 0) {
      rt::statement();
      Text file_name = trimmed(left_of(record, q - 1));
      rt::statement();
      entry.time = upload_time(record);
      rt::statement();  // hand the entry on before the next record is read
      entry.path = rt::text_concat(directory, file_name);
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
