// File: file_diagnostic.h
// The diagnostic line of a run that ends with a report, for the sysop on
// standard error: the program, and for a file that failed its DOS name, its
// host path, the operation and the host's reason. The report itself stays as
// it is on the screen and in the transcript.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos_files.h"
#include "runtime/text.h"

namespace rt {

struct Run;

// A program's own detail for the diagnostic of a report (the log line it could
// not cut, say), asked for only when its run ends with a report; "" leaves the
// line as the services make it. Registered once, so it costs nothing per line.
using ReportDetail = std::string (*)(uint16_t code);
void set_report_detail(ReportDetail detail);

// Notes a file call that failed with code, before the error is raised: the
// file's DOS name, the operation and what the host said of its last failure.
void note_file_failure(const Text& dos_name, const char* operation, uint16_t code,
                       const platform::DosFiles& files);

// The operation of opening a file in a mode, as the diagnostic names it.
const char* open_operation(int mode);

// The diagnostic line of the report the run ended with, without a line end:
//   postmakr: C:\POSTMAKR.CFG (./POSTMAKR.CFG): open for input: No such file or directory
//   postmakr: Overflow
// "" when the run ended without a report (a normal end, a break).
std::string report_diagnostic(const Run& run);

// Writes report_diagnostic on standard error, when there is one. Called once
// the run's end sequence is over, so on a terminal it lands below the screen.
void write_report_diagnostic(const Run& run);

}  // namespace rt
