// File: e2e.h
// Runs a built program as a script would: in a directory, answers on standard
// input, transcript on standard output, exit status back.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct ToolResult {
  int status = -1;         // exit status; 128 + n after signal n
  std::string transcript;  // standard output
  std::string errors;      // standard error
};

// A fresh temporary directory, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  // Writes a file below the directory (name relative to it).
  void write(const std::string& name, const std::string& bytes) const;
  // Reads a file below the directory; "<missing>" when there is none.
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;

 private:
  std::string path_;
};

// Runs build/bin/<tool> in dir with the given standard input.
ToolResult run_tool(const std::string& tool, const std::string& dir, const std::string& input);

// Runs argv (searched on PATH) in dir with the given standard input, in a
// session of its own (no controlling terminal); in_child runs in the child just
// before the program starts (to drop privileges, set the environment, ...).
ToolResult run_process(const std::vector<std::string>& argv, const std::string& dir,
                       const std::string& input, const std::function<void()>& in_child = {});

// A program started by start_process, running on while the test talks to it.
struct Process {
  pid_t pid = -1;  // -1 when it could not be started
  int in = -1;     // the test's end of the program's standard input
  int out = -1;    // the test's end of its standard output
  int err = -1;    // the test's end of its standard error; -1 when it shares the test's
};

// Starts argv as run_process does, with pipes on its standard input and output,
// and on its standard error when pipe_errors; the test reads, writes, closes the
// pipes and waits for the program itself.
Process start_process(const std::vector<std::string>& argv, const std::string& dir,
                      bool pipe_errors, const std::function<void()>& in_child = {});

// The path of a built program.
std::string tool_path(const std::string& tool);

// The text between single quotes, for the shell.
std::string shell_quoted(const std::string& text);

// A file's bytes; "<missing>" when it cannot be read.
std::string read_file(const std::filesystem::path& path);

struct CommandResult {
  int status = -1;     // exit status; 128 + n after signal n; -1 when it could not run
  std::string output;  // standard output (and standard error when merged)
};

// Runs a command with /bin/sh, no standard input; standard error is dropped or
// merged into the output.
CommandResult run_command(const std::string& command, bool merge_errors = false);

// Runs a command as run_command does: whether it exited 0, and its output.
bool shell(const std::string& command, std::string* output = nullptr);

// Why a test cannot run here: a tool that scripts/setup installs is missing
// (nothing when it is there). Such a test is skipped outside CI and fails in CI.
std::optional<std::string> missing_tool(const std::string& tool);

// Whether the tests run in CI (CI=true).
bool in_ci();

}  // namespace testing_support
