#pragma once
// Notices on standard error before the screen opens. They change nothing of
// what the run does.

#include <string>

namespace talvoren {

// Results left in the store by an earlier run, and a data file whose lines
// end in a line feed alone.
void printStartupNotices(const std::string& dataFileName);

} // namespace talvoren
