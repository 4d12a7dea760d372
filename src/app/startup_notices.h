#pragma once
// Notices on standard error before the screen opens. They change nothing of
// what the run does.

#include <string>

namespace talvoren {

// Results left in the store by an earlier run, a data file that mixes line
// ends of CR LF and LF alone, and one whose end mark has more after it.
void printStartupNotices(const std::string& dataFileName);

} // namespace talvoren
