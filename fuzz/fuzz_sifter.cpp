// File: fuzz_sifter.cpp
// SIFTER's whole run over arbitrary typed answers and an arbitrary upload log:
// listings, searches for any name, the farewell. It ends by the farewell, by the
// end of the keys (a break) or with "Input past end of file" for a log that ends
// in blanks; it never changes the log, creates no file, closes every handle, and
// the screen stays sane.
//
// Input: the keys (each byte one key, CR or LF is Enter), a NUL, the upload log.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_run.h"
#include "sifter/sifter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find('\0');
  if (split == std::string::npos) split = input.size();
  const std::string keys = input.substr(0, split);
  const std::string log = split < input.size() ? input.substr(split + 1) : std::string();
  fuzzing::FuzzRun f;
  f.files.files["C:\\UPLOADLG.DEF"] = log;
  for (char c : keys) {
    uint8_t ch = static_cast<uint8_t>(c == '\n' ? '\r' : c);
    f.keyboard.push(platform::KeyEvent{ch, ch == '\r' ? uint8_t{0x1C} : uint8_t{0}});
  }
  int status = rt::run_program(f.run, sifter::kSifterModule, sifter::finder_menu);
  if (status != 0 && status != 130 && status != rt::kInputPastEndOfFile) {
    fuzzing::finding("SIFTER ended with an unexpected status");
  }
  fuzzing::check_screen(f);
  fuzzing::check_closed(f);
  if (f.files.files.size() != 1 || f.files.files["C:\\UPLOADLG.DEF"] != log) {
    fuzzing::finding("SIFTER changed the files");
  }
  return 0;
}
