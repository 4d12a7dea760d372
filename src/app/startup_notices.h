#pragma once
// Notices on standard error before the screen opens. They change nothing of
// what the run does.

#include <string>

namespace talvoren {

struct ResultsStore;

// Results left in the store by an earlier run, a data file that mixes line
// ends of CR LF and LF alone, and one whose end mark has more after it. A
// store that cannot be read as results stops the run here, before anything
// is changed.
void printStartupNotices(const std::string& dataFileName, const ResultsStore& store);

} // namespace talvoren
