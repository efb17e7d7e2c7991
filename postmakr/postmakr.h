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

}  // namespace postmakr
