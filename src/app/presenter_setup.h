#pragma once
// Chooses where the run is shown and where its keys come from.

#include <memory>
#include <string>
#include <vector>

namespace talvoren {

struct Presenter;
struct RunOptions;

// A key script (--keys, or standard input for --display=headless) gives a
// headless presenter; otherwise a window, which also shows the start-up
// notices, or the terminal.
std::unique_ptr<Presenter> presenterForRun(const RunOptions& options, const std::string& dataFileName,
                                           const std::vector<std::string>& notices);

} // namespace talvoren
