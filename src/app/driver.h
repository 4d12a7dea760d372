#pragma once
// The program's spine: start-up, the first pass over the data file with the
// collection state machine, the selection loop's outcomes, and the finish.

#include <string>
#include <vector>

namespace talvoren {

// The whole program for the given command-line arguments (without the
// program name); returns the process exit status.
int runMain(const std::vector<std::string>& arguments);

} // namespace talvoren
