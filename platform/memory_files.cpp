// File: memory_files.cpp
// DOS files in memory, with a fault seam that fails any call on cue.
#include "platform/memory_files.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Both separators name the same file.
std::string key_of(const std::string& full_name) {
  std::string key = full_name;
  // Only the separators change. Letter case is kept, and the sets and maps are searched with the
  // result as it stands, so tests must fill them with backslash names in the same case.
  std::replace(key.begin(), key.end(), '/', '\\');
  return key;
}

// "C:\A\B.C" lies in "C:\A"; "C:\B.C" in the root "C:".
std::string parent_of(const std::string& key) {
  // A name without a backslash gives an empty parent, which check_parent turns into
  // path_not_found.
  size_t last = key.rfind('\\');
  return last == std::string::npos ? std::string() : key.substr(0, last);
}

bool is_known_device(const std::string& name) {
  return name == "LPT1" || name == "LPT2" || name == "LPT3" || name == "COM1" || name == "COM2";
}

// The fake's own reason for each error kind it gives.
const char* reason_of(DosError e) {
  switch (e) {
    case DosError::not_found:
      return "no such file";
    case DosError::path_not_found:
      return "no such directory";
    case DosError::access_denied:
      return "access denied";
    case DosError::sharing_violation:
    case DosError::lock_violation:
      return "held by another program";
    case DosError::disk_full:
      return "disk full";
    default:
      return "failed";
  }
}

}  // namespace

MemoryFiles::MemoryFiles() = default;

void MemoryFiles::fail_call(int at, DosError error, size_t short_by) {
  fail_nth(FileCall::any, at, error, short_by);
}

void MemoryFiles::fail_nth(FileCall kind, int at, DosError error, size_t short_by) {
  faults_.push_back({kind, at, error, short_by});
}

// Each pending fault that matches the call counts down, even after one has hit, so independent
// faults keep their own numbering. With fail_call(2) and fail_nth(FileCall::write, 1) pending, an
// open followed by a write brings both to zero at the write: the one added first supplies the
// error and both are removed. On a miss, error and short_by are left untouched.
bool MemoryFiles::next_call_fails(FileCall kind, DosError& error, size_t& short_by) {
  ++calls_;
  ++calls_by_kind_[kind];
  bool hit = false;
  for (auto it = faults_.begin(); it != faults_.end();) {
    if (it->kind == FileCall::any || it->kind == kind) {
      // The count drops before the test, so 1 hits the very next matching call.
      if (--it->remaining == 0) {
        if (!hit) {
          hit = true;
          error = it->error;
          short_by = it->short_by;
        }
        // erase returns the following element, so the loop must go round without the increment
        // below or it would skip a fault.
        it = faults_.erase(it);
        continue;
      }
    }
    ++it;
  }
  return hit;
}

// Only the immediate parent is looked up. "C:\B.C" has the parent "C:" and passes without an entry
// in directories, "D:\B.C" gives invalid_drive, and "C:\A\B.C" needs "C:\A" to be listed.
DosError MemoryFiles::check_parent(const std::string& key) const {
  std::string parent = parent_of(key);
  if (parent.size() < 2 || parent[1] != ':') return DosError::path_not_found;
  if (parent.size() == 2) return parent[0] == 'C' ? DosError::none : DosError::invalid_drive;
  return directories.count(parent) ? DosError::none : DosError::path_not_found;
}

// Returns the error it was given so that callers can record and return in one step. Returns that
// bypass it leave the previous failure in place.
DosError MemoryFiles::failed(const std::string& name, DosError error) {
  last_failure_ = {name, reason_of(error)};
  return error;
}

// Numbers only go up and are not reused after a close, so a stale handle finds nothing instead of
// another file.
Handle MemoryFiles::add_handle(OpenFile file) {
  Handle h = next_handle_++;
  handles_[h] = std::move(file);
  return h;
}

// Lets an injected fault be recorded before the handle is checked; an unknown handle gives an
// empty name.
std::string MemoryFiles::name_of(Handle h) {
  OpenFile* f = find(h);
  return f == nullptr ? std::string() : f->name;
}

// The pointer leads into handles_ and is good until that handle is erased; adding other handles
// does not move it.
MemoryFiles::OpenFile* MemoryFiles::find(Handle h) {
  auto it = handles_.find(h);
  return it == handles_.end() ? nullptr : &it->second;
}

// The order of the checks decides which error wins: a name that is both locked and read-only gives
// a sharing violation when opened for writing.
DosError MemoryFiles::open(const std::string& full_name, Access access, Handle& out) {
  DosError error;
  size_t ignored;
  std::string key = key_of(full_name);
  if (next_call_fails(FileCall::open, error, ignored)) return failed(key, error);
  if (DosError e = check_parent(key); e != DosError::none) return failed(key, e);
  if (directories.count(key)) return failed(key, DosError::access_denied);
  if (!files.count(key)) return failed(key, DosError::not_found);
  if (locked.count(key)) return failed(key, DosError::sharing_violation);
  if (read_only.count(key) && access != Access::read) return failed(key, DosError::access_denied);
  out = add_handle({key, access, 0, false, false, {}});
  return DosError::none;
}

DosError MemoryFiles::create(const std::string& full_name, Handle& out) {
  DosError error;
  size_t ignored;
  std::string key = key_of(full_name);
  if (next_call_fails(FileCall::create, error, ignored)) return failed(key, error);
  if (DosError e = check_parent(key); e != DosError::none) return failed(key, e);
  if (directories.count(key) || read_only.count(key)) return failed(key, DosError::access_denied);
  if (locked.count(key)) return failed(key, DosError::sharing_violation);
  // The old content goes at once, not at close. Handles hold a name rather than the bytes, so
  // others already open on this file see it empty too.
  files[key].clear();
  out = add_handle({key, Access::write, 0, false, false, {}});
  return DosError::none;
}

DosError MemoryFiles::open_replacement(const std::string& full_name, Handle& out) {
  DosError error;
  size_t ignored;
  std::string key = key_of(full_name);
  if (next_call_fails(FileCall::open_replacement, error, ignored)) return failed(key, error);
  if (DosError e = check_parent(key); e != DosError::none) return failed(key, e);
  if (directories.count(key) || read_only.count(key)) return failed(key, DosError::access_denied);
  if (locked.count(key)) return failed(key, DosError::sharing_violation);
  files[key];  // a new file exists, empty, from now on
  // A name that is a character device is written to as it is.
  out = add_handle({key, Access::write, 0, false, char_devices.count(key) == 0, {}});
  return DosError::none;
}

DosError MemoryFiles::open_device(const std::string& device, Access access, Handle& out) {
  DosError error;
  size_t ignored;
  if (next_call_fails(FileCall::open_device, error, ignored)) return failed(device, error);
  if (!is_known_device(device)) return DosError::unknown_unit;
  // Makes the entry, so a device that was opened but never written still shows up with empty
  // content.
  devices[device];
  out = add_handle({device, access, 0, true, false, {}});
  return DosError::none;
}

DosError MemoryFiles::read(Handle h, void* buffer, size_t n, size_t& got) {
  got = 0;
  DosError error;
  size_t ignored;
  if (next_call_fails(FileCall::read, error, ignored)) return failed(name_of(h), error);
  OpenFile* f = find(h);
  if (f == nullptr || f->access == Access::write) return DosError::access_denied;
  if (f->device || char_devices.count(f->name)) return DosError::none;
  const std::string& content = content_of(*f);
  // At or past the end a read succeeds with got left at 0.
  if (f->position >= content.size()) return DosError::none;
  // With 10 bytes of content, position 8 and n of 5, got becomes 2.
  got = std::min<uint64_t>(n, content.size() - f->position);
  std::memcpy(buffer, content.data() + f->position, got);
  f->position += got;
  return DosError::none;
}

DosError MemoryFiles::write(Handle h, const void* bytes, size_t n, size_t& written) {
  written = 0;
  DosError error = DosError::none;
  size_t short_by = 0;
  // A fault with short_by above zero does not return here; it carries on as a successful but
  // shorter write.
  if (next_call_fails(FileCall::write, error, short_by) && short_by == 0)
    return failed(name_of(h), error);
  OpenFile* f = find(h);
  if (f == nullptr || f->access == Access::read) return DosError::access_denied;
  // The inner min stops the subtraction from wrapping: n of 10 and short_by of 3 store 7 bytes,
  // while short_by of 20 stores none.
  size_t count = n - std::min(n, short_by);
  const char* p = static_cast<const char*>(bytes);
  if (f->device || char_devices.count(f->name)) {
    devices[f->name].append(p, count);
  } else {
    std::string& content = content_of(*f);
    // Writing past the end fills the gap with zero bytes: 3 bytes of content, position 5 and count
    // 2 give 7 bytes, with the fourth and fifth zero.
    if (content.size() < f->position + count) content.resize(f->position + count, '\0');
    content.replace(f->position, count, p, count);
    f->position += count;
  }
  if (count > 0) journal.push_back("write " + f->name);
  written = count;
  return DosError::none;
}

DosError MemoryFiles::seek(Handle h, uint64_t position) {
  DosError error;
  size_t ignored;
  if (next_call_fails(FileCall::seek, error, ignored)) return failed(name_of(h), error);
  OpenFile* f = find(h);
  if (f == nullptr) return DosError::access_denied;
  // A position past the end is accepted and changes no content; a later write there makes the file
  // grow.
  f->position = position;
  return DosError::none;
}

DosError MemoryFiles::truncate(Handle h) {
  DosError error;
  size_t ignored;
  if (next_call_fails(FileCall::truncate, error, ignored)) return failed(name_of(h), error);
  OpenFile* f = find(h);
  if (f == nullptr || f->access == Access::read) return DosError::access_denied;
  if (f->device) return DosError::none;
  std::string& content = content_of(*f);
  // The min means this can only shorten: 10 bytes at position 4 become 4, and at position 20 they
  // stay 10.
  content.resize(std::min<uint64_t>(content.size(), f->position));
  return DosError::none;
}

DosError MemoryFiles::size(Handle h, uint64_t& out) {
  out = 0;
  DosError error;
  size_t ignored;
  if (next_call_fails(FileCall::size, error, ignored)) return failed(name_of(h), error);
  OpenFile* f = find(h);
  if (f == nullptr) return DosError::access_denied;
  if (!f->device) out = content_of(*f).size();
  return DosError::none;
}

DosError MemoryFiles::close(Handle h) {
  DosError error;
  size_t ignored;
  bool fails = next_call_fails(FileCall::close, error, ignored);
  OpenFile* f = find(h);
  if (f == nullptr) return DosError::access_denied;
  // A replacement never put in place is thrown away with its handle.
  journal.push_back((f->replacement ? "discard " : "close ") + f->name);
  // Copied because the erase destroys the entry f points to, and failed still needs the name.
  std::string name = f->name;
  handles_.erase(h);
  return fails ? failed(name, error)
               : DosError::none;  // a failed close still gives the handle back
}

DosError MemoryFiles::sync(Handle h) {
  DosError error;
  size_t ignored;
  OpenFile* f = find(h);
  if (f == nullptr) return DosError::access_denied;
  if (next_call_fails(FileCall::sync, error, ignored)) return failed(f->name, error);
  journal.push_back("sync " + f->name);
  return DosError::none;
}

DosError MemoryFiles::commit(Handle h) {
  DosError error;
  size_t ignored;
  OpenFile* f = find(h);
  if (f == nullptr || !f->replacement) return DosError::access_denied;
  // A failure here leaves the staged bytes and the replacement flag alone, so the handle can still
  // be committed or discarded.
  if (next_call_fails(FileCall::commit, error, ignored)) return failed(f->name, error);
  files[f->name] = std::move(f->staged);
  // From here the handle is an ordinary one at its old position: further writes go straight into
  // the file, and a second commit is refused.
  f->replacement = false;
  journal.push_back("rename " + f->name);
  return DosError::none;
}

// Staged bytes vanish with the handle and the named file keeps its content. On a handle that is
// already committed, this undoes nothing.
DosError MemoryFiles::discard(Handle h) {
  DosError error;
  size_t ignored;
  bool fails = next_call_fails(FileCall::discard, error, ignored);
  OpenFile* f = find(h);
  if (f == nullptr) return DosError::access_denied;
  journal.push_back("discard " + f->name);
  std::string name = f->name;
  handles_.erase(h);
  return fails ? failed(name, error) : DosError::none;  // the handle goes all the same
}

// Not a counted call, so asking never sets off a pending fault; an unknown handle gives false.
bool MemoryFiles::is_char_device(Handle h) {
  OpenFile* f = find(h);
  return f != nullptr && (f->device || char_devices.count(f->name));
}

DosError MemoryFiles::current_directory(char drive, std::string& out) {
  out.clear();
  DosError error;
  size_t ignored;
  if (next_call_fails(FileCall::current_directory, error, ignored)) return failed({}, error);
  if (drive != 'C') return DosError::invalid_drive;
  out = current_dir;
  return DosError::none;
}

}  // namespace platform
