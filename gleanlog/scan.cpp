// File: scan.cpp
// The caller log scan: shows every record of CALLERS, remembers the latest
// caller, and hands on one UploadEntry for every upload record.
#include "gleanlog/scan.h"

#include "gleanlog/gleanlog.h"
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
// again: the cuts are views.
void upload_time(TextView record, Text& time) {
  const TextView t = rt::text_trim_view(record);
  const int k = rt::text_find(t, kTimeEnd);
  const TextView cut =
      rt::text_trim_view(rt::text_right_view(rt::text_left_view(t, k), kTimeLength));
  time.clear();
  if (rt::text_length(cut) == kTimeLength - 1) time += '0';
  time += cut;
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
      entry.date.assign(kUnknownDate);
    }
    rt::statement();  // an upload record, tested after the caller test
    int q = rt::text_find(record_text, kUploadMarker);
    if (q > 0) {
      rt::statement();
      const TextView file_name = rt::text_trim_view(rt::text_left_view(record_text, q - 1));
      rt::statement();
      upload_time(record_text, entry.time);
      rt::statement();  // hand the entry on before the next record is read
      join_path(directory, file_name, entry.path);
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
