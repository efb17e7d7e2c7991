// File: gleanlog.h
// GLEANLOG's main procedure, its description for the frame, and the caller
// log's file and channels that its steps share.
#pragma once

#include "runtime/frame.h"
#include "runtime/text.h"

namespace gleanlog {

// The caller log: always this name, on channel 1, in 64-byte records.
inline constexpr rt::TextView kCallersName = "CALLERS";
inline constexpr int kCallersChannel = 1;
inline constexpr int kCallersRecordLength = 64;
// The upload log, under the name typed at the first question.
inline constexpr int kUploadLogChannel = 2;

extern const rt::ModuleRecord kGleanlogModule;

// The dialog, the scan and the summary, from the cleared screen to program_end.
void gleanlog_main();

}  // namespace gleanlog
