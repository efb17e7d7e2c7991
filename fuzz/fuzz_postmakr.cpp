// File: fuzz_postmakr.cpp
// POSTMAKR's configuration reader and its row writer over arbitrary files: the
// input is split at the first NUL into the configuration and the upload log.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_run.h"
#include "postmakr/bulletin.h"
#include "postmakr/config.h"
#include "runtime/frame.h"
#include "runtime/textfile.h"

namespace {

const rt::ModuleRecord kModule{"POSTMAKR", false, false};

void bulletin_main() {
  rt::file_open("UPLOADLG.DEF", 1, -1, rt::OpenMode::Input);
  rt::file_open("POSTMAKR.CFG", 2, -1, rt::OpenMode::Input);
  postmakr::BulletinConfig config = postmakr::read_bulletin_config(2);
  rt::file_close({2});
  rt::file_open("BULLETIN.TXT", 3, -1, rt::OpenMode::Output);
  postmakr::write_bulletin_heading(3, config);
  float counter = 1;
  while (!rt::file_at_end(1)) {
    rt::Text line = rt::file_read_item(1);
    postmakr::write_bulletin_row(3, config, postmakr::parse_upload_line(line));
    counter = counter + 1;
  }
  rt::file_close({1});
  rt::file_close({3});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find('\0');
  if (split == std::string::npos) split = input.size() / 2;
  fuzzing::FuzzRun f;
  f.files.files["C:\\POSTMAKR.CFG"] = input.substr(0, split);
  f.files.files["C:\\UPLOADLG.DEF"] = split < input.size() ? input.substr(split + 1) : std::string();
  int status = rt::run_program(f.run, kModule, bulletin_main);
  if (status != 0 && status != rt::kIllegalFunctionCall && status != rt::kInputPastEndOfFile &&
      status != rt::kOverflow && status != rt::kTypeMismatch && status != rt::kBadFileName &&
      status != rt::kBadFileNameOrNumber && status != rt::kFileAlreadyOpen && status != rt::kPathNotFound &&
      status != rt::kBadFileMode && status != rt::kDeviceUnavailable && status != rt::kFileNotFound) {
    fuzzing::finding("POSTMAKR ended with an unexpected status");
  }
  return 0;
}
