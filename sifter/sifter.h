// File: sifter.h
// SIFTER's main procedure and farewell, its description for the frame, and the
// upload log's file and channel that the listing and the search share.
#pragma once

#include "runtime/frame.h"
#include "runtime/text.h"

namespace sifter {

// The upload log: always this name, read on channel 1.
inline constexpr rt::TextView kUploadLogName = "UPLOADLG.DEF";
inline constexpr int kUploadLogChannel = 1;
// The record length that gives a channel its default buffer.
inline constexpr int kDefaultRecordLength = -1;

extern const rt::ModuleRecord kSifterModule;

// The main procedure: the menu, until the farewell ends the program.
void finder_menu();
// "Goodbye!", a short pause, the end.
[[noreturn]] void finder_goodbye();

}  // namespace sifter
