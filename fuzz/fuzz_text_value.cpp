// File: fuzz_text_value.cpp
// text_value over arbitrary texts: a number or "Overflow" / "Type mismatch", nothing else.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_run.h"
#include "runtime/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    double value = rt::text_value(text);
    if (!std::isfinite(value)) fuzzing::finding("text_value gave a value beyond the range");
  } catch (const rt::RunError& e) {
    if (e.code != rt::kOverflow && e.code != rt::kTypeMismatch)
      fuzzing::finding("unexpected error from text_value");
  }
  return 0;
}
