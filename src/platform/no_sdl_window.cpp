#include "platform/presenter.h"
#include "platform/run_stop.h"
#include "platform/sdl_window_presenter.h"

namespace talvoren {

bool windowSupportBuiltIn() { return false; }

bool windowServerAnswers() { return false; }

std::unique_ptr<Presenter> makeWindowPresenter(const std::string&)
{
    stopRunWithStatus("Este TALVOREN foi construído sem suporte a janelas; use --display=terminal ou --display=headless",
                      static_cast<int>(ExitStatus::Usage));
}

} // namespace talvoren
