// File: fuzz_textfile.cpp
// file_read_item and file_at_end over arbitrary file bytes and record lengths.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_run.h"
#include "runtime/textfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  int record_length = ((data[0] << 8) | data[1]) % 1100;
  if (record_length == 0) record_length = -1;
  fuzzing::FuzzRun f;
  f.files.files["C:\\LOG.DEF"] = std::string(reinterpret_cast<const char*>(data + 2), size - 2);
  try {
    rt::file_open("LOG.DEF", 1, record_length, rt::OpenMode::Input);
    size_t consumed_items = 0;
    while (!rt::file_at_end(1)) {
      rt::Text item = rt::file_read_item(1);
      if (item.size() > static_cast<size_t>(rt::kMaxTextLength)) fuzzing::finding("item longer than a text");
      if (++consumed_items > size + 1) fuzzing::finding("more items than bytes");
    }
    rt::file_close({1});
  } catch (const rt::RunError& e) {
    if (e.code != rt::kInputPastEndOfFile) fuzzing::finding("unexpected error reading a file");
  }
  return 0;
}
