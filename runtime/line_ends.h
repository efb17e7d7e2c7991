// File: line_ends.h
// The warning for a text file written with LF alone at its line ends, which the
// item reader takes as one long line.
#pragma once

#include "runtime/text.h"

namespace rt {

// Warns, once per file in a run, when the first line end in the first block of
// the disk file name (512 bytes, up to a Ctrl-Z) is an LF without a CR before
// it. A look at that block only: nothing is read per line, and a file that
// cannot be read or a device is left to the channel that opens it.
void warn_of_lf_line_ends(TextView name);

}  // namespace rt
