#pragma once
// One case of the differential check: the same program run on the same
// input twice, once with TALVOREN_PLAIN_ROUTES=1 and once without, each
// time interactively through the key script (with a screenshot at the end)
// and once more as an export of the table and the SVG figures. Everything
// the runs leave is compared byte for byte: exit status, standard output
// and error, every screen (PNG) and text dump, the store, the rewritten
// data file and its backup, and the exports.

#include <filesystem>
#include <string>
#include <vector>

#include "random_cases.h"

namespace talvoren::differential {

// What differed, one line each; empty when the two routes agree.
std::vector<std::string> differencesOf(const std::filesystem::path& program, const WholeRunCase& run,
                                       const std::filesystem::path& scratch);

// A case as a directory of its own (dados.dat, keys.txt, perhaps store.txt,
// format.txt), and back.
void saveCase(const WholeRunCase& run, const std::filesystem::path& dir);
WholeRunCase loadCase(const std::filesystem::path& dir);

} // namespace talvoren::differential
