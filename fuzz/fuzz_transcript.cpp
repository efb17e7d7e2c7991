// File: fuzz_transcript.cpp
// Arbitrary bytes printed on the screen (each LF ends a print statement, every
// other one made with print_line) while the screen is written as a
// transcript: whatever the bytes do on the screen, the transcript is valid
// UTF-8 made of glyphs and line ends only, so no byte of a data file can reach
// the host terminal as a control.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "fuzz/fuzz_run.h"
#include "platform/transcript_display.h"
#include "runtime/print.h"

namespace {

// The code point of the UTF-8 sequence at s[i], or -1 when it is malformed;
// i moves past it.
long next_code_point(const std::string& s, size_t& i) {
  uint8_t b = static_cast<uint8_t>(s[i++]);
  if (b < 0x80) return b;
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  if (extra < 0 || b > 0xF4) return -1;
  long cp = b & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    if (i == s.size() || (static_cast<uint8_t>(s[i]) & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (static_cast<uint8_t>(s[i++]) & 0x3F);
  }
  static const long kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  return cp;
}

std::string read_all(int fd) {
  std::string out;
  ::lseek(fd, 0, SEEK_SET);
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int fd = ::memfd_create("transcript", 0);
  if (fd < 0) fuzzing::finding("no memory file for the transcript");
  if (::ftruncate(fd, 0) != 0) fuzzing::finding("the transcript's memory file cannot be emptied");
  ::lseek(fd, 0, SEEK_SET);
  {
    platform::TranscriptDisplay display(fd);
    platform::ScriptedKeyboard keyboard;
    fuzzing::ChoppyFiles files;
    rt::Run run(display, keyboard, files);
    rt::RunScope scope(run);
    std::string text(reinterpret_cast<const char*>(data), size);
    bool odd_line = false;
    for (size_t start = 0; start <= text.size();) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      const std::string_view line = std::string_view(text).substr(start, end - start);
      if (odd_line) {  // the statement as one call, the way GLEANLOG shows its lines
        rt::print_line(rt::screen_sink(), line);
      } else {
        rt::print_text(rt::screen_sink(), line);
        rt::print_end_line(rt::screen_sink());
      }
      odd_line = !odd_line;
      start = end + 1;
    }
    display.finish();
  }
  std::string transcript = read_all(fd);
  for (size_t i = 0; i < transcript.size();) {
    long cp = next_code_point(transcript, i);
    if (cp < 0) fuzzing::finding("the transcript is not valid UTF-8");
    if (cp == '\n') continue;
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0))
      fuzzing::finding("a control character in the transcript");
  }
  return 0;
}
