// File: fuzz_scan.cpp
// GLEANLOG's whole run over arbitrary CALLERS bytes, every control byte's screen
// effect included, against a model of the scan written from the record rules:
// the run ends normally, the upload log holds its old text and then exactly the
// model's lines, one whole line per upload whatever the records hold, CALLERS is left as it was,
// every handle is closed, and the summary shows the model's count.
//
// Input: one byte of options (bit 0: the log exists already, bit 1: it ends in
// a Ctrl-Z, bits 2 to 7: the most bytes one read gives, 0 for no limit); then
// the bytes of CALLERS.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_run.h"
#include "gleanlog/gleanlog.h"
#include "runtime/print.h"
#include "runtime/text.h"

namespace {

constexpr size_t kRecord = 64;
const std::string kDirectory = "C:\\UP\\";           // typed as c:\up\ below
const std::string kUnknownDate = "?\?-?\?-?\?\?\?";  // escaped: no trigraphs
const std::string kOldLines = "C:\\OLD\\A.ZIP  SOMEONE  " + kUnknownDate + "  01:00 PM\r\n";

// Caller text as the log gets it: the bytes that would end or split an item or
// a line (CR, LF, Ctrl-Z, the comma) and ESC become "?".
std::string mended(std::string text) {
  for (char& c : text) {
    if (c == '\r' || c == '\n' || c == '\x1a' || c == ',' || c == '\x1b') c = '?';
  }
  return text;
}

// The lines the scan makes of a caller log, and their count.
std::string model_lines(const std::string& callers, int32_t& count) {
  std::string lines;
  std::string uploader;
  std::string date;
  count = 0;
  for (size_t n = 1; n * kRecord <= callers.size(); ++n) {
    std::string record = callers.substr((n - 1) * kRecord, kRecord);
    size_t p = record.find("from");
    if (p != std::string::npos) {
      uploader = mended(std::string(rt::text_trim_view(record.substr(0, p))));
      date = kUnknownDate;
    }
    size_t q = record.find(">> uploaded <<");
    if (q == std::string::npos) continue;
    std::string t(rt::text_trim_view(record));
    size_t k = t.find("M ");
    std::string time = k == std::string::npos ? std::string() : t.substr(0, k + 1);
    if (time.size() > 8) time = time.substr(time.size() - 8);
    time = std::string(rt::text_trim_view(time));
    if (time.size() == 7) time = "0" + time;
    lines += kDirectory + mended(std::string(rt::text_trim_view(record.substr(0, q)))) + "  " +
             uploader + "  " + date + "  " + mended(time) + "\r\n";
    ++count;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t options = data[0];
  std::string callers(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string old_log;
  if (options & 1) old_log = kOldLines + ((options & 2) ? "\x1a" : "");

  fuzzing::FuzzRun f;
  if (options >> 2) f.files.chunk = options >> 2;
  f.files.files["C:\\CALLERS"] = callers;
  if (options & 1) f.files.files["C:\\UPLOADLG.DEF"] = old_log;
  f.keyboard.type("uploadlg.def\r");
  f.keyboard.type("c:\\up\\\r");
  int status = rt::run_program(f.run, gleanlog::kGleanlogModule, gleanlog::gleanlog_main);
  if (status != 0) fuzzing::finding("GLEANLOG did not end normally");
  fuzzing::check_screen(f);
  fuzzing::check_closed(f);

  int32_t count = 0;
  std::string expected = model_lines(callers, count);
  if ((options & 3) == 3 && !expected.empty())
    old_log.pop_back();  // the first line covers the Ctrl-Z
  if (f.files.files["C:\\UPLOADLG.DEF"] != old_log + expected) {
    fuzzing::finding("the upload log is not its old lines and the scan's lines");
  }
  // Whatever the records hold, each upload is one whole line: the new text has
  // a CR LF per upload and no other byte that ends or splits an item or a line.
  const std::string added = f.files.files["C:\\UPLOADLG.DEF"].substr(old_log.size());
  int32_t line_ends = 0;
  for (size_t i = 0; i < added.size(); ++i) {
    const char c = added[i];
    if (c == '\r' && i + 1 < added.size() && added[i + 1] == '\n') {
      ++line_ends;
      ++i;
    } else if (c == '\r' || c == '\n' || c == '\x1a' || c == ',' || c == '\x1b') {
      fuzzing::finding("caller text breaks a line of the upload log");
    }
  }
  if (line_ends != count) fuzzing::finding("not one whole line per upload");
  if (f.files.files["C:\\CALLERS"] != callers) fuzzing::finding("the scan changed CALLERS");
  std::string summary = "Number of files added to uploadlg.def is " + rt::format_number(count);
  while (!summary.empty() && summary.back() == ' ') summary.pop_back();
  std::string row = f.display.row_bytes(1);
  while (!row.empty() && row.back() == ' ') row.pop_back();
  if (row != summary) fuzzing::finding("the summary does not show the count of uploads");
  return 0;
}
