// File: errors.cpp
// The message table and run_error.
#include "runtime/errors.h"

#include <limits>

namespace rt {

namespace {

// Every code that has a message of its own.
constexpr struct {
  // Looked up by value, so entries need no order and codes may have gaps; were a code listed
  // twice, the first entry would win.
  uint16_t code;
  const char* message;
} kMessages[] = {
    {kIllegalFunctionCall, "Illegal function call"},
    {kOverflow, "Overflow"},
    {kOutOfMemory, "Out of memory"},
    {kDivisionByZero, "Division by zero"},
    {kTypeMismatch, "Type mismatch"},
    {kOutOfStringSpace, "Out of string space"},
    {kDeviceTimeout, "Device timeout"},
    {kDeviceFault, "Device fault"},
    {kOutOfPaper, "Out of paper"},
    {kBadFileNameOrNumber, "Bad file name or number"},
    {kFileNotFound, "File not found"},
    {kBadFileMode, "Bad file mode"},
    {kFileAlreadyOpen, "File already open"},
    {kDeviceIOError, "Device I/O error"},
    {kDiskFull, "Disk full"},
    {kInputPastEndOfFile, "Input past end of file"},
    {kBadRecordNumber, "Bad record number"},
    {kBadFileName, "Bad file name"},
    {kTooManyFiles, "Too many files"},
    {kDeviceUnavailable, "Device unavailable"},
    {kPermissionDenied, "Permission denied"},
    {kDiskNotReady, "Disk not ready"},
    {kDiskMediaError, "Disk-media error"},
    {kPathFileAccessError, "Path/File access error"},
    {kPathNotFound, "Path not found"},
};

}  // namespace

const char* error_message(uint16_t code) {
  for (const auto& entry : kMessages) {
    if (entry.code == code) return entry.message;
  }
  // kUnprintableError (255) has no entry in the table, so it gets its text here like any unlisted
  // code.
  return "Unprintable error";
}

const char* RunError::message() const {
  return error_message(code);
}

void run_error(uint16_t code) {
  // Only the code travels in the exception; the text is looked up when message() is called.
  throw RunError{code};
}

int32_t checked_add(int32_t a, int32_t b) {
  int32_t sum;
  // The builtin detects the overflow without performing a signed overflow, which is undefined in
  // C++. The wrapped sum is never returned, because run_error throws.
  if (__builtin_add_overflow(a, b, &sum)) run_error(kOverflow);
  return sum;
}

int32_t checked_divide(int32_t a, int32_t b) {
  if (b == 0) run_error(kDivisionByZero);
  // The one quotient that does not fit: -2147483648 / -1 would be 2147483648, one above the
  // largest int32_t.
  if (a == std::numeric_limits<int32_t>::min() && b == -1) run_error(kOverflow);
  // Truncates toward zero: -7 / 2 gives -3.
  return a / b;
}

}  // namespace rt
