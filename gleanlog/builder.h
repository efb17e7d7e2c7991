// File: builder.h
// GLEANLOG's main procedure and its description for the frame.
#pragma once

#include "runtime/frame.h"

namespace gleanlog {

extern const rt::ModuleRecord kGleanlogModule;

// The dialog, the scan and the summary, from the cleared screen to program_end.
void gleanlog_main();

}  // namespace gleanlog
