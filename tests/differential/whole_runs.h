#pragma once
// One case of the differential check: the same program run on the same
// input twice, once with TALVOREN_PLAIN_ROUTES=1 and once without (or two
// builds of it, each with its fast routes), each time interactively through the key script (with a screenshot at the end)
// and once more as an export of the table and the SVG figures. Everything
// the runs leave is compared byte for byte: exit status, standard output
// and error, every screen (PNG) and text dump, the store, the rewritten
// data file and its backup, and the exports.

#include <filesystem>
#include <string>
#include <vector>

#include "random_cases.h"

namespace talvoren::differential {

// One side of a comparison: a build of the program, and its routes.
struct ProgramRoutes {
    std::filesystem::path program;
    bool plain = false;
};

// What differed between the two sides, one line each; empty when they agree.
std::vector<std::string> differencesOf(const ProgramRoutes& first, const ProgramRoutes& second,
                                       const WholeRunCase& run, const std::filesystem::path& scratch);

// A case as a directory of its own (dados.dat, keys.txt, perhaps store.txt,
// format.txt), and back.
void saveCase(const WholeRunCase& run, const std::filesystem::path& dir);
WholeRunCase loadCase(const std::filesystem::path& dir);

} // namespace talvoren::differential
