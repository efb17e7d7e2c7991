// File: e2e.cpp
#include "tests/support/e2e.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace testing_support {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "bbs-test-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so it needs a writable buffer, and the pattern then
  // holds the real directory name.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
  std::filesystem::path p = std::filesystem::path(path_) / name;
  // The name may hold subdirectories, such as "a/b.txt"; they are made first because ofstream does
  // not create them.
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempDir::read(const std::string& name) const {
  return read_file(std::filesystem::path(path_) / name);
}

bool TempDir::exists(const std::string& name) const {
  return std::filesystem::exists(std::filesystem::path(path_) / name);
}

std::string tool_path(const std::string& tool) {
  return std::string(BBS_BIN_DIR) + "/" + tool;
}

std::string shell_quoted(const std::string& text) {
  std::string out = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
  // quote and reopens it: it's becomes 'it'\''s'.
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives this marker instead of an exception, while an empty file
  // gives an empty string.
  if (!in) return "<missing>";
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

CommandResult run_command(const std::string& command, bool merge_errors) {
  CommandResult result;
  // With input from /dev/null, a command that reads stdin meets end of file instead of waiting on
  // the terminal.
  std::string full = command + (merge_errors ? " 2>&1" : " 2>/dev/null") + " < /dev/null";
  FILE* pipe = ::popen(full.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    result.output.append(buffer, n);
  int status = ::pclose(pipe);
  // As in a shell, death by a signal counts as 128 plus its number: exit 3 gives 3, signal 9 gives
  // 137.
  result.status =
      WIFEXITED(status) ? WEXITSTATUS(status) : (WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1);
  return result;
}

namespace {

std::string drain(int fd) {
  std::string out;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    // Zero is end of file, which comes only when every copy of the pipe's write end is closed.
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  return out;
}

}  // namespace

ToolResult run_tool(const std::string& tool, const std::string& dir, const std::string& input) {
  return run_process({tool_path(tool)}, dir, input);
}

Process start_process(const std::vector<std::string>& argv, const std::string& dir,
                      bool pipe_errors, const std::function<void()>& in_child) {
  // The -1 entries mark an unused error pipe: the child's close loop skips them, and the caller
  // gets -1 as err.
  int in_pipe[2], out_pipe[2], err_pipe[2] = {-1, -1};
  if (::pipe(in_pipe) || ::pipe(out_pipe) || (pipe_errors && ::pipe(err_pipe))) return {};
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in_pipe[0], 0);
    ::dup2(out_pipe[1], 1);
    if (pipe_errors) ::dup2(err_pipe[1], 2);
    // The originals must go once duplicated: a child still holding in_pipe[1] would never see its
    // own stdin end.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
      if (fd >= 0) ::close(fd);
    // No controlling terminal: the program must take the automation path.
    ::setsid();
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    // The hook runs with the streams and directory already set, just before the program replaces
    // the child.
    if (in_child) in_child();
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  if (pipe_errors) ::close(err_pipe[1]);
  // The caller now owns these descriptors and must reap the child.
  return {pid, in_pipe[1], out_pipe[0], err_pipe[0]};
}

ToolResult run_process(const std::vector<std::string>& argv, const std::string& dir,
                       const std::string& input, const std::function<void()>& in_child) {
  Process child = start_process(argv, dir, true, in_child);
  if (child.pid < 0) throw std::runtime_error("the program could not be started");
  // Input is fed from its own thread because pipes hold a limited amount: a child blocked on full
  // output would stop reading, and both sides would wait forever.
  std::thread feeder([&] {
    const char* p = input.data();
    size_t left = input.size();
    while (left > 0) {
      ssize_t n = ::write(child.in, p, left);
      if (n <= 0) break;
      p += n;
      left -= static_cast<size_t>(n);
    }
    ::close(child.in);
  });
  ToolResult result;
  // Errors are drained alongside the output for the same reason.
  std::thread err_reader([&] { result.errors = drain(child.err); });
  result.transcript = drain(child.out);
  // Both threads use the child's descriptors, so they are joined before those are closed.
  err_reader.join();
  feeder.join();
  ::close(child.out);
  ::close(child.err);
  int status = 0;
  ::waitpid(child.pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

bool shell(const std::string& command, std::string* output) {
  CommandResult result = run_command(command);
  if (output != nullptr) *output = result.output;
  return result.status == 0;
}

std::optional<std::string> missing_tool(const std::string& tool) {
  // The shell's own lookup exits 0 when it finds the tool, so an empty optional means it is
  // present.
  if (run_command("command -v " + shell_quoted(tool)).status == 0) return std::nullopt;
  return tool + " is not installed (scripts/setup installs it)";
}

bool in_ci() {
  const char* ci = std::getenv("CI");
  // Only the exact text "true" counts; an unset variable or "1" gives false.
  return ci != nullptr && std::string(ci) == "true";
}

}  // namespace testing_support
