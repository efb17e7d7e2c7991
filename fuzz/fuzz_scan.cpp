// File: fuzz_scan.cpp
// The caller log scan over arbitrary CALLERS bytes, every control byte's screen
// effect included: the run ends normally and writes one line per upload.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_run.h"
#include "gleanlog/scan.h"
#include "gleanlog/upload_log.h"
#include "runtime/frame.h"
#include "runtime/textfile.h"

namespace {

const rt::ModuleRecord kModule{"GLEANLOG", true, true};
int32_t g_count = 0;

void write_line(const gleanlog::UploadEntry& entry) { gleanlog::write_upload_line(2, entry); }

void scan_main() {
  rt::file_open("CALLERS", 1, 64, rt::OpenMode::Random);
  rt::file_open("UPLOADLG.DEF", 2, -1, rt::OpenMode::Append);
  g_count = gleanlog::scan_caller_log("C:\\UP\\", write_line);
  rt::file_close({1});
  rt::file_close({2});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::FuzzRun f;
  f.files.files["C:\\CALLERS"] = std::string(reinterpret_cast<const char*>(data), size);
  g_count = -1;
  int status = rt::run_program(f.run, kModule, scan_main);
  if (status != 0) fuzzing::finding("the scan did not end normally");
  fuzzing::check_screen(f);
  const std::string& log = f.files.files["C:\\UPLOADLG.DEF"];
  size_t lines = 0;
  for (size_t at = log.find("\r\n"); at != std::string::npos; at = log.find("\r\n", at + 2)) ++lines;
  if (g_count < 0 || lines < static_cast<size_t>(g_count)) fuzzing::finding("fewer log lines than uploads");
  if (static_cast<size_t>(g_count) > size / 64) fuzzing::finding("more uploads than records");
  return 0;
}
