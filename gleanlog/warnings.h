// File: warnings.h
// GLEANLOG's warnings for the lines it appends that POSTMAKR or SIFTER will not
// handle, once per kind, on standard error at the end of the run.
#pragma once

#include <cstdint>

#include "gleanlog/scan.h"
#include "runtime/text.h"

namespace gleanlog {

// Warns of what in the entry's line POSTMAKR cannot cut or SIFTER cannot find:
// an upload before any caller, an uploader of more than 28 characters, a file
// name of more than 12 characters or in small letters, an upload directory
// without its closing backslash. small_letters: whether the file name holds
// any; record_number: the entry's record of CALLERS.
void warn_of_unreadable_line(const UploadEntry& entry, rt::TextView directory, bool small_letters,
                             int32_t record_number);

}  // namespace gleanlog
