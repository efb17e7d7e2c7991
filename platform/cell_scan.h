// File: cell_scan.h
// The scans the displays run over a row's characters: the leading run that
// shows as itself copied out, and the blanks a run of bytes ends in. Each has a
// plain form, a byte a step, and faster forms that take a 64-bit word or a
// vector a step; the displays call the scan by its plain name, which takes the
// fastest form the machine runs.
#pragma once

#include <cstdint>

namespace platform::scan {

// Copies the leading run of bytes[0, n) that show as themselves (20h up to
// 7Eh, ASCII) to out; returns how long it is. The bytes of out after the run
// and below n may be written over.
int copy_ascii(const uint8_t* bytes, int n, char* out);

// The length of bytes[0, n) without the blanks it ends in: 20h and 00h, the
// bytes that show as a blank cell.
int trimmed_length(const uint8_t* bytes, int n);

// The text of a row, bytes[0, n) without the blanks it ends in: its length
// goes to end, and its leading ASCII run is copied to out as copy_ascii copies
// it (the return value: end for nearly every row). Both scans in one call.
int copy_row_text(const uint8_t* bytes, int n, char* out, int& end);

// The forms the scans above choose from, for the test that holds them against
// each other.
int copy_ascii_bytewise(const uint8_t* bytes, int n, char* out);
int copy_ascii_words(const uint8_t* bytes, int n, char* out);
int trimmed_length_bytewise(const uint8_t* bytes, int n);
int trimmed_length_words(const uint8_t* bytes, int n);
#if defined(__SSE2__)
int copy_ascii_sse2(const uint8_t* bytes, int n, char* out);
int trimmed_length_sse2(const uint8_t* bytes, int n);
#endif

}  // namespace platform::scan
