#pragma once
// Chooses where the run is shown and where its keys come from.

#include <memory>
#include <string>
#include <vector>

#include "platform/output_guard.h"

namespace talvoren {

struct Presenter;
struct RunOptions;

// A key script (--keys, or standard input for --display=headless) gives a
// headless presenter; otherwise a window or the terminal. A snapshot of the
// script that would be written over a guarded file stops the run at once.
// The window also shows the start-up notices.
std::unique_ptr<Presenter> presenterForRun(const RunOptions& options, const std::string& dataFileName,
                                           const GuardedFiles& guarded, const std::vector<std::string>& notices);

} // namespace talvoren
