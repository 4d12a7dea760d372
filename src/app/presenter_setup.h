#pragma once
// Chooses where the run is shown and where its keys come from.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/key_script.h"
#include "platform/output_guard.h"

namespace talvoren {

struct Presenter;
struct RunOptions;

// The key script of a headless run (--keys, or standard input for
// --display=headless), read before the run starts so that every snapshot it
// names is made sure of first: one that would be written over a guarded
// file, or where nothing can be written, stops the run with exit status 2.
// Nothing for a run with a screen.
std::optional<KeyScript> keyScriptForRun(const RunOptions& options, const GuardedFiles& guarded);

// A key script gives a headless presenter; otherwise a window or the
// terminal. The window also shows the start-up notices.
std::unique_ptr<Presenter> presenterForRun(const RunOptions& options, std::optional<KeyScript> script,
                                           const std::string& dataFileName, const std::vector<std::string>& notices);

} // namespace talvoren
