#pragma once
// Notices on standard error before the screen opens. They change nothing of
// what the run does.

#include <string>

namespace talvoren {

struct ResultsStore;

// Results left in the store by an earlier run, and a data file whose lines
// end in a line feed alone. A store that cannot be read as results stops
// the run here, before anything is changed.
void printStartupNotices(const std::string& dataFileName, const ResultsStore& store);

} // namespace talvoren
