// File: notes.cpp
// The end-of-run notes: kept in the run, written to standard error at its end.
#include "runtime/notes.h"

#include <algorithm>
#include <cstdio>

#include "platform/cp437.h"
#include "runtime/run.h"

namespace rt {

void note_diagnostic(std::string_view line) {
  current_run().notes.lines.emplace_back(line);
}

// A kind matches only as the whole string, case included. Asking records nothing: the answer turns
// false once warn_once has kept that kind.
bool warning_due(std::string_view kind) {
  const std::vector<std::string>& warned = current_run().notes.warned;
  return std::find(warned.begin(), warned.end(), kind) == warned.end();
}

void warn_once(std::string_view kind, std::string_view text) {
  if (!warning_due(kind)) return;
  Notes& notes = current_run().notes;
  notes.warned.emplace_back(kind);
  notes.lines.push_back("warning: " + std::string(text));
}

std::string note_glyphs(TextView text) {
  std::string glyphs;
  glyphs.reserve(text.size());
  // A plain char may be signed, so without the cast a byte of 80h or above could arrive as a
  // negative number.
  for (char c : text) glyphs += platform::cp437_utf8(static_cast<uint8_t>(c));
  return glyphs;
}

std::string program_name(const char* module_name) {
  std::string program;
  // The name ends at its first blank or at the NUL, so "AB CD" gives "ab"; module_name must not be
  // null.
  for (const char* p = module_name; *p && *p != ' '; ++p) {
    program += static_cast<char>(*p >= 'A' && *p <= 'Z' ? *p - 'A' + 'a' : *p);
  }
  return program;
}

void write_notes(const Notes& notes, const char* module_name) {
  if (notes.lines.empty()) return;
  const std::string program = program_name(module_name);
  std::string out;
  // The lines are joined first, so that they go out in one fwrite.
  for (const std::string& line : notes.lines) out += program + ": " + line + "\n";
  std::fwrite(out.data(), 1, out.size(), stderr);
  std::fflush(stderr);
}

}  // namespace rt
