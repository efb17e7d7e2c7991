// File: file_diagnostic.cpp
// What failed in a run, noted as file calls fail, and the diagnostic made of it
// for the run's notes when the run ends with a report.
#include "runtime/file_diagnostic.h"

#include <string>

#include "runtime/errors.h"
#include "runtime/notes.h"
#include "runtime/run.h"
#include "runtime/textfile.h"

namespace rt {

void note_file_failure(const Text& dos_name, const char* operation, uint16_t code,
                       const platform::DosFiles& files) {
  FileFailure& failure = current_run().channels.failure;
  failure.code = code;
  failure.dos_name = dos_name;
  failure.operation = operation;
  failure.host = files.last_failure();
}

const char* open_operation(int mode) {
  switch (static_cast<OpenMode>(mode)) {
    case OpenMode::Input:
      return "open for input";
    case OpenMode::Output:
      return "open for output";
    case OpenMode::Append:
      return "open for append";
    default:
      return "open for random access";
  }
}

namespace {

// Whether the program kept a diagnostic of its own among the notes.
bool has_own_diagnostic(const Notes& notes) {
  for (const std::string& line : notes.lines) {
    if (line.rfind("warning: ", 0) != 0) return true;
  }
  return false;
}

}  // namespace

std::string report_diagnostic(const Run& run) {
  const uint16_t code = run.frame.error_code;
  if (code == 0 || code > 255) return {};  // no statement report
  const FileFailure& failure = run.channels.failure;
  if (failure.code != code || failure.host.reason.empty()) {
    return has_own_diagnostic(run.notes) ? std::string() : std::string(error_message(code));
  }
  // Names are shown as the screen shows their bytes: none reaches the terminal raw.
  std::string line = note_glyphs(failure.dos_name);
  if (!failure.host.path.empty()) line += " (" + note_glyphs(failure.host.path) + ")";
  return line + ": " + failure.operation + ": " + failure.host.reason;
}

void note_report_diagnostic(Run& run) {
  std::string line = report_diagnostic(run);
  if (!line.empty()) run.notes.lines.push_back(std::move(line));
}

}  // namespace rt
