// File: memory_display.cpp
// The memory display keeps nothing beyond the grid.
#include "platform/memory_display.h"
