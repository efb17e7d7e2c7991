// File: notes.h
// The end-of-run notes: the diagnostic lines and the warnings of a run, kept
// while it runs and written to standard error once it has ended and the display
// has finished, so that on a terminal they stand below the screen and in the
// transcript mode they never enter the transcript.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/text.h"

namespace rt {

// The notes of one run.
struct Notes {
  std::vector<std::string> lines;   // in the order made; UTF-8, without a line end
  std::vector<std::string> warned;  // the kinds of warning kept so far
};

// Keeps one diagnostic line (what failed, where, why) for the end of the run.
void note_diagnostic(std::string_view line);
// Whether no warning of this kind has been kept in this run: the test to make
// before composing one.
bool warning_due(std::string_view kind);
// Keeps "warning: " and the text, unless a warning of the same kind is kept already.
void warn_once(std::string_view kind, std::string_view text);
// A text of the PC's code page as the screen shows it, in UTF-8, for a note that
// quotes a file's bytes: no control byte of the file reaches the terminal.
// Example: note_glyphs("A\x1b[2J") is "A←[2J".
std::string note_glyphs(TextView text);
// The program's name as its messages give it: the module's name in small letters
// without its blanks. Example: program_name("SIFTER  ") is "sifter".
std::string program_name(const char* module_name);
// Writes the notes to standard error, a line each, after the program's name.
void write_notes(const Notes& notes, const char* module_name);

}  // namespace rt
