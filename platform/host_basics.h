// File: host_basics.h
// The two small things the host code shares: the monotonic clock and decimal
// digits. Both are async-signal-safe, so the signal handlers use them too.
// Private to platform/.
#pragma once

#include <time.h>

namespace platform {

// Nanoseconds on the monotonic clock, which no change of the wall clock moves.
inline long long monotonic_ns() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

// The most bytes put_decimal writes.
constexpr int kDecimalMax = 10;

// Writes value (0 or more) in decimal digits at out; returns the end of the digits.
// Example: put_decimal(buffer, 25) writes "25" and returns buffer + 2.
inline char* put_decimal(char* out, int value) {
  char digits[kDecimalMax];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && n < kDecimalMax);
  while (n > 0) *out++ = digits[--n];
  return out;
}

}  // namespace platform
