// File: errors.cpp
// The message table and run_error.
#include "runtime/errors.h"

#include <limits>

namespace rt {

const char* error_message(uint16_t code) {
  switch (code) {
    case kIllegalFunctionCall: return "Illegal function call";
    case kOverflow: return "Overflow";
    case kOutOfMemory: return "Out of memory";
    case kDivisionByZero: return "Division by zero";
    case kTypeMismatch: return "Type mismatch";
    case kOutOfStringSpace: return "Out of string space";
    case kDeviceTimeout: return "Device timeout";
    case kDeviceFault: return "Device fault";
    case kOutOfPaper: return "Out of paper";
    case kBadFileNameOrNumber: return "Bad file name or number";
    case kFileNotFound: return "File not found";
    case kBadFileMode: return "Bad file mode";
    case kFileAlreadyOpen: return "File already open";
    case kDeviceIOError: return "Device I/O error";
    case kDiskFull: return "Disk full";
    case kInputPastEndOfFile: return "Input past end of file";
    case kBadRecordNumber: return "Bad record number";
    case kBadFileName: return "Bad file name";
    case kTooManyFiles: return "Too many files";
    case kDeviceUnavailable: return "Device unavailable";
    case kPermissionDenied: return "Permission denied";
    case kDiskNotReady: return "Disk not ready";
    case kDiskMediaError: return "Disk-media error";
    case kPathFileAccessError: return "Path/File access error";
    case kPathNotFound: return "Path not found";
    default: return "Unprintable error";
  }
}

const char* RunError::message() const { return error_message(code); }

void run_error(uint16_t code) { throw RunError{code}; }

int32_t checked_add(int32_t a, int32_t b) {
  int32_t sum;
  if (__builtin_add_overflow(a, b, &sum)) run_error(kOverflow);
  return sum;
}

int16_t checked_add(int16_t a, int16_t b) {
  int16_t sum;
  if (__builtin_add_overflow(a, b, &sum)) run_error(kOverflow);
  return sum;
}

int32_t checked_divide(int32_t a, int32_t b) {
  if (b == 0) run_error(kDivisionByZero);
  if (a == std::numeric_limits<int32_t>::min() && b == -1) run_error(kOverflow);
  return a / b;
}

}  // namespace rt
