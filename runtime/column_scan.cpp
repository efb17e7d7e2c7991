// File: column_scan.cpp
// The file sink's column count: sixteen bytes at a time, and the plain form;
// the plain form of the sink's copy.
#include "runtime/column_scan.h"

namespace rt {

namespace {

// One byte's step of the count.
unsigned count_after_byte(unsigned count, char byte) {
  const unsigned b = static_cast<uint8_t>(byte);
  return b == '\r' ? 0u : count + (b >= 0x20 ? 1u : 0u);
}

}  // namespace

// Sixteen bytes at a time, then one at a time; the count stays in a register.
uint8_t column_after(uint8_t column, const char* bytes, size_t n) {
  unsigned count = column;
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) count = column_scan::count_after_block(count, bytes + i, 0xFFFFu);
#endif
  for (; i < n; ++i) count = count_after_byte(count, bytes[i]);
  return static_cast<uint8_t>(count);
}

uint8_t column_after_bytewise(uint8_t column, const char* bytes, size_t n) {
  unsigned count = column;
  for (size_t i = 0; i < n; ++i) count = count_after_byte(count, bytes[i]);
  return static_cast<uint8_t>(count);
}

bool copy_printable_bytewise(char* to, const char* from, size_t n) {
  bool printable = true;
  for (size_t i = 0; i < n; ++i) {
    to[i] = from[i];
    printable &= static_cast<uint8_t>(from[i]) >= 0x20;
  }
  return printable;
}

}  // namespace rt
