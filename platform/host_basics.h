// File: host_basics.h
// The small things the host code shares: the monotonic clock, decimal digits and
// a write of every byte. All are async-signal-safe, so the signal handlers use
// them too. Private to platform/.
#pragma once

#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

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

// Writes all n bytes to fd, again after a signal; false when they can never be
// written. A reader that has gone away is EPIPE here, never the signal: every
// program ignores SIGPIPE (install_host_signals).
inline bool write_all(int fd, const char* bytes, size_t n) {
  while (n > 0) {
    ssize_t done = ::write(fd, bytes, n);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    bytes += done;
    n -= static_cast<size_t>(done);
  }
  return true;
}

}  // namespace platform
