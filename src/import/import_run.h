#pragma once
// The run of --import=TABLE NEWFILE: the table read, its site means chosen,
// the new data file written through the file replacement, one summary on
// standard error. No results store, no lock, no display.

#include <string>

#include "import/site_means.h"

namespace talvoren {

struct ImportRequest {
    std::string tableFile;
    std::string newFile;
    TiltChoice tilt = TiltChoice::EachSite;
    bool plainRoutes = false; // the cells, numbers and texts by their plain routes (see run_switches.h)
};

// Returns the exit status: 2 when NEWFILE exists (nothing is written), 1
// for a table that cannot be read or yields no site mean, else 0.
int runImport(const ImportRequest& request);

} // namespace talvoren
