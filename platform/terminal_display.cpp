// File: terminal_display.cpp
#include "platform/terminal_display.h"

namespace platform {

std::unique_ptr<Display> make_terminal_display(int, std::string& error) {
  error = "terminal display not built yet";
  return nullptr;
}

}  // namespace platform
