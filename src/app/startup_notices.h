#pragma once
// Notices on standard error before the screen opens (and in the window). They change nothing of
// what the run does.

#include <string>
#include <vector>

namespace talvoren {

struct ResultsStore;

// Results left in the store by an earlier run, a data file that mixes line
// ends of CR LF and LF alone, and one whose end mark has more after it. A
// store that cannot be read as results stops the run here, before anything
// is changed.
// Each notice is one line without its line end; the caller prints them, and
// the window shows them too.
std::vector<std::string> startupNotices(const std::string& dataFileName, const ResultsStore& store, bool plainRoutes);

} // namespace talvoren
