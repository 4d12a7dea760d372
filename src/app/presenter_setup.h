#pragma once
// Chooses where the run is shown and where its keys come from.

#include <memory>
#include <string>

namespace talvoren {

struct Presenter;
struct RunOptions;

// A key script (--keys, or standard input for --display=headless) gives a
// headless presenter; otherwise a window or the terminal.
std::unique_ptr<Presenter> presenterForRun(const RunOptions& options, const std::string& dataFileName);

} // namespace talvoren
