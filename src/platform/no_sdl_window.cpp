/*
 * Answers for the window presenter in a build without SDL2: windowSupportBuiltIn returns false, so
 * decidePresenter refuses a requested window, and an automatic choice falls through to the
 * terminal or a refusal.
 */
#include "platform/presenter.h"
#include "platform/run_stop.h"
#include "platform/sdl_window_presenter.h"

namespace talvoren {

namespace {

const char* const noWindowSupport =
    "Este TALVOREN foi construído sem suporte a janelas; use --display=terminal ou --display=headless";

} // namespace

bool windowSupportBuiltIn() { return false; }

std::string windowLibraryFault() { return "construído sem SDL2"; }

bool windowServerAnswers() { return false; }

std::unique_ptr<Presenter> makeWindowPresenter(const std::string&, const std::vector<std::string>&)
{
    stopRunWithStatus(noWindowSupport, static_cast<int>(ExitStatus::Usage));
}

} // namespace talvoren
