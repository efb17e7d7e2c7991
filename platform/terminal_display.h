// File: terminal_display.h
// The display of a real terminal: our own writer of ECMA-48 / xterm sequences over
// termios. The grid is the truth; the terminal is a view of it, brought up to date
// (only cells that changed) at key waits, at the end, and otherwise at most a few
// dozen times a second. Bytes show as code-page glyphs in UTF-8, never raw.
#pragma once

#include <memory>
#include <string>

#include "platform/display.h"

namespace platform {

// A display on the terminal tty_fd, or nullptr with a message in `error` when the
// terminal cannot show 80 by 25.
std::unique_ptr<Display> make_terminal_display(int tty_fd, std::string& error);

}  // namespace platform
