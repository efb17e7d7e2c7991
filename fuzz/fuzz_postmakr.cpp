// File: fuzz_postmakr.cpp
// POSTMAKR's whole run over an arbitrary configuration and upload log: it ends
// normally or with one of the errors bad files can give, never touches its two
// input files, closes every handle, and a bulletin written to the end closes
// with its last line.
//
// On any item, the diagnostic's judgement and the cut agree: the item is
// refused exactly when the diagnostic finds a fault in it.
//
// Input: the configuration, a NUL, the upload log (without a NUL, split in half).
#include <cstdint>
#include <string>

#include "fuzz/fuzz_run.h"
#include "postmakr/bulletin.h"
#include "postmakr/postmakr.h"

namespace {

bool expected_status(int status) {
  switch (status) {
    case 0:
    case rt::kIllegalFunctionCall:  // a count above 10
    case rt::kInputPastEndOfFile:   // a configuration too short, a log ending in blanks
    case rt::kOverflow:             // a count beyond the number range
    case rt::kTypeMismatch:
    case rt::kBadFileName:  // the bulletin's name
    case rt::kBadFileNameOrNumber:
    case rt::kBadFileMode:
    case rt::kFileAlreadyOpen:  // the bulletin named as the log or the configuration
    case rt::kPathNotFound:
    case rt::kFileNotFound:
    case rt::kDeviceUnavailable:
    case rt::kPathFileAccessError:  // the bulletin named as a directory
      return true;
    default:
      return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find('\0');
  if (split == std::string::npos) split = input.size() / 2;
  const std::string config = input.substr(0, split);
  const std::string log = split < input.size() ? input.substr(split + 1) : std::string();
  fuzzing::FuzzRun f;
  f.files.files["C:\\POSTMAKR.CFG"] = config;
  f.files.files["C:\\UPLOADLG.DEF"] = log;
  f.files.directories.insert("C:\\BULLETIN");
  int status = rt::run_program(f.run, postmakr::kPostmakrModule, postmakr::postmakr_main);
  if (!expected_status(status)) fuzzing::finding("POSTMAKR ended with an unexpected status");
  fuzzing::check_screen(f);
  fuzzing::check_closed(f);
  if (f.files.files["C:\\POSTMAKR.CFG"] != config)
    fuzzing::finding("POSTMAKR changed its configuration");
  if (f.files.files["C:\\UPLOADLG.DEF"] != log) fuzzing::finding("POSTMAKR changed the upload log");
  if (status == 0) {
    for (const auto& [name, bytes] : f.files.files) {
      if (name == "C:\\POSTMAKR.CFG" || name == "C:\\UPLOADLG.DEF") continue;
      if (bytes.size() < 5 || bytes.compare(bytes.size() - 5, 5, "{C0\r\n") != 0) {
        fuzzing::finding("a bulletin written to the end lacks its last line");
      }
    }
  }
  bool refused = false;
  try {
    postmakr::parse_upload_line(log);
  } catch (const rt::RunError&) {
    refused = true;
  }
  if (refused == postmakr::uncut_line_text(log, 0).empty()) {
    fuzzing::finding("the diagnostic and the cut disagree on an item");
  }
  return 0;
}
