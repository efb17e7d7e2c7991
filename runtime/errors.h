// File: errors.h
// Run-time errors: the codes the services raise, their messages, and run_error,
// the one way a service reports a failure.
#pragma once

#include <cstdint>

namespace rt {

enum ErrorCode : uint16_t {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kDivisionByZero = 11,
  kTypeMismatch = 13,
  kOutOfStringSpace = 14,
  kDeviceTimeout = 24,
  kDeviceFault = 25,
  kOutOfPaper = 27,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIOError = 57,
  kDiskFull = 61,
  kInputPastEndOfFile = 62,
  kBadRecordNumber = 63,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
  kUnprintableError = 255,
};

// What run_error throws. Only prompted input and the frame catch it.
struct RunError {
  uint16_t code;
  const char* message() const;
};

// The message of a code; "Unprintable error" for a code without one.
// Example: error_message(53) is "File not found".
const char* error_message(uint16_t code);

// Reports the error and ends the program (through the frame); never returns.
[[noreturn]] void run_error(uint16_t code);

// Integer arithmetic of the programs that traps as the PC does:
// checked_add(2147483647, 1) raises "Overflow".
int32_t checked_add(int32_t a, int32_t b);
int32_t checked_divide(int32_t a, int32_t b);  // "Division by zero", "Overflow"

}  // namespace rt
