// File: file_errors.h
// The run-time error of a DOS file error: what each file service raises when
// the system refuses or fails a call. A hardware-level report (drive not
// ready, write-protected, unknown medium, out of paper ...) raises its own
// error whatever the call was.
#pragma once

#include <cstdint>

#include "platform/dos_files.h"
#include "runtime/textfile.h"

namespace rt {

// Whether the error is a refused access: permission, or another program
// holding the file.
bool is_refusal(platform::DosError e);

// The error of a read, write, seek, size or close that the system refused: a
// sharing or lock violation is "Permission denied"; on a character device any
// other failure is "Device I/O error"; on a disk a full medium is "Disk full"
// and any other failure "Path/File access error".
uint16_t io_error(platform::DosError e, bool char_device);

// The error of a disk file that cannot be opened in mode: a missing directory
// is "Path not found", a refusal "Permission denied" for a sharing or lock
// violation and "Path/File access error" else; any other failure (a missing
// file, no free handle) is "File not found" for Input, "Too many files" for
// Output and "Path/File access error" for Append and Random.
uint16_t open_error(platform::DosError e, OpenMode mode);

// The error of a missing file that cannot be created for mode: a missing
// directory is "Path not found", another writer holding the file (it was made
// meanwhile) "Permission denied", a full directory "Too many files", a refusal
// "Path/File access error", a file reported missing "File not found"; any
// other failure "Too many files" for Output, else "Path/File access error".
uint16_t creation_error(platform::DosError e, OpenMode mode);

// The error of a named device that cannot be opened: "Device unavailable"
// unless the device reports a hardware-level error.
uint16_t device_open_error(platform::DosError e);

}  // namespace rt
