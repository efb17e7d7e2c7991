// File: host_terminal.h
// What the host's signal handlers share with the terminal keyboard and display:
// the terminal modes to put back and to put on again after a stop, the keyboard
// that break signals go to, and the terminal view to restore on a fatal signal
// or a stop and to redraw after a resize or a stop.
// Private to platform/.
#pragma once

#include <termios.h>

#include "platform/keyboard.h"

namespace platform {

// Puts the terminal on fd into the program's mode. The mode that terminal (the
// same device through any descriptor) had before the program's first change is
// remembered, to be put back at the end, on a fatal signal and on a stop; the
// program's mode is put on again when the program goes on after a stop. False
// when fd is no terminal or the mode cannot be set.
bool set_tty_mode(int fd, const termios& mode);
// Puts back the remembered mode of the terminal on fd and forgets it.
void restore_tty_mode(int fd);

// The keyboard that SIGINT, SIGTERM and SIGHUP post break requests to while its
// watch is on; wake_fd (or -1) is written to so that a wait for keys returns.
void attach_break_keyboard(Keyboard* keyboard, int wake_fd);
void detach_break_keyboard(const Keyboard* keyboard);
// The attached keyboard's watch was switched.
void note_watch(const Keyboard* keyboard, bool on);

// The terminal showing the screen, which a fatal signal or a stop puts back
// (colours, cursor, line wrap) for the shell.
class TerminalView {
 public:
  virtual ~TerminalView() = default;
  // Brings the terminal up to date after a change (take_terminal_changes).
  virtual void redraw() = 0;
};
void attach_terminal_view(TerminalView* view, int fd, bool linux_console);
void detach_terminal_view(const TerminalView* view);
// Where a fatal signal leaves the shell's cursor: column 1 of the terminal's line
// rest_row, or a new line below the last line when rest_row is past the terminal's
// height.
void note_rest_row(int rest_row, int terminal_rows);
// What happened to the terminal, as bits.
enum TerminalChange : unsigned {
  kTerminalResized = 1u,  // SIGWINCH: its size is to be read again
  kTerminalResumed = 2u,  // the program goes on after a stop: the shell had the terminal
};
// The changes since the last call, cleared.
unsigned take_terminal_changes();
// Redraws the attached view when the terminal changed; for key waits.
void redraw_if_changed();

// The bytes that put a terminal back: attributes, line wrap, cursor shape, cursor shown.
const char* terminal_reset_sequence(bool linux_console);

// Installs the process's signal handlers (once): SIGINT, SIGTERM, SIGHUP as break
// requests while a watch is on (else the files of host_exit.h are removed, the
// terminal is put back and the signal takes its default course), the crash
// signals (the same), SIGWINCH, SIGTSTP and SIGCONT (the
// terminal put back for the stop, the program's mode and screen after it), and
// SIGPIPE ignored.
void install_host_signals();

}  // namespace platform
