// File: main.cpp
// GLEANLOG: turns the board's caller log into lines of the upload log.
#include "runtime/frame.h"

namespace {
const rt::ModuleRecord kModule{"GLEANLOG", true, true};
void gleanlog_main() { rt::program_end(); }
}  // namespace

int main() { return rt::program_start(kModule, gleanlog_main); }
