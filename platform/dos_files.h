// File: dos_files.h
// The DOS file services as the text-file services see them: handles over
// normalised full DOS names ("C:\UPLOADS\GAME.ZIP"), DOS-level error kinds, and
// what keeps a file safe: one writer at a time (a file open for writing is
// held; another writer's open is a sharing violation), durable data, and a
// file replaced whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

enum class DosError {
  none,
  not_found,          // file not found
  path_not_found,     // a directory of the path does not exist
  access_denied,      // refused: permission, read-only file, a directory
  sharing_violation,  // another program holds the file
  lock_violation,
  no_handles,      // too many open files
  directory_full,  // no room for a new entry
  disk_full,       // the medium is full (also a short write)
  write_protected,
  drive_not_ready,
  unknown_media,
  device_error,   // any other failure of a drive
  invalid_drive,  // no such drive
  out_of_paper,
  device_fault,    // a device reports a write fault
  device_timeout,  // a device other than a disk is not ready
  unknown_unit,
};

enum class Access { read, write, read_write };

using Handle = int;

// What the host said of a call that failed, for the sysop: the host path the
// call was about and the host's own reason.
struct HostFailure {
  std::string path;    // "./POSTMAKR.CFG"; "" when the call had none
  std::string reason;  // "No such file or directory"
};

class DosFiles {
 public:
  virtual ~DosFiles() = default;

  // Opens an existing file with the access asked for.
  virtual DosError open(const std::string& full_name, Access access, Handle& out) = 0;
  // Creates a file empty (or cuts an existing one to 0) and opens it for writing.
  // A file that another writer holds is not cut: sharing_violation.
  virtual DosError create(const std::string& full_name, Handle& out) = 0;
  // Opens a new, empty version of a file for writing that takes the file's
  // place at commit; the file stays whole until then (one that does not exist
  // is created empty now, under its DOS name).
  virtual DosError open_replacement(const std::string& full_name, Handle& out) = 0;
  // Opens a named device ("LPT1", "COM1", "CONS", ...) with the access asked for.
  virtual DosError open_device(const std::string& device, Access access, Handle& out) = 0;
  // Reads up to n bytes at the handle's position; got is 0 at the end.
  virtual DosError read(Handle h, void* buffer, size_t n, size_t& got) = 0;
  // Writes n bytes at the handle's position; written < n means the medium is full.
  virtual DosError write(Handle h, const void* bytes, size_t n, size_t& written) = 0;
  virtual DosError seek(Handle h, uint64_t position) = 0;
  // Cuts the file at the handle's position.
  virtual DosError truncate(Handle h) = 0;
  virtual DosError size(Handle h, uint64_t& out) = 0;
  virtual DosError close(Handle h) = 0;
  // Makes what was written on the handle durable: its data on the medium, and
  // the directory entry of a file created on the way.
  virtual DosError sync(Handle h) = 0;
  // Puts a replacement, synced first, in place of the file it replaces,
  // durably; the handle is closed after it as any other.
  virtual DosError commit(Handle h) = 0;
  // Closes a replacement and removes it: the file it was to replace stays whole.
  virtual DosError discard(Handle h) = 0;
  // What the host said of the last call that failed.
  virtual HostFailure last_failure() const = 0;
  virtual bool is_char_device(Handle h) = 0;
  // The current directory of a drive ('C'), without drive and leading "\":
  // "" for the root. invalid_drive when there is no such drive.
  virtual DosError current_directory(char drive, std::string& out) = 0;
  // The current drive letter.
  virtual char current_drive() = 0;
};

}  // namespace platform
