// File: finder.h
// SIFTER: the menu, the listing, the search and the farewell.
#pragma once

#include "runtime/frame.h"
#include "runtime/text.h"

namespace sifter {

extern const rt::ModuleRecord kSifterModule;

// The main procedure: the menu, until the farewell ends the program.
void finder_menu();
// Lists the upload log 23 lines a page.
void list_upload_log();
// Searches the log for a file name, until the user declines another search.
void search_upload_log();
// "Goodbye!", a short pause, the end.
[[noreturn]] void finder_goodbye();
// The file name of a log line: after the last backslash in the last 12 characters
// of the path (the text before the first double blank).
rt::Text upload_line_name(rt::TextView line);

}  // namespace sifter
