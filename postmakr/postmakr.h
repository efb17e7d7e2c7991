// File: postmakr.h
// POSTMAKR's main procedure and its description for the frame.
#pragma once

#include "runtime/frame.h"

namespace postmakr {

extern const rt::ModuleRecord kPostmakrModule;

// Opening, configuration, heading, one row per upload-log item, closing.
void postmakr_main();

}  // namespace postmakr
