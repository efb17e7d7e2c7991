// File: cell_scan.h
// The scans the displays run over a row's cells: bytes spread into cells, the
// cells of ASCII gathered back into bytes, and the blanks a run of bytes ends
// in. Each has a plain form, a cell or byte a step, and faster forms that take
// a 64-bit word or a vector a step; the displays call the scan by its plain
// name, which takes the fastest form the machine runs.
#pragma once

#include <cstdint>

#include "platform/display.h"

namespace platform::scan {

// Stores cells[i] = {bytes[i], attr} for each i below n.
void spread_cells(const uint8_t* bytes, int n, uint8_t attr, Cell* cells);

// Copies the characters of the leading run of ASCII cells of cells[0, n) (20h
// up to 7Eh, which show as themselves) to out; returns how many there are. The
// bytes of out after the run and below n may be written over.
int gather_ascii(const Cell* cells, int n, char* out);

// The length of bytes[0, n) without the blanks it ends in: 20h and 00h, the
// bytes that show as a blank cell.
int trimmed_length(const uint8_t* bytes, int n);

// The forms the scans above choose from, for the test that holds them against
// each other.
void spread_cells_bytewise(const uint8_t* bytes, int n, uint8_t attr, Cell* cells);
void spread_cells_words(const uint8_t* bytes, int n, uint8_t attr, Cell* cells);
int gather_ascii_bytewise(const Cell* cells, int n, char* out);
int gather_ascii_words(const Cell* cells, int n, char* out);
int trimmed_length_bytewise(const uint8_t* bytes, int n);
int trimmed_length_words(const uint8_t* bytes, int n);
#if defined(__SSE2__)
void spread_cells_sse2(const uint8_t* bytes, int n, uint8_t attr, Cell* cells);
int gather_ascii_sse2(const Cell* cells, int n, char* out);
int trimmed_length_sse2(const uint8_t* bytes, int n);
#endif

}  // namespace platform::scan
