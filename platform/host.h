// File: host.h
// The platform of a program started from the shell: a terminal or a transcript
// display, a terminal or a stream keyboard, and the host files of the start directory.
#pragma once

#include <memory>
#include <string>

#include "platform/display.h"
#include "platform/dos_files.h"
#include "platform/keyboard.h"

namespace platform {

struct HostPlatform {
  std::unique_ptr<Display> display;
  std::unique_ptr<Keyboard> keyboard;
  std::unique_ptr<DosFiles> files;
  bool input_is_console = false;   // keys come from a terminal in raw mode
  bool output_is_console = false;  // the screen is drawn on a terminal
};

// Chooses as the automation contract says: standard input a terminal or a stream;
// standard output a terminal or a transcript. A terminal that cannot address the
// cursor (TERM dumb or unset) counts as a stream on either side. Returns false
// with a message when the platform cannot be made (a terminal smaller than 80 by 24).
// First of all, a standard stream that is closed is opened on /dev/null.
bool make_host_platform(HostPlatform& out, std::string& error);

// The host files of the start directory, as drive C:, into out; false with a
// message when the directory cannot be used.
bool open_start_directory_files(HostPlatform& out, std::string& error);

// Opens /dev/null on each of the standard streams 0 to 2 that is closed, so that
// no descriptor the program opens later (its wake pipe, a file) takes a
// standard stream's number: a closed standard input then reads as the end of
// the keys, a closed standard error writes nowhere. Standard output is left
// closed unless standard_output_too, for runs whose output must fail when it
// cannot be written.
void open_closed_standard_streams(bool standard_output_too);

}  // namespace platform
