// File: cell_scan.h
// The scans the displays run over a row's cells: bytes spread into cells. Each
// has a plain form, a cell a step, and faster forms that take a 64-bit word or a
// vector a step; the displays call the scan by its plain name, which takes the
// fastest form the machine runs.
#pragma once

#include <cstdint>

#include "platform/display.h"

namespace platform::scan {

// Stores cells[i] = {bytes[i], attr} for each i below n.
void spread_cells(const uint8_t* bytes, int n, uint8_t attr, Cell* cells);

// The forms the scan above chooses from, for the test that holds them against
// each other.
void spread_cells_bytewise(const uint8_t* bytes, int n, uint8_t attr, Cell* cells);
void spread_cells_words(const uint8_t* bytes, int n, uint8_t attr, Cell* cells);
#if defined(__SSE2__)
void spread_cells_sse2(const uint8_t* bytes, int n, uint8_t attr, Cell* cells);
#endif

}  // namespace platform::scan
