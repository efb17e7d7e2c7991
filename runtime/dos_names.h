// File: dos_names.h
// DOS names as channels are opened on them: the named devices ("KYBD:" ...
// "PIPE:") and their options, and the 8.3 rules that make a disk name a full
// path. (How a full name maps onto the host tree is platform/host_paths.cpp.)
#pragma once

#include <cstdint>

#include "runtime/channel.h"
#include "runtime/text.h"
#include "runtime/textfile.h"

namespace rt {

// A named device: a name of at least five characters whose first four name it
// (in any letter case) and whose fifth is ":"; the rest are its options.
struct NamedDevice {
  const char* name;                      // the four letters: "KYBD"; open_device knows it so too
  uint8_t modes = 0;                     // the OpenModes it may be opened in (bits of mode_bit)
  bool available = true;                 // false: every use is "Device unavailable"
  Endpoint endpoint = Endpoint::device;  // where its bytes go or come from
  bool readable = false;                 // it gives input; else Random acts as Output
  bool cr_alone = false;                 // a line ends with CR alone, and so does a read item
  bool printer = false;                  // its options must be empty or the word BIN
  int width = 255;                       // the sink's width
};

// The bit of mode in NamedDevice::modes.
constexpr uint8_t mode_bit(OpenMode mode) {
  return uint8_t(1u << static_cast<unsigned>(mode));
}

// The device that name names, or null for a disk name.
// Example: named_device("lpt1:bin") is LPT1; named_device("LPT1") is null.
const NamedDevice* named_device(TextView name);

// Printer options: nothing, or the word BIN in any case with blanks around it.
bool printer_options_ok(TextView options);

}  // namespace rt
