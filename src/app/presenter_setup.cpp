#include "app/presenter_setup.h"

#include "app/options.h"
#include "platform/headless_presenter.h"
#include "platform/key_script.h"
#include "platform/presenter.h"
#include "platform/presenter_choice.h"
#include "platform/window_layout.h"

namespace talvoren {

namespace {

std::unique_ptr<Presenter> headlessPresenter(const RunOptions& options, const GuardedFiles& guarded)
{
    KeyScript script = readKeyScript(options.keyScriptFile);
    // Every snapshot is made sure of before the run writes anything.
    for (const std::string& snapFile : script.snapFiles)
        refuseGuardedOutput(guarded, snapFile);
    return std::make_unique<HeadlessPresenter>(std::move(script));
}

} // namespace

std::unique_ptr<Presenter> presenterForRun(const RunOptions& options, const std::string& dataFileName,
                                           const GuardedFiles& guarded, const std::vector<std::string>& notices)
{
    if (options.display == DisplayChoice::Headless)
        return headlessPresenter(options, guarded);
    // A window or the terminal, or a stop that says why neither can be had.
    return makePresenter(options.display, windowTitleFor(dataFileName), notices);
}

} // namespace talvoren
