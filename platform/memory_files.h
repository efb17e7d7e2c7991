// File: memory_files.h
// DOS files in memory, for tests: a map from full DOS name to content, and a seam
// that makes any call fail on cue.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/dos_files.h"

namespace platform {

// The calls of a DosFiles, for the fault seam.
enum class FileCall {
  any,
  open,
  create,
  open_replacement,
  open_device,
  read,
  write,
  seek,
  truncate,
  size,
  close,
  sync,
  commit,
  discard,
  current_directory
};

class MemoryFiles : public DosFiles {
 public:
  MemoryFiles();

  DosError open(const std::string& full_name, Access access, Handle& out) override;
  DosError create(const std::string& full_name, Handle& out) override;
  DosError open_replacement(const std::string& full_name, Handle& out) override;
  DosError open_device(const std::string& device, Access access, Handle& out) override;
  DosError read(Handle h, void* buffer, size_t n, size_t& got) override;
  DosError write(Handle h, const void* bytes, size_t n, size_t& written) override;
  DosError seek(Handle h, uint64_t position) override;
  DosError truncate(Handle h) override;
  DosError size(Handle h, uint64_t& out) override;
  DosError close(Handle h) override;
  DosError sync(Handle h) override;
  DosError commit(Handle h) override;
  DosError discard(Handle h) override;
  HostFailure last_failure() const override { return last_failure_; }
  bool is_char_device(Handle h) override;
  DosError current_directory(char drive, std::string& out) override;
  char current_drive() override { return 'C'; }

  // The files, by full DOS name ("C:\UPLOADLG.DEF"); tests read and write them.
  // "/" in a name looks up the same file as "\".
  std::map<std::string, std::string> files;
  // Directories that exist besides the root ("C:\UPLOADS").
  std::set<std::string> directories;
  // Names that can only be opened for reading.
  std::set<std::string> read_only;
  // Names that another program holds: every open is a sharing violation.
  std::set<std::string> locked;
  // Names that open as character devices: their reads give nothing, and what
  // is written to them goes to `devices` under the full name.
  std::set<std::string> char_devices;
  // Bytes written to each device ("LPT1"); LPT1 to LPT3, COM1 and COM2 exist.
  std::map<std::string, std::string> devices;
  // The current directory of drive C: ("" for the root, "UPLOADS" below it);
  // no other drive exists.
  std::string current_dir;
  // What was done to the files' data, in order: "write NAME" for each write
  // that stored bytes, "sync NAME", "rename NAME" (a replacement put in place),
  // "discard NAME" and "close NAME"; NAME is the full DOS name.
  std::vector<std::string> journal;

  // Fault seam: the call numbered `at` (1 = the first call of any kind from now on)
  // fails with `error`; for a write, `short_by` > 0 stores that many bytes fewer
  // and reports success instead. Several faults may be pending at once.
  void fail_call(int at, DosError error, size_t short_by = 0);
  // The same, counting only the calls of one kind: fail_nth(FileCall::write, 2, ...)
  // fails the second write from now.
  void fail_nth(FileCall kind, int at, DosError error, size_t short_by = 0);
  // Calls made so far (every call that returns a DosError).
  int calls() const { return calls_; }
  // Handles open now.
  size_t open_handles() const { return handles_.size(); }

 private:
  struct OpenFile {
    std::string name;  // the file's key, or the device's name
    Access access;
    uint64_t position = 0;
    bool device = false;
    bool replacement = false;  // written into `staged`, which replaces the file at commit
    std::string staged;
  };
  struct Fault {
    FileCall kind;
    int remaining;  // calls of that kind still to pass
    DosError error;
    size_t short_by;
  };
  // Counts the call and tells whether a pending fault hits it.
  bool next_call_fails(FileCall kind, DosError& error, size_t& short_by);
  DosError check_parent(const std::string& key) const;
  Handle add_handle(OpenFile file);
  OpenFile* find(Handle h);
  std::string name_of(Handle h);
  // The bytes a handle reads and writes: its file's, or a replacement's own.
  std::string& content_of(OpenFile& f) { return f.replacement ? f.staged : files[f.name]; }
  // Notes a failed call for last_failure: the name and the fake's own reason.
  DosError failed(const std::string& name, DosError error);

  std::map<Handle, OpenFile> handles_;
  std::vector<Fault> faults_;
  int next_handle_ = 5;
  int calls_ = 0;
  std::map<FileCall, int> calls_by_kind_;
  HostFailure last_failure_;
};

}  // namespace platform
