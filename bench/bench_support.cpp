// File: bench_support.cpp
// The shared run and the generated data of the micro-benchmarks.
#include "bench/bench_support.h"

#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace bench {

// The members are built in the header's declaration order, not in the order of this list, so the
// display, the files and the keyboard must stay declared before run_, which is given them here.
// With no files passed, files_ stays null and the run uses memory_files.
BenchRun::BenchRun(std::unique_ptr<platform::Display> display,
                   std::unique_ptr<platform::DosFiles> files)
    : display_(display ? std::move(display) : std::make_unique<platform::MemoryDisplay>()),
      files_(std::move(files)),
      run_(*display_, keyboard_, files_ ? *files_ : memory_files),
      scope_(run_) {}

// Destruction runs backwards through the members: scope_ goes before run_, and run_ before the
// display, keyboard and files it was given.
BenchRun::~BenchRun() = default;

namespace {

// A small linear congruential generator: the same data on every machine.
class Numbers {
 public:
  // The state wraps modulo 2 to the 32nd and its low 16 bits are dropped, because they repeat with
  // short periods. below must not be 0. The first call gives 16838 % below, so next(40) starts
  // with 38.
  unsigned next(unsigned below) {
    state_ = state_ * 1103515245u + 12345u;
    return (state_ >> 16) % below;
  }

 private:
  // Each log function makes its own generator from this seed, so a shorter log is the beginning of
  // a longer one.
  unsigned state_ = 1;
};

const char* const kNames[] = {"JOHN DOE", "MARY SMITH", "ALAN JONES", "SUE BAKER", "BOB MILLER"};
const char* const kStems[] = {"GAME", "UTIL", "DOC", "PIC", "SND"};
const char* const kExtensions[] = {"ZIP", "ARC", "LZH", "TXT", "EXE"};

// Cuts or pads to exactly 64 bytes with no line end, so that records can be found by position
// alone.
std::string record(const std::string& text) {
  std::string r = text.substr(0, 64);
  r.resize(64, ' ');
  return r;
}

}  // namespace

std::string upload_log(int n) {
  Numbers numbers;
  std::string log;
  char line[160];
  for (int i = 0; i < n; ++i) {
    std::snprintf(line, sizeof line,
                  "C:\\BBS\\UPLOADS\\%s%04u.%s  %s  ?\?-?\?-?\?\?\?  %02u:%02u %s\r\n",
                  kStems[numbers.next(5)], numbers.next(10000), kExtensions[numbers.next(5)],
                  kNames[numbers.next(5)], 1 + numbers.next(12), numbers.next(60),
                  numbers.next(2) ? "PM" : "AM");
    log += line;
  }
  return log;
}

std::string caller_log(int n) {
  Numbers numbers;
  std::string log;
  char text[160];
  for (int i = 0; i < n; ++i) {
    // Of 40 values, 0 to 4 give a caller, 5 to 12 an upload and the other 27 a logon line.
    unsigned kind = numbers.next(40);
    if (kind < 5) {
      std::snprintf(text, sizeof text, "%s from ANYTOWN, ST", kNames[numbers.next(5)]);
    } else if (kind < 13) {
      std::snprintf(text, sizeof text, " %s%04u.%s >> uploaded << %u:%02u PM  %u blks",
                    kStems[numbers.next(5)], numbers.next(10000), kExtensions[numbers.next(5)],
                    1 + numbers.next(12), numbers.next(60), 1 + numbers.next(999));
    } else {
      std::snprintf(text, sizeof text, "  Logged on at %u:%02u PM", 1 + numbers.next(12),
                    numbers.next(60));
    }
    log += record(text);
  }
  return log;
}

TempDir::TempDir() {
  // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to a
  // literal.
  char name[] = "/tmp/bbs_bench_XXXXXX";
  if (::mkdtemp(name) == nullptr) std::abort();
  path_ = name;
}

TempDir::~TempDir() {
  std::filesystem::remove_all(path_);
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
  std::FILE* f = std::fopen((path_ + "/" + name).c_str(), "wb");
  if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
  std::fclose(f);
}

int null_fd() {
  // Opened at the first call and shared by all later ones, so a caller must not close it.
  static const int fd = ::open("/dev/null", O_WRONLY);
  return fd;
}

}  // namespace bench
