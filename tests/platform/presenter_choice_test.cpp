// Which presenter a run gets for each --display choice on each kind of
// machine, and the interruption messages.

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <utility>
#include <vector>

#include "platform/interruption.h"
#include "platform/presenter_choice.h"

namespace talvoren {
namespace {

// Gives decidePresenter a display choice and a described machine, then checks which presenter
// comes out and what a refusal says. The helper machine builds the description from four flags, in
// the order window support, window server, input terminal, output terminal, with an optional fault
// text for the window library. The last test checks the line that interruptionMessage gives for
// each of three signals.
DisplaySurroundings machine(bool windowSupport, bool windowServer, bool inputTerminal, bool outputTerminal,
                            std::string windowLibraryFault = {})
{
    return {windowSupport, windowServer, inputTerminal, outputTerminal, std::move(windowLibraryFault)};
}

TEST(PresenterChoice, EveryChoiceOnEveryMachine)
{
    struct Case {
        DisplayChoice choice;
        DisplaySurroundings surroundings; // support, server, stdin tty, stdout tty
        PresenterKind expected;
    };
    const DisplaySurroundings desktop = machine(true, true, true, true);
    // Neither stream is a terminal here, yet a window needs only the server, so Auto still gives
    // one.
    const DisplaySurroundings desktopPiped = machine(true, true, false, false);
    const DisplaySurroundings ssh = machine(true, false, true, true);
    const DisplaySurroundings noSdlSsh = machine(false, false, true, true);
    // Only the output is a terminal here, and only the input in the next machine. The terminal
    // presenter needs both, so each of them is refused.
    const DisplaySurroundings script = machine(true, false, false, true);
    const DisplaySurroundings outputPiped = machine(true, false, true, false);
    // Window support and a load fault together describe a program that could open windows but
    // whose library does not load. Auto falls back to the terminal, while an explicit Window is
    // refused.
    const DisplaySurroundings noLibrarySsh = machine(true, false, true, true, "libSDL2-2.0.so.0: cannot open");
    const std::vector<Case> cases{
        {DisplayChoice::Auto, desktop, PresenterKind::Window},
        {DisplayChoice::Auto, desktopPiped, PresenterKind::Window},
        {DisplayChoice::Auto, ssh, PresenterKind::Terminal},
        {DisplayChoice::Auto, noSdlSsh, PresenterKind::Terminal},
        {DisplayChoice::Auto, script, PresenterKind::Refused},
        {DisplayChoice::Auto, outputPiped, PresenterKind::Refused},
        {DisplayChoice::Window, desktop, PresenterKind::Window},
        {DisplayChoice::Window, ssh, PresenterKind::Refused},
        {DisplayChoice::Window, noSdlSsh, PresenterKind::Refused},
        {DisplayChoice::Auto, noLibrarySsh, PresenterKind::Terminal},
        {DisplayChoice::Window, noLibrarySsh, PresenterKind::Refused},
        {DisplayChoice::Terminal, desktop, PresenterKind::Terminal},
        {DisplayChoice::Terminal, desktopPiped, PresenterKind::Refused},
        {DisplayChoice::Terminal, script, PresenterKind::Refused},
        {DisplayChoice::Headless, desktop, PresenterKind::Headless},
        {DisplayChoice::Headless, script, PresenterKind::Headless},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const PresenterDecision decision = decidePresenter(cases[i].choice, cases[i].surroundings);
        EXPECT_EQ(decision.kind, cases[i].expected) << "case " << i;
        // Both sides are true for a granted presenter and false for a refusal, so there is a text
        // exactly when the run is refused.
        EXPECT_EQ(decision.refusal.empty(), decision.kind != PresenterKind::Refused) << "case " << i;
        // Headless alone has no keys: it would only end "key script ended".
        if (decision.kind == PresenterKind::Refused) {
            EXPECT_NE(decision.refusal.find("--keys=ARQUIVO"), std::string::npos) << "case " << i;
            EXPECT_EQ(decision.refusal.find("headless"), std::string::npos) << "case " << i;
        }
    }
}

TEST(PresenterChoice, NoScreenAtAllNamesTheWaysToRunWithoutOne)
{
    const PresenterDecision decision = decidePresenter(DisplayChoice::Auto, machine(true, false, false, false));
    ASSERT_EQ(decision.kind, PresenterKind::Refused);
    EXPECT_NE(decision.refusal.find("--keys"), std::string::npos);
    EXPECT_NE(decision.refusal.find("terminal"), std::string::npos);
    // The refusal must fit on one line.
    EXPECT_EQ(decision.refusal.find('\n'), std::string::npos);
}

TEST(PresenterChoice, AWindowLibraryThatCannotBeLoadedIsNamedInTheRefusal)
{
    const std::string fault = "libSDL2-2.0.so.0: cannot open shared object file: No such file or directory";
    const PresenterDecision decision = decidePresenter(DisplayChoice::Window, machine(true, false, true, true, fault));
    ASSERT_EQ(decision.kind, PresenterKind::Refused);
    // The loader's own words must appear unchanged, so that the user sees which library is at
    // fault.
    EXPECT_NE(decision.refusal.find(fault), std::string::npos) << decision.refusal;
    EXPECT_NE(decision.refusal.find("--display=terminal"), std::string::npos) << decision.refusal;
}

TEST(Interruption, OneLinePerSignal)
{
    EXPECT_EQ(interruptionMessage(SIGINT), "Interrompido pelo usuário");
    // SIGINT has its own wording, while the other two signals are told by number.
    EXPECT_EQ(interruptionMessage(SIGTERM), "Interrompido (sinal 15)");
    EXPECT_EQ(interruptionMessage(SIGHUP), "Interrompido (sinal 1)");
}

} // namespace
} // namespace talvoren
