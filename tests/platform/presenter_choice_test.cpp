// Which presenter a run gets for each --display choice on each kind of
// machine, and the interruption messages.

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "platform/interruption.h"
#include "platform/presenter_choice.h"

namespace talvoren {
namespace {

TEST(PresenterChoice, EveryChoiceOnEveryMachine)
{
    struct Case {
        DisplayChoice choice;
        DisplaySurroundings surroundings; // support, server, stdin tty, stdout tty
        PresenterKind expected;
    };
    const DisplaySurroundings desktop{true, true, true, true};
    const DisplaySurroundings desktopPiped{true, true, false, false};
    const DisplaySurroundings ssh{true, false, true, true};
    const DisplaySurroundings noSdlSsh{false, false, true, true};
    const DisplaySurroundings script{true, false, false, true};
    const DisplaySurroundings outputPiped{true, false, true, false};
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
        {DisplayChoice::Terminal, desktop, PresenterKind::Terminal},
        {DisplayChoice::Terminal, desktopPiped, PresenterKind::Refused},
        {DisplayChoice::Terminal, script, PresenterKind::Refused},
        {DisplayChoice::Headless, desktop, PresenterKind::Headless},
        {DisplayChoice::Headless, script, PresenterKind::Headless},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const PresenterDecision decision = decidePresenter(cases[i].choice, cases[i].surroundings);
        EXPECT_EQ(decision.kind, cases[i].expected) << "case " << i;
        EXPECT_EQ(decision.refusal.empty(), decision.kind != PresenterKind::Refused) << "case " << i;
    }
}

TEST(PresenterChoice, NoScreenAtAllNamesTheWaysToRunWithoutOne)
{
    const PresenterDecision decision = decidePresenter(DisplayChoice::Auto, {true, false, false, false});
    ASSERT_EQ(decision.kind, PresenterKind::Refused);
    EXPECT_NE(decision.refusal.find("--keys"), std::string::npos);
    EXPECT_NE(decision.refusal.find("--display=headless"), std::string::npos);
    EXPECT_EQ(decision.refusal.find('\n'), std::string::npos);
}

TEST(Interruption, OneLinePerSignal)
{
    EXPECT_EQ(interruptionMessage(SIGINT), "Interrompido pelo usuário");
    EXPECT_EQ(interruptionMessage(SIGTERM), "Interrompido (sinal 15)");
    EXPECT_EQ(interruptionMessage(SIGHUP), "Interrompido (sinal 1)");
}

} // namespace
} // namespace talvoren
