// File: finder.cpp (placeholder)
#include "sifter/finder.h"

namespace sifter {
const rt::ModuleRecord kSifterModule{"SIFTER  ", true, true};
void finder_menu() { rt::program_end(); }
void list_upload_log() {}
void finder_goodbye() { rt::program_end(); }
}  // namespace sifter
