// File: memory_files.cpp
#include "platform/memory_files.h"

namespace platform {

MemoryFiles::MemoryFiles() = default;
DosError MemoryFiles::open(const std::string&, Access, Handle&) { return DosError::not_found; }
DosError MemoryFiles::create(const std::string&, Handle&) { return DosError::access_denied; }
DosError MemoryFiles::open_device(const std::string&, Access, Handle&) { return DosError::unknown_unit; }
DosError MemoryFiles::read(Handle, void*, size_t, size_t& got) { got = 0; return DosError::none; }
DosError MemoryFiles::write(Handle, const void*, size_t, size_t& w) { w = 0; return DosError::disk_full; }
DosError MemoryFiles::seek(Handle, uint64_t) { return DosError::none; }
DosError MemoryFiles::truncate(Handle) { return DosError::none; }
DosError MemoryFiles::size(Handle, uint64_t& out) { out = 0; return DosError::none; }
DosError MemoryFiles::close(Handle) { return DosError::none; }
bool MemoryFiles::is_char_device(Handle) { return false; }
DosError MemoryFiles::current_directory(char drive, std::string& out) {
  out.clear();
  return drive == 'C' ? DosError::none : DosError::invalid_drive;
}
void MemoryFiles::fail_call(int at, DosError error, size_t short_by) {
  fail_at_ = calls_ + at;
  fail_error_ = error;
  fail_short_ = short_by;
}
bool MemoryFiles::next_call_fails(DosError&, size_t&) { return false; }

}  // namespace platform
