#pragma once
// The runs that only read the data file and write files for other software:
// --export (a table of every site pole), --export-means (a table of the
// saved mean poles) and --plots (SVG figures).

#include <string>

#include "platform/output_guard.h"

namespace talvoren {

struct ExportRequest {
    std::string dataFileName;
    std::string tableFile;      // --export: a table of every site pole ("-" for standard output)
    std::string tableFormat;    // "csv", "magic", or empty: from the table file's ending
    std::string plotsDirectory; // --plots: one SVG figure per collection
    bool plainRoutes = false;   // the reading, the memos and the tables' numbers by their plain routes (see run_switches.h)
    GuardedFiles guarded;       // the data file and the program's own: no output may be one of them
    std::string meansFile;      // --export-means: a table of the saved mean poles ("-" for standard output)
};

// Returns the exit status; stops (bad input, unwritable output) are reported
// on standard error with the same messages as an interactive run.
int runExports(const ExportRequest& request);

} // namespace talvoren
