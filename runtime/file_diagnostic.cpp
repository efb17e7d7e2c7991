// File: file_diagnostic.cpp
// What failed in a run, noted as file calls fail, and the one diagnostic line
// made of it when the run ends with a report.
#include "runtime/file_diagnostic.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "runtime/errors.h"
#include "runtime/frame.h"
#include "runtime/run.h"
#include "runtime/textfile.h"

namespace rt {

namespace {

ReportDetail g_detail = nullptr;  // the program's own detail, when it has one

// The program's name as the shell knows it: the module's name in small letters,
// without its padding.
std::string program_name(const ModuleRecord& module) {
  std::string name(module.name, 8);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace

void set_report_detail(ReportDetail detail) {
  g_detail = detail;
}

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

std::string report_diagnostic(const Run& run) {
  const uint16_t code = run.frame.error_code;
  if (code == 0 || code > 255 || run.frame.module == nullptr) return {};  // no statement report
  std::string line = program_name(*run.frame.module) + ": ";
  if (g_detail != nullptr) {
    std::string detail = g_detail(code);
    if (!detail.empty()) return line + detail;
  }
  const FileFailure& failure = run.channels.failure;
  if (failure.code != code || failure.host.reason.empty()) return line + error_message(code);
  line += failure.dos_name;
  if (!failure.host.path.empty()) line += " (" + failure.host.path + ")";
  return line + ": " + failure.operation + ": " + failure.host.reason;
}

void write_report_diagnostic(const Run& run) {
  std::string line = report_diagnostic(run);
  if (line.empty()) return;
  line += '\n';
  std::fflush(stdout);
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace rt
