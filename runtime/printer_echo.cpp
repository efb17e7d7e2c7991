// File: printer_echo.cpp
// The printer echo: bytes sent to the first printer, outside any channel.
#include "platform/dos_files.h"
#include "runtime/channel.h"
#include "runtime/errors.h"
#include "runtime/file_errors.h"

namespace rt {

// The first printer's host meaning is the device LPT1 of the files (a spool
// file on the host); it is opened at its first use and stays open for the run.
void printer_write(const char* bytes, size_t n) {
  ChannelTable& t = channel_table();
  platform::DosFiles& files = current_run().files;
  if (t.printer >= 0 && t.printer_files != &files) t.printer = -1;
  if (t.printer < 0) {
    platform::Handle h = -1;
    platform::DosError err = files.open_device("LPT1", platform::Access::write, h);
    if (err != platform::DosError::none) run_error(device_open_error(err));
    t.printer = h;
    t.printer_files = &files;
  }
  size_t written = 0;
  platform::DosError err = files.write(t.printer, bytes, n, written);
  if (err != platform::DosError::none || written < n) {
    files.close(t.printer);
    t.printer = -1;
    run_error(err != platform::DosError::none ? io_error(err, true) : uint16_t{kDeviceIOError});
  }
}

}  // namespace rt
