// File: host_exit.h
// Files that a run must not leave behind when a signal ends it at once (a
// temporary file not yet renamed over its target, say): the host's signal path
// removes each one registered, by a directory's descriptor and a name in it,
// before the program dies. Private to platform/.
#pragma once

namespace platform {

// The most files registered at once.
constexpr int kFatalExitFiles = 8;

// Registers the file `name` (a path relative to the directory open on dir_fd),
// to be removed if a signal ends the program; returns a ticket for
// forget_at_fatal_exit, or -1 when the list is full or the name too long (the
// file is then left behind).
int remove_at_fatal_exit(int dir_fd, const char* name);
// The ticket's file is no longer to be removed (it was renamed into place, or
// removed); -1 is no ticket.
void forget_at_fatal_exit(int ticket);
// Removes every file registered; async-signal-safe, for the signal path.
void remove_fatal_exit_files();

}  // namespace platform
