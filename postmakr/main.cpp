// File: main.cpp
// POSTMAKR: writes the "Who uploaded what" bulletin from the upload log.
#include "runtime/frame.h"

namespace {
const rt::ModuleRecord kModule{"POSTMAKR", false, false};
void postmakr_main() { rt::program_end(); }
}  // namespace

int main() { return rt::program_start(kModule, postmakr_main); }
