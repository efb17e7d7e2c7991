// File: postmakr.h
// POSTMAKR's main procedure, its description for the frame, and the files and
// channels its steps share.
#pragma once

#include "runtime/frame.h"
#include "runtime/text.h"

namespace postmakr {

// The upload log, read on channel 1 from the first row to the last.
inline constexpr rt::TextView kUploadLogName = "UPLOADLG.DEF";
inline constexpr int kUploadLogChannel = 1;
// The configuration, read on channel 2 and closed before the bulletin is opened.
inline constexpr rt::TextView kConfigName = "POSTMAKR.CFG";
inline constexpr int kConfigChannel = 2;
// The bulletin, under the name the configuration gives, written on channel 3.
inline constexpr int kBulletinChannel = 3;

extern const rt::ModuleRecord kPostmakrModule;

// Opening, configuration, heading, one row per upload-log item, closing.
void postmakr_main();
// The check for scripts (--check): reads the configuration and the log as a run
// does, writes nothing, and lists on standard output every log line that a run
// cannot cut, with why and the fix; kCheckClean when there is none.
inline constexpr int kCheckClean = 0;
inline constexpr int kCheckFaults = 1;
int check_upload_log(rt::TextView);

}  // namespace postmakr
