#pragma once
// The runs that only read the data file and write files for other software:
// --export (a table of every site pole) and --plots (SVG figures).

#include <string>

namespace talvoren {

struct RunOptions;

// Returns the exit status; stops (bad input, unwritable output) are reported
// on standard error with the same messages as an interactive run.
int runExports(const RunOptions& options);

} // namespace talvoren
