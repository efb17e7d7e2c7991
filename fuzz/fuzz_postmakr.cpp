// File: fuzz_postmakr.cpp
// POSTMAKR's whole run over an arbitrary configuration and upload log: it ends
// normally or with one of the errors bad files can give, never touches its two
// input files, closes every handle, and a bulletin written to the end closes
// with its last line.
//
// On any item, the diagnostic's judgement and the cut agree: the item is
// refused exactly when the diagnostic finds a fault in it; and an item that is
// cut gives the texts that the cut's steps give, each made afresh.
//
// Input: the configuration, a NUL, the upload log (without a NUL, split in half).
#include <cstdint>
#include <string>

#include "fuzz/fuzz_run.h"
#include "postmakr/bulletin.h"
#include "postmakr/postmakr.h"
#include "runtime/text.h"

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

// The four texts of the cut, each step made with the copying forms; false
// where a count would be -1.
bool cut_by_steps(const std::string& line, std::string (&texts)[4]) {
  const int p = rt::text_find(line, " ");
  if (p == 0) return false;
  texts[0] = rt::text_trim_left(rt::text_trim_right(rt::text_left(line, p - 1)));
  const std::string window = rt::text_trim_left(rt::text_mid(line, p + 1, 31));
  const int q = rt::text_find(window, "  ");
  if (q == 0) return false;
  texts[1] = rt::text_trim_left(rt::text_trim_right(rt::text_left(window, q - 1)));
  texts[2] = rt::text_left(rt::text_trim_left(rt::text_right(line, 21)), 10);
  texts[3] = rt::text_right(line, 8);
  return true;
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
  std::string model[4];
  const bool cut = cut_by_steps(log, model);
  try {
    const postmakr::UploadColumns columns = postmakr::parse_upload_line(log);
    if (!cut || columns.file != model[0] || columns.uploader != model[1] ||
        columns.date != model[2] || columns.time != model[3]) {
      fuzzing::finding("the cut differs from its steps");
    }
  } catch (const rt::RunError&) {
    refused = true;
    if (cut) fuzzing::finding("an item the steps cut was refused");
  }
  if (refused == postmakr::uncut_line_text(log, 0).empty()) {
    fuzzing::finding("the diagnostic and the cut disagree on an item");
  }
  return 0;
}
