/*
 * Picks between a scripted run without a screen and one with a window or the terminal: the first
 * function reads the key script, and its mere presence makes the second build the headless
 * presenter.
 */
#include "app/presenter_setup.h"

#include "app/options.h"
#include "platform/headless_presenter.h"
#include "platform/presenter.h"
#include "platform/presenter_choice.h"
#include "platform/window_layout.h"

namespace talvoren {

std::optional<KeyScript> keyScriptForRun(const RunOptions& options, const GuardedFiles& guarded)
{
    // Auto counts as a screen here too, so a key file is read only when display has already been
    // set to Headless.
    if (options.display != DisplayChoice::Headless)
        return std::nullopt;
    KeyScript script = readKeyScript(options.keyScriptFile);
    for (const std::string& snapFile : script.snapFiles) {
        refuseGuardedOutput(guarded, snapFile);
        refuseUnwritableOutput(snapFile, OutputWriting::InPlace);
    }
    return script;
}

std::unique_ptr<Presenter> presenterForRun(const RunOptions& options, std::optional<KeyScript> script,
                                           const std::string& dataFileName, const std::vector<std::string>& notices)
{
    if (script)
        return std::make_unique<HeadlessPresenter>(std::move(*script));
    // A window or the terminal, or a stop that says why neither can be had.
    return makePresenter(options.display, windowTitleFor(dataFileName), notices);
}

} // namespace talvoren
