// File: memory_files.h
// DOS files in memory, for tests: a map from full DOS name to content, and a seam
// that makes any call fail on cue.
#pragma once

#include <map>
#include <set>
#include <string>

#include "platform/dos_files.h"

namespace platform {

class MemoryFiles : public DosFiles {
 public:
  MemoryFiles();

  DosError open(const std::string& full_name, Access access, Handle& out) override;
  DosError create(const std::string& full_name, Handle& out) override;
  DosError open_device(const std::string& device, Access access, Handle& out) override;
  DosError read(Handle h, void* buffer, size_t n, size_t& got) override;
  DosError write(Handle h, const void* bytes, size_t n, size_t& written) override;
  DosError seek(Handle h, uint64_t position) override;
  DosError truncate(Handle h) override;
  DosError size(Handle h, uint64_t& out) override;
  DosError close(Handle h) override;
  bool is_char_device(Handle h) override;
  DosError current_directory(char drive, std::string& out) override;
  char current_drive() override { return 'C'; }

  // The files, by full DOS name ("C:\UPLOADLG.DEF"); tests read and write them.
  std::map<std::string, std::string> files;
  // Directories that exist besides the root ("C:\UPLOADS").
  std::set<std::string> directories;
  // Names that can only be opened for reading.
  std::set<std::string> read_only;
  // Bytes written to each device ("LPT1").
  std::map<std::string, std::string> devices;

  // Fault seam: the call numbered `at` (1 = the first call of any kind from now on)
  // fails with `error`; for a write, `short_by` > 0 stores that many bytes fewer
  // and reports success instead.
  void fail_call(int at, DosError error, size_t short_by = 0);
  // Calls made so far.
  int calls() const { return calls_; }

 private:
  struct Open;
  bool next_call_fails(DosError& error, size_t& short_by);
  std::map<Handle, struct OpenFile*> handles_;
  int next_handle_ = 5;
  int calls_ = 0;
  int fail_at_ = 0;
  DosError fail_error_ = DosError::none;
  size_t fail_short_ = 0;
};

}  // namespace platform
