// File: e2e.h
// Runs a built program as a script would: in a directory, answers on standard
// input, transcript on standard output, exit status back.
#pragma once

#include <string>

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

// The path of a built program.
std::string tool_path(const std::string& tool);

}  // namespace testing_support
