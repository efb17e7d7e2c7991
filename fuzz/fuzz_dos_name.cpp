// File: fuzz_dos_name.cpp
// DOS name normalisation over arbitrary names: a full upper-case name of at most
// 129 characters that no ".." can lead out of its drive's root, or "Bad file name"
// / "Device unavailable".
#include <cstdint>
#include <string>

#include "fuzz/fuzz_run.h"
#include "runtime/textfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::FuzzRun f;
  std::string name(reinterpret_cast<const char*>(data), size);
  try {
    rt::Text full = rt::normalise_dos_name(name);
    if (full.size() > 129) fuzzing::finding("normalised name longer than 129");
    if (full.size() < 3 || full[1] != ':' || (full[2] != '\\' && full[2] != '/'))
      fuzzing::finding("not a full name");
    size_t start = 3;
    while (start <= full.size()) {
      size_t end = full.find_first_of("\\/", start);
      if (end == std::string::npos) end = full.size();
      std::string component = full.substr(start, end - start);
      if (component == "." || component == "..")
        fuzzing::finding("dot component left in a full name");
      for (char c : component) {
        if (c >= 'a' && c <= 'z') fuzzing::finding("small letter in a full name");
      }
      start = end + 1;
    }
  } catch (const rt::RunError& e) {
    if (e.code != rt::kBadFileName && e.code != rt::kDeviceUnavailable)
      fuzzing::finding("unexpected error from a name");
  }
  return 0;
}
