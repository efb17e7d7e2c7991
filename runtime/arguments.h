// File: arguments.h
// The programs' command line in GNU form (-C DIR, --help, --version and each
// program's own options) and the run it asks for; the standard output of the
// runs that scripts use.
#pragma once

#include <span>

#include "runtime/frame.h"
#include "runtime/text.h"

namespace rt {

// A procedure that runs without the screen in place of the main procedure: it
// reads files, writes what it finds to standard output with script_print, and
// returns the exit status (0 and 1 mean what its option says).
using ScriptProcedure = int (*)(TextView value);

// One of a program's own options.
struct ProgramOption {
  const char* name;           // the long option without "--", e.g. "find"
  const char* value_name;     // its value in the usage line, e.g. "NAME"; nullptr: none
  ScriptProcedure procedure;  // what the option runs, given the value
};

// What a program's command line may hold, and what it runs.
struct ProgramCommand {
  const ModuleRecord& module;
  void (*main_procedure)();                // the program itself, with the screen
  const char* help_text;                   // what --help writes
  std::span<const ProgramOption> options;  // the program's own options
};

// Reads the command line and does what it asks: the help, the version, or the
// program in the start directory (-C DIR), with its main procedure or with the
// procedure of the option given. A wrong command line is named on standard
// error with the usage and exit status 2; so is standard output that cannot be
// written. Returns the exit status.
int program_main(int argc, char** argv, const ProgramCommand& command);

// Writes text to standard output as the screen shows it (UTF-8 glyphs, no
// control byte), for script procedures.
void script_print(TextView text);
// Ends the line on standard output.
void script_end_line();

}  // namespace rt
