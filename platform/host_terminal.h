// File: host_terminal.h
// What the host's signal handlers share with the terminal keyboard and display:
// the terminal modes to put back, the keyboard that break signals go to, and the
// terminal view to restore on a fatal signal and to redraw after a resize.
// Private to platform/.
#pragma once

#include "platform/keyboard.h"

namespace platform {

// Remembers the mode of the terminal on fd as it is now, unless the mode of that
// terminal (the same device through any descriptor) is remembered already.
void remember_tty_mode(int fd);
// Puts back the remembered mode of the terminal on fd and forgets it.
void restore_tty_mode(int fd);

// The keyboard that SIGINT, SIGTERM and SIGHUP post break requests to while its
// watch is on; wake_fd (or -1) is written to so that a wait for keys returns.
void attach_break_keyboard(Keyboard* keyboard, int wake_fd);
void detach_break_keyboard(const Keyboard* keyboard);
// The attached keyboard's watch was switched.
void note_watch(const Keyboard* keyboard, bool on);

// The terminal showing the screen, which a fatal signal puts back (colours, cursor,
// line wrap) before the program dies.
class TerminalView {
 public:
  virtual ~TerminalView() = default;
  // Draws the whole screen again (the terminal was resized).
  virtual void redraw() = 0;
};
void attach_terminal_view(TerminalView* view, int fd, bool linux_console);
void detach_terminal_view(const TerminalView* view);
// Where a fatal signal leaves the shell's cursor: column 1 of the terminal's line
// rest_row, or a new line below the last line when rest_row is past the terminal's
// height.
void note_rest_row(int rest_row, int terminal_rows);
// Whether the terminal was resized since the last call (SIGWINCH).
bool take_resize();
// Redraws the attached view when the terminal was resized; for key waits.
void redraw_if_resized();

// The bytes that put a terminal back: attributes, line wrap, cursor shape, cursor shown.
const char* terminal_reset_sequence(bool linux_console);

// Installs the process's signal handlers (once): SIGINT, SIGTERM, SIGHUP as break
// requests while a watch is on (else the terminal is put back and the signal takes
// its default course), the crash signals, SIGWINCH, and SIGPIPE ignored.
void install_host_signals();

}  // namespace platform
