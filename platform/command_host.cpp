// File: command_host.cpp
// The start directory of -C, and the platform of a run without the screen.
#include "platform/command_host.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// No keys, ever: a wait ends at once as the end of the keys.
class NoKeys : public Keyboard {
 public:
  KeyWait wait_key(KeyEvent&) override { return KeyWait::end; }
  bool key_waiting() override { return false; }
  void flush_typeahead() override {}
};

// The screen of a run without one: at the end its lines go to standard error,
// a row that runs on to the next (a line longer than 80 characters) joined with it.
class ReportDisplay : public GridDisplay {
 public:
  explicit ReportDisplay(std::string program) : program_(std::move(program)) {}
  void finish() override {
    if (finished_) return;
    finished_ = true;
    std::string out, line;
    for (int row = 1; row <= last_nonblank_row(); ++row) {
      line += row_utf8(row);
      if (row < kScreenHeight && row_extent(row) == kScreenWidth) continue;
      if (!line.empty()) out += program_ + ": " + line + "\n";
      line.clear();
    }
    for (const char* p = out.data(); p < out.data() + out.size();) {
      ssize_t done = ::write(STDERR_FILENO, p, static_cast<size_t>(out.data() + out.size() - p));
      if (done < 0 && errno == EINTR) continue;
      if (done <= 0) break;
      p += done;
    }
  }

 private:
  std::string program_;  // put before each line
  bool finished_ = false;
};

}  // namespace

bool enter_start_directory(const std::string& dir, std::string& reason) {
  if (::chdir(dir.c_str()) == 0) return true;
  reason = std::strerror(errno);
  return false;
}

bool make_script_platform(HostPlatform& out, const std::string& program, std::string& error) {
  // A closed standard error must not become the start directory's descriptor;
  // a closed standard output stays closed, so that writing the hits fails.
  open_closed_standard_streams(false);
  out.input_is_console = false;
  out.output_is_console = false;
  out.display = std::make_unique<ReportDisplay>(program);
  out.keyboard = std::make_unique<NoKeys>();
  return open_start_directory_files(out, error);
}

}  // namespace platform
