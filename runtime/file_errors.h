// File: file_errors.h
// The run-time error of a DOS file error: what each file service raises when
// the system refuses or fails a call.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/dos_files.h"
#include "runtime/textfile.h"

namespace rt {

// The error of a hardware-level report, whatever the operation was; none for
// any other error.
std::optional<uint16_t> hardware_error(platform::DosError e);

// Whether the error is another program holding the file.
bool is_sharing(platform::DosError e);
// Whether the error is a refused access, a sharing violation included.
bool is_refusal(platform::DosError e);

// The error of a read, write, seek or close that the system refused; on a
// character device every failure of the medium is "Device I/O error".
uint16_t io_error(platform::DosError e, bool char_device);

// The error of a refused access when opening: a sharing or lock violation is
// another program holding the file.
uint16_t refusal_error(platform::DosError e);

// The error of a disk file that cannot be opened in mode.
uint16_t open_error(platform::DosError e, OpenMode mode);
// The error of a missing file that cannot be created for mode.
uint16_t creation_error(platform::DosError e, OpenMode mode);
// The error of a named device that cannot be opened.
uint16_t device_open_error(platform::DosError e);

}  // namespace rt
