// File: faults_test.cpp
// Each program's whole run with one file operation failing: for every operation
// k of a realistic run and every kind of failure (disk full, permission denied,
// a device error, a sharing violation, a short write), the run ends with a
// run-time error report, never a crash; the file it writes holds exactly a
// prefix of its complete output, in whole blocks as written, after the text it
// had before; the files it reads are untouched and every handle is closed. A run
// that ends normally in spite of the failure must have lost nothing.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gleanlog/gleanlog.h"
#include "platform/keyboard.h"
#include "platform/memory_files.h"
#include "platform/transcript_display.h"
#include "postmakr/postmakr.h"
#include "runtime/errors.h"
#include "runtime/run.h"
#include "sifter/sifter.h"

namespace {

using platform::DosError;
using platform::FileCall;

// Memory files that note the kind of every call, so a sweep knows what it hits.
class RecordingFiles : public platform::MemoryFiles {
 public:
  using Handle = platform::Handle;
  using Access = platform::Access;
  DosError open(const std::string& n, Access a, Handle& h) override {
    return note(FileCall::open, MemoryFiles::open(n, a, h));
  }
  DosError create(const std::string& n, Handle& h) override {
    return note(FileCall::create, MemoryFiles::create(n, h));
  }
  DosError open_replacement(const std::string& n, Handle& h) override {
    return note(FileCall::open_replacement, MemoryFiles::open_replacement(n, h));
  }
  DosError open_device(const std::string& d, Access a, Handle& h) override {
    return note(FileCall::open_device, MemoryFiles::open_device(d, a, h));
  }
  DosError read(Handle h, void* b, size_t n, size_t& got) override {
    return note(FileCall::read, MemoryFiles::read(h, b, n, got));
  }
  DosError write(Handle h, const void* b, size_t n, size_t& written) override {
    return note(FileCall::write, MemoryFiles::write(h, b, n, written));
  }
  DosError seek(Handle h, uint64_t p) override {
    return note(FileCall::seek, MemoryFiles::seek(h, p));
  }
  DosError truncate(Handle h) override {
    return note(FileCall::truncate, MemoryFiles::truncate(h));
  }
  DosError size(Handle h, uint64_t& out) override {
    return note(FileCall::size, MemoryFiles::size(h, out));
  }
  DosError close(Handle h) override { return note(FileCall::close, MemoryFiles::close(h)); }
  DosError sync(Handle h) override { return note(FileCall::sync, MemoryFiles::sync(h)); }
  DosError commit(Handle h) override { return note(FileCall::commit, MemoryFiles::commit(h)); }
  DosError discard(Handle h) override { return note(FileCall::discard, MemoryFiles::discard(h)); }
  DosError current_directory(char d, std::string& out) override {
    return note(FileCall::current_directory, MemoryFiles::current_directory(d, out));
  }

  std::vector<FileCall> kinds;  // every call made, in order

 private:
  DosError note(FileCall kind, DosError result) {
    kinds.push_back(kind);
    return result;
  }
};

// One run of a program on fakes, its screen written as a transcript into memory.
struct ProgramRun {
  ProgramRun() : fd(::memfd_create("transcript", 0)), display(fd), run(display, keyboard, files) {}
  ~ProgramRun() { ::close(fd); }

  int start(const rt::ModuleRecord& module, void (*main_procedure)()) {
    return rt::run_program(run, module, main_procedure);
  }
  std::string transcript() const {
    std::string out;
    ::lseek(fd, 0, SEEK_SET);
    char buffer[65536];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
    return out;
  }

  int fd;
  platform::TranscriptDisplay display;
  platform::ScriptedKeyboard keyboard;
  RecordingFiles files;
  rt::Run run;
};

struct Fault {
  const char* what;
  DosError error;
  size_t short_by;  // > 0: a write that stores this many bytes fewer instead
  int code;         // the report a failed read or write gives; 0: any report
};

const Fault kFaults[] = {
    {"disk full", DosError::disk_full, 0, rt::kDiskFull},
    {"access denied", DosError::access_denied, 0, rt::kPathFileAccessError},
    {"sharing violation", DosError::sharing_violation, 0, rt::kPermissionDenied},
    {"write protected", DosError::write_protected, 0, rt::kPermissionDenied},
    {"device error", DosError::device_error, 0, rt::kDeviceIOError},
    {"drive not ready", DosError::drive_not_ready, 0, rt::kDiskNotReady},
    {"a write one byte short", DosError::none, 1, rt::kDiskFull},
    {"a write that stores nothing", DosError::none, SIZE_MAX, rt::kDiskFull},
};

const char* kind_name(FileCall kind) {
  static const char* const kNames[] = {
      "any",   "open",  "create", "open_replacement", "open_device",
      "read",  "write", "seek",   "truncate",         "size",
      "close", "sync",  "commit", "discard",          "current_directory"};
  return kNames[static_cast<int>(kind)];
}

// What one program's sweep needs: how to make a run, what its written file is.
struct Program {
  const rt::ModuleRecord* module;
  void (*main_procedure)();
  void (*prepare)(ProgramRun& r);  // files and keys of the realistic run
  const char* written;             // the file it writes; nullptr for none
  bool replaces;                   // the file's old text is replaced (Output), else appended to
  const char* report_tail;         // what follows the message in its reports
};

// The checks of one faulty run against the complete run.
void check_faulty_run(const Program& p, const ProgramRun& clean, const ProgramRun& r, int status,
                      FileCall kind, const Fault& fault, const std::string& before) {
  SCOPED_TRACE(std::string("failing call: ") + kind_name(kind) + ", " + fault.what);
  EXPECT_EQ(r.files.open_handles(), 0u) << "a handle left open";
  for (const auto& [name, bytes] : clean.files.files) {
    if (p.written != nullptr && name == p.written) continue;
    auto it = r.files.files.find(name);
    EXPECT_TRUE(it != r.files.files.end() && it->second == bytes) << name << " changed";
  }
  std::string complete;
  std::string now;
  if (p.written != nullptr) {
    complete = clean.files.files.at(p.written).substr(p.replaces ? 0 : before.size());
    auto it = r.files.files.find(p.written);
    now = it == r.files.files.end() ? std::string() : it->second;
  }
  if (status == 0) {
    EXPECT_EQ(r.transcript(), clean.transcript())
        << "a normal end after a failure shows something else";
    if (p.written != nullptr) {
      EXPECT_EQ(now, clean.files.files.at(p.written)) << "lost output";
    }
    return;
  }
  std::string message = rt::error_message(static_cast<uint16_t>(status));
  EXPECT_NE(message, "Unprintable error") << "status " << status << " is no run-time error";
  EXPECT_NE(r.transcript().find(message + " in " + p.report_tail), std::string::npos)
      << "no report for status " << status << "\n"
      << r.transcript();
  if ((kind == FileCall::read || kind == FileCall::write) && fault.code != 0) {
    EXPECT_EQ(status, fault.code);
  }
  if (p.written == nullptr) return;
  if (p.replaces && now == before) return;  // failed before the first flush: the old file stays
  std::string added = now;
  if (!p.replaces) {
    ASSERT_EQ(now.compare(0, before.size(), before), 0) << "the text before the run changed";
    added = now.substr(before.size());
  }
  ASSERT_LE(added.size(), complete.size());
  EXPECT_EQ(added, complete.substr(0, added.size())) << "not a prefix of the complete output";
  // A failed write closes its channel: what was in the buffer never comes after
  // it, and every flush before it handed on whole lines only. (A failure
  // elsewhere lets the end sequence write the buffer out.)
  if (kind == FileCall::write && fault.short_by == 0 && added.size() != complete.size()) {
    EXPECT_TRUE(added.empty() || added.back() == '\n') << "a line written in part";
  }
}

// Runs the program cleanly, then once for every (operation, failure) pair.
void sweep(const Program& p) {
  ProgramRun clean;
  p.prepare(clean);
  std::string before;
  if (p.written != nullptr && clean.files.files.count(p.written))
    before = clean.files.files[p.written];
  ASSERT_EQ(clean.start(*p.module, p.main_procedure), 0) << clean.transcript();
  const std::vector<FileCall> kinds = clean.files.kinds;
  ASSERT_FALSE(kinds.empty());
  for (size_t k = 1; k <= kinds.size(); ++k) {
    for (const Fault& fault : kFaults) {
      if (fault.short_by != 0 && kinds[k - 1] != FileCall::write) continue;
      SCOPED_TRACE("call " + std::to_string(k) + " of " + std::to_string(kinds.size()));
      ProgramRun r;
      p.prepare(r);
      r.files.fail_call(static_cast<int>(k), fault.error, fault.short_by);
      int status = r.start(*p.module, p.main_procedure);
      check_faulty_run(p, clean, r, status, kinds[k - 1], fault, before);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

// ---------------------------------------------------------------------------
// The realistic runs

// A caller log of 2400 records, half of them uploads: an upload log of more
// than one block.
std::string big_callers() {
  std::string callers;
  char record[65];
  for (int i = 0; i < 1200; ++i) {
    std::snprintf(record, sizeof record, "%-64s",
                  ("CALLER NUMBER " + std::to_string(i) + " from TOWN").c_str());
    callers.append(record, 64);
    std::snprintf(record, sizeof record, "%-64s",
                  ("FILE" + std::to_string(i) + ".ZIP >> uploaded << 9:15 PM ").c_str());
    callers.append(record, 64);
  }
  return callers;
}

const std::string& callers_bytes() {
  static const std::string bytes = big_callers();
  return bytes;
}

void gleanlog_prepare(ProgramRun& r) {
  r.files.files["C:\\CALLERS"] = callers_bytes();
  r.files.files["C:\\UPLOADLG.DEF"] =
      "C:\\OLD\\KEPT.ZIP  SOMEONE  ??"
      "-??"
      "-????  01:00 PM\r\n";
  r.keyboard.type("uploadlg.def\r");
  r.keyboard.type("c:\\rbbs\\uploads\\\r");
}

void gleanlog_new_log_prepare(ProgramRun& r) {
  gleanlog_prepare(r);
  r.files.files.erase("C:\\UPLOADLG.DEF");
}

// An upload log of 1500 lines: a bulletin of more than one block.
void postmakr_prepare(ProgramRun& r) {
  std::string log;
  for (int i = 0; i < 1500; ++i) {
    log += "C:\\RBBS\\UPLOADS\\FILE" + std::to_string(i) + ".ZIP  CALLER " + std::to_string(i) +
           "  ??"
           "-??"
           "-????  09:15 PM\r\n";
  }
  r.files.files["C:\\UPLOADLG.DEF"] = log;
  r.files.files["C:\\POSTMAKR.CFG"] =
      "Test Board\r\n4\r\n{C1\r\n{C2\r\n{C3\r\n{C4\r\n2\r\nNew uploads\r\nThanks!\r\nBULLET7\r\n";
  r.files.files["C:\\BULLET7"] = "THE OLD BULLETIN\r\n";
}

// A search that finds a line, one that finds none, a listing of three pages, the farewell.
void sifter_prepare(ProgramRun& r) {
  std::string log;
  for (int i = 0; i < 60; ++i) {
    log += "C:\\UP\\F" + std::to_string(i) +
           ".ZIP  CALLER  ??"
           "-??"
           "-????  09:15 PM\r\n";
  }
  r.files.files["C:\\UPLOADLG.DEF"] = log;
  r.keyboard.type("s\rF7.ZIP\ry\rNONE.ZIP\rn\rl\r\r\r\rq\r");
}

TEST(FaultSweep, gleanlog_appending_to_an_existing_log) {
  sweep({&gleanlog::kGleanlogModule, gleanlog::gleanlog_main, gleanlog_prepare, "C:\\UPLOADLG.DEF",
         false, "line No line number in module GLEANLOG at address "});
}

TEST(FaultSweep, gleanlog_creating_the_log) {
  sweep({&gleanlog::kGleanlogModule, gleanlog::gleanlog_main, gleanlog_new_log_prepare,
         "C:\\UPLOADLG.DEF", false, "line No line number in module GLEANLOG at address "});
}

TEST(FaultSweep, postmakr_replacing_the_bulletin) {
  sweep({&postmakr::kPostmakrModule, postmakr::postmakr_main, postmakr_prepare, "C:\\BULLET7", true,
         "module POSTMAKR at address "});
}

TEST(FaultSweep, sifter_searching_and_listing) {
  sweep({&sifter::kSifterModule, sifter::finder_menu, sifter_prepare, nullptr, false, "line "});
}

}  // namespace
