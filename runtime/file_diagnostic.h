// File: file_diagnostic.h
// The diagnostic line of a run that ends with a report, for the sysop among
// the run's notes on standard error: for a file that failed, its DOS name, its
// host path, the operation and the host's reason; else the message. The report
// itself stays as it is on the screen and in the transcript.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos_files.h"
#include "runtime/text.h"

namespace rt {

struct Run;

// Notes a file call that failed with code, before the error is raised: the
// file's DOS name, the operation and what the host said of its last failure.
void note_file_failure(const Text& dos_name, const char* operation, uint16_t code,
                       const platform::DosFiles& files);

// The operation of opening a file in a mode, as the diagnostic names it.
const char* open_operation(int mode);

// The diagnostic of the report the run ended with, as a note (the program's
// name goes in front when the notes are written):
//   C:\POSTMAKR.CFG (./POSTMAKR.CFG): open for input: No such file or directory
//   Overflow
// "" when the run ended without a report (a normal end, a break), and for a
// report that is no file's failure when the program kept a diagnostic of its
// own for it (POSTMAKR's log line it cannot cut).
std::string report_diagnostic(const Run& run);

// Keeps report_diagnostic among the run's notes, when there is one. Called
// once the run's end sequence is over, so that it tells of the last report.
void note_report_diagnostic(Run& run);

}  // namespace rt
