// File: search.h
// SIFTER's search of the upload log for a file name, and the name rule of a log line.
#pragma once

#include "runtime/text.h"

namespace sifter {

// Searches the log for a file name, until the user declines another search.
void search_upload_log();
// The search without the menu, for scripts (--find NAME): every line whose
// name is NAME in capitals, as the search finds it, on standard output as
// "number:line" (12:C:\UP\CHESS.ZIP  ...); kFindFound when there was one.
inline constexpr int kFindFound = 0;
inline constexpr int kFindNotFound = 1;
int find_upload(rt::TextView name);
// The file name of a log line: after the last backslash in the last 12 characters
// of the path (the text before the first double blank).
rt::Text upload_line_name(rt::TextView line);

}  // namespace sifter
