#include "platform/presenter_choice.h"

#include <unistd.h>

#include <string>

#include "platform/presenter.h"
#include "platform/run_stop.h"
#include "platform/sdl_window_presenter.h"
#include "platform/terminal_presenter.h"

namespace talvoren {

namespace {

// The ways to run without the screen that was asked for. Headless alone is
// none: with no key script it only ends, the script having run out.
const std::string inTheTerminal = "use --display=terminal, ou --keys=ARQUIVO com um roteiro de teclas";
const std::string inATerminal = "rode o programa num terminal, ou use --keys=ARQUIVO com um roteiro de teclas";

const std::string noScreenMessage =
    "Nenhuma tela disponível: não há servidor gráfico e a entrada e a saída padrão não são um terminal; " +
    inATerminal;

} // namespace

PresenterDecision decidePresenter(DisplayChoice choice, const DisplaySurroundings& surroundings)
{
    const bool terminal = surroundings.standardInputIsTerminal && surroundings.standardOutputIsTerminal;
    switch (choice) {
    case DisplayChoice::Headless:
        return {PresenterKind::Headless, {}};
    case DisplayChoice::Window:
        if (!surroundings.windowSupport)
            return {PresenterKind::Refused, "Este TALVOREN foi construído sem suporte a janelas; " + inTheTerminal};
        if (!surroundings.windowLibraryFault.empty())
            return {PresenterKind::Refused, "Não foi possível carregar a biblioteca de janelas (" +
                                                surroundings.windowLibraryFault + "); " + inTheTerminal};
        if (!surroundings.windowServer)
            return {PresenterKind::Refused, "Nenhum servidor gráfico respondeu; " + inTheTerminal};
        return {PresenterKind::Window, {}};
    case DisplayChoice::Terminal:
        if (!terminal)
            return {PresenterKind::Refused, "A entrada e a saída padrão não são um terminal; " + inATerminal};
        return {PresenterKind::Terminal, {}};
    case DisplayChoice::Auto:
        break;
    }
    if (surroundings.windowSupport && surroundings.windowServer && surroundings.windowLibraryFault.empty())
        return {PresenterKind::Window, {}};
    if (terminal)
        return {PresenterKind::Terminal, {}};
    return {PresenterKind::Refused, noScreenMessage};
}

std::unique_ptr<Presenter> makePresenter(DisplayChoice choice, const std::string& windowTitle,
                                         const std::vector<std::string>& notices)
{
    // The fields start as false or empty, so a question that is not asked below counts as "not
    // there".
    DisplaySurroundings surroundings;
    surroundings.windowSupport = windowSupportBuiltIn();
    surroundings.standardInputIsTerminal = ::isatty(STDIN_FILENO) == 1;
    surroundings.standardOutputIsTerminal = ::isatty(STDOUT_FILENO) == 1;
    if (surroundings.windowSupport && (choice == DisplayChoice::Auto || choice == DisplayChoice::Window)) {
        // The window library is loaded only here: when a display server is
        // named, and to say why no window can be had when one was asked for.
        // A run that never wants a window never pays for loading it.
        surroundings.windowServer = windowServerAnswers();
        // Under Auto the fault stays empty even when no server answers; windowServer being false
        // is enough to move on to the terminal.
        if (choice == DisplayChoice::Window && !surroundings.windowServer)
            surroundings.windowLibraryFault = windowLibraryFault();
    }
    const PresenterDecision decision = decidePresenter(choice, surroundings);
    switch (decision.kind) {
    case PresenterKind::Window:
        return makeWindowPresenter(windowTitle, notices);
    case PresenterKind::Terminal:
        return makeTerminalPresenter(STDIN_FILENO, STDOUT_FILENO);
    case PresenterKind::Headless:
        // No presenter is a valid answer here, so the caller must test for null.
        return nullptr;
    case PresenterKind::Refused:
        break;
    }
    // Reached only for a refusal. The call throws, so no value has to be returned after it.
    stopRunWithStatus(decision.refusal, static_cast<int>(ExitStatus::Usage));
}

} // namespace talvoren
