// File: memory_display.h
// The display for tests: the grid and nothing else, plus a count of bells.
#pragma once

#include "platform/display.h"

namespace platform {

class MemoryDisplay : public GridDisplay {
 public:
  void beep() override { ++beeps; }
  void finish() override { finished = true; }
  int beeps = 0;
  bool finished = false;
};

}  // namespace platform
