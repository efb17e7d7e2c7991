// File: host.cpp
// Chooses the host platform from what standard input and output are.
#include "platform/host.h"

#include <unistd.h>

#include "platform/host_files.h"
#include "platform/terminal_display.h"
#include "platform/transcript_display.h"

namespace platform {

bool make_host_platform(HostPlatform& out, std::string& error) {
  out.input_is_console = ::isatty(STDIN_FILENO) == 1;
  out.output_is_console = ::isatty(STDOUT_FILENO) == 1;
  if (out.output_is_console) {
    out.display = make_terminal_display(STDOUT_FILENO, error);
    if (!out.display) return false;
  } else {
    out.display = std::make_unique<TranscriptDisplay>(STDOUT_FILENO);
  }
  out.keyboard = out.input_is_console ? make_terminal_keyboard(STDIN_FILENO) : make_stream_keyboard(STDIN_FILENO);
  out.files = make_host_files(".");
  if (!out.files) {
    error = "cannot use the current directory as drive C:";
    return false;
  }
  return true;
}

}  // namespace platform
