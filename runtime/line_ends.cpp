// File: line_ends.cpp
// A look at the first block of a text file for its line ends.
#include "runtime/line_ends.h"

#include <string>

#include "runtime/notes.h"
#include "runtime/run.h"

namespace rt {

namespace {
constexpr size_t kFirstBlock = 512;  // the default record length of a text channel
}  // namespace

void warn_of_lf_line_ends(TextView name) {
  const std::string kind = "lf line ends " + std::string(name);
  if (!warning_due(kind) || (name.size() >= 5 && name[4] == ':')) return;
  platform::DosFiles& files = current_run().files;
  platform::Handle handle;
  if (files.open(normalise_dos_name(name), platform::Access::read, handle) !=
      platform::DosError::none) {
    return;
  }
  char block[kFirstBlock];
  size_t got = 0;
  if (files.is_char_device(handle) ||
      files.read(handle, block, sizeof block, got) != platform::DosError::none) {
    got = 0;
  }
  files.close(handle);
  TextView bytes(block, got);
  bytes = bytes.substr(0, bytes.find('\x1a'));
  const size_t lf = bytes.find('\n');
  if (lf == TextView::npos || (lf > 0 && bytes[lf - 1] == '\r')) return;
  warn_once(kind, std::string(name) + ":1: the line ends with LF alone, not CR LF, so the file " +
                      "reads as one long line; fix: convert it to CR LF (sed -i 's/$/\\r/' " +
                      std::string(name) + ") or save it so from your editor");
}

}  // namespace rt
