// File: terminal_display.h
// The display of a real terminal: our own writer of ECMA-48 / xterm sequences over
// termios. The grid is the truth; the terminal is a view of it, brought up to date
// (only cells that changed) at key waits, at the end, and otherwise at most a few
// dozen times a second. Bytes show as code-page glyphs in UTF-8, never raw. A
// terminal of 24 rows shows 24 of the screen's 25 (terminal_view_top).
#pragma once

#include <memory>
#include <string>

#include "platform/display.h"

namespace platform {

// A display on the terminal tty_fd, or nullptr with a message in `error` when the
// terminal is smaller than 80 by 24. Attributes are sent as colours unless
// NO_COLOR is set to anything but "" (cursor position, shape and visibility are
// sent either way).
std::unique_ptr<Display> make_terminal_display(int tty_fd, std::string& error);

// The screen row that a terminal of terminal_rows rows shows on its first row. A
// terminal of 25 rows or more shows the whole screen (1). A shorter one (24 rows,
// or fewer after a resize) shows the screen's first rows, or its last rows whenever
// row 25 holds anything (the function-key line, text) or the cursor is on it, so
// that what is typed there is always in view.
// Example: terminal_view_top(24, false, 12) is 1; terminal_view_top(24, true, 12) is 2.
int terminal_view_top(int terminal_rows, bool bottom_row_used, int cursor_row);

// Whether a terminal of the type that TERM names can address the cursor, judged by
// the name alone: not when TERM is unset or empty, "dumb" (or a "dumb-" variant)
// or "unknown". Such a terminal gets the transcript, as a file would.
bool terminal_addresses_cursor(const char* term);

}  // namespace platform
