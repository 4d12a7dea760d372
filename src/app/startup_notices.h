#pragma once
// Notices on standard error before the screen opens (and in the window). They change nothing of
// what the run does.

#include <string>
#include <vector>

namespace talvoren {

// Results left in the store by an earlier run, and a data file whose lines
// end in a line feed alone; each notice one line without its line end.
std::vector<std::string> startupNotices(const std::string& dataFileName);

} // namespace talvoren
