// File: file_errors.cpp
// DOS file errors as run-time errors.
#include "runtime/file_errors.h"

#include <optional>

#include "runtime/errors.h"

namespace rt {

using platform::DosError;

namespace {

// The error of a hardware-level report, whatever the operation was; none for
// any other error.
std::optional<uint16_t> hardware_error(DosError e) {
  switch (e) {
    case DosError::drive_not_ready:
      return kDiskNotReady;
    // Callers ask here before their own refusal tests, so opening on a write-protected disk gives
    // 70, while access_denied gives 75.
    case DosError::write_protected:
      return kPermissionDenied;
    case DosError::unknown_media:
      return kDiskMediaError;
    case DosError::device_error:
      return kDeviceIOError;
    case DosError::out_of_paper:
      return kOutOfPaper;
    case DosError::device_fault:
      return kDeviceFault;
    case DosError::device_timeout:
      return kDeviceTimeout;
    case DosError::unknown_unit:
    case DosError::invalid_drive:
      return kDeviceUnavailable;
    default:
      // No value tells the caller to go on with the rules of its own operation.
      return std::nullopt;
  }
}

// Another program holds the file.
bool is_sharing(DosError e) {
  return e == DosError::sharing_violation || e == DosError::lock_violation;
}

}  // namespace

bool is_refusal(DosError e) {
  return e == DosError::access_denied || is_sharing(e);
}

uint16_t io_error(DosError e, bool char_device) {
  // Comes before the char_device choice: out_of_paper on a printer stays kOutOfPaper instead of
  // becoming kDeviceIOError.
  if (auto hw = hardware_error(e)) return *hw;
  if (is_sharing(e)) return kPermissionDenied;
  if (e == DosError::disk_full) return char_device ? kDeviceIOError : kDiskFull;
  return char_device ? kDeviceIOError : kPathFileAccessError;
}

uint16_t open_error(DosError e, OpenMode mode) {
  // Without this test a missing directory would fall through to the mode's default, which for
  // Input is kFileNotFound.
  if (e == DosError::path_not_found) return kPathNotFound;
  if (auto hw = hardware_error(e)) return *hw;
  if (is_sharing(e)) return kPermissionDenied;
  // Sharing and lock violations have returned above, so only access_denied is left to match here.
  if (is_refusal(e)) return kPathFileAccessError;
  if (mode == OpenMode::Input) return kFileNotFound;
  return mode == OpenMode::Output ? kTooManyFiles : kPathFileAccessError;
}

uint16_t creation_error(DosError e, OpenMode mode) {
  if (e == DosError::path_not_found) return kPathNotFound;
  if (auto hw = hardware_error(e)) return *hw;
  if (is_sharing(e)) return kPermissionDenied;
  // Needs its own test because the last line gives kTooManyFiles to Output alone; Append and
  // Random get it from here.
  if (e == DosError::directory_full) return kTooManyFiles;
  if (is_refusal(e)) return kPathFileAccessError;
  // Differs from open_error, where not_found depends on the mode: for Append it gives 75 there and
  // 53 here.
  if (e == DosError::not_found) return kFileNotFound;
  return mode == OpenMode::Output ? kTooManyFiles : kPathFileAccessError;
}

uint16_t device_open_error(DosError e) {
  // Takes no mode, and sharing or access errors are not told apart: both become
  // kDeviceUnavailable.
  return hardware_error(e).value_or(kDeviceUnavailable);
}

}  // namespace rt
