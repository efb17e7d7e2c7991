// File: byte_scan.h
// The byte scans that the services run over every byte of a record or a log line,
// private to the run-time services. Each has a plain form, a byte a step, and
// faster forms that take a 64-bit word or a vector of bytes a step; the services
// call the scan by its plain name, which takes the fastest form the machine runs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/simd.h"

namespace rt::scan {

// The end of the run of printable bytes (20h and above) of bytes[i, n) that
// starts at i: the first control byte at or after i, else n.
size_t printable_run_end(const uint8_t* bytes, size_t i, size_t n);

// The forms printable_run_end chooses from, for the test that holds them
// against each other.
size_t printable_run_end_bytewise(const uint8_t* bytes, size_t i, size_t n);
size_t printable_run_end_words(const uint8_t* bytes, size_t i, size_t n);
#if defined(__SSE2__)
size_t printable_run_end_sse2(const uint8_t* bytes, size_t i, size_t n);
#endif

}  // namespace rt::scan
