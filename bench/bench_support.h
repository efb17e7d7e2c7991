// File: bench_support.h
// What the micro-benchmarks share: a run on fakes (memory display, scripted
// keyboard, memory files) or with another display, and generated log data.
#pragma once

#include <memory>
#include <string>

#include "platform/display.h"
#include "platform/dos_files.h"
#include "platform/keyboard.h"
#include "platform/memory_display.h"
#include "platform/memory_files.h"
#include "runtime/run.h"

namespace bench {

// A current run for the benchmark's lifetime: the memory grid and the memory
// files unless a display or files are given.
class BenchRun {
 public:
  explicit BenchRun(std::unique_ptr<platform::Display> display = nullptr,
                    std::unique_ptr<platform::DosFiles> files = nullptr);
  ~BenchRun();
  BenchRun(const BenchRun&) = delete;
  BenchRun& operator=(const BenchRun&) = delete;

  platform::Display& display() { return *display_; }
  // The files in memory (the run's files when no others were given).
  platform::MemoryFiles memory_files;

 private:
  std::unique_ptr<platform::Display> display_;
  std::unique_ptr<platform::DosFiles> files_;
  platform::ScriptedKeyboard keyboard_;
  rt::Run run_;
  rt::RunScope scope_;
};

// n upload-log lines as GLEANLOG writes them (path, uploader, date, time, CR LF),
// deterministic for n.
std::string upload_log(int n);
// n caller-log records of 64 bytes: callers, uploads and other activity.
std::string caller_log(int n);
// A temporary directory, removed with what it holds when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // Writes a file of the directory.
  void write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

// A file descriptor on /dev/null, for displays that write somewhere.
int null_fd();

}  // namespace bench
