// Key scripts: the tokens, their errors, and how the headless presenter
// answers the polls of a run with them.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/headless_presenter.h"
#include "platform/key_script.h"
#include "platform/png_writer.h"
#include "platform/run_stop.h"
#include "test_support.h"

namespace talvoren {
namespace {

// Built from a character list because the first character is NUL: a C string starting with it
// would give an empty std::string. extended(72) has two characters, NUL and 'H'.
std::string extended(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

// Every key the script yields, one per poll, until it runs out.
std::vector<std::string> keysOf(const std::string& text)
{
    // Parsed outside the try block, so a bad script reaches the test as an error instead of
    // looking like the end of the keys.
    HeadlessPresenter presenter(parseKeyScript(text, "keys.txt"));
    Display display;
    std::vector<std::string> keys;
    for (;;) {
        try {
            keys.push_back(presenter.pollKey(display));
        } catch (const RunStop&) {
            // The presenter reports the end of the script by throwing, the loop's only way out; an
            // empty string is an idle poll and is collected like a key.
            return keys;
        }
    }
}

TEST(ParseKeyScript, EveryKeywordGivesItsKey)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"UP", extended(72)},   {"DOWN", extended(80)}, {"LEFT", extended(75)}, {"RIGHT", extended(77)},
        {"HOME", extended(71)}, {"END", extended(79)},  {"PGUP", extended(73)}, {"PGDN", extended(81)},
        {"ENTER", "\r"},        {"ESC", "\x1b"},        {"IDLE", ""},
        {"M", "M"},             {"g", "g"},             {"+", "+"},             {"-", "-"},
        {"7", "7"},             {"x", "x"},
    };
    // Each token is a script of its own, so the one-element list also shows that it yields no
    // second key.
    for (const auto& [token, key] : cases)
        EXPECT_EQ(keysOf(token), std::vector<std::string>{key}) << token;
}

TEST(ParseKeyScript, TokensAreSeparatedByAnyWhiteSpaceAndCommentsAreSkipped)
{
    // A '#' begins a comment even inside a token: "P#F" gives P, and F is dropped up to the line
    // end. A comment that ends with the text rather than a newline is accepted as well.
    EXPECT_EQ(keysOf("M\tG\r\n  # DOWN ENTER\nP#F\n\n  # last line without end"),
              (std::vector<std::string>{"M", "G", "P"}));
}

TEST(ParseKeyScript, SnapshotFileNamesStandApartInTheOrderOfTheirSteps)
{
    // The first SNAP has its file name on the next line, since a line end is white space like any
    // other. Names are no steps of their own: five steps and three names, the first name going to
    // the first snapshot step and so on.
    const KeyScript script = parseKeyScript("M\n# note\n\nSNAP\n a.png G SNAPTEXT b.txt SNAP c.png", "keys.txt");
    const std::vector<KeyStepKind> kinds{KeyStepKind::Character, KeyStepKind::Snap, KeyStepKind::Character,
                                         KeyStepKind::SnapText, KeyStepKind::Snap};
    // An assertion, because the loop below indexes steps by the expected count.
    ASSERT_EQ(script.steps.size(), kinds.size());
    for (std::size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(script.steps[i].kind, kinds[i]) << "step " << i;
    EXPECT_EQ(script.snapFiles, (std::vector<std::string>{"a.png", "b.txt", "c.png"}));
    EXPECT_EQ(script.name, "keys.txt");
}

TEST(ParseKeyScript, BadTokensStopTheRunWithTheirLineAndStatusTwo)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"M\n\nFOO G", "keys.txt:3: unknown key \"FOO\""},
        {"up", "keys.txt:1: unknown key \"up\""},
        {"Enter", "keys.txt:1: unknown key \"Enter\""},
        {"M\r\n# DOWN\n\tIDLEX", "keys.txt:3: unknown key \"IDLEX\""},
        {"M G\nSNAPTEXT", "keys.txt:2: SNAPTEXT needs a file name"},
        {"M SNAP # the name is in the comment", "keys.txt:1: SNAP needs a file name"},
    };
    for (const auto& [text, message] : cases) {
        try {
            parseKeyScript(text, "keys.txt");
            ADD_FAILURE() << "no stop for: " << text;
        } catch (const RunStop& stop) {
            EXPECT_EQ(stop.message, message);
            // The script's name is already in the message, so the separate file name stays empty.
            EXPECT_EQ(stop.fileName, "");
            EXPECT_EQ(stop.exitStatus, 2);
        }
    }
}

// If no stop comes, the failure is recorded and an empty RunStop returned, so the caller's own
// checks still run.
RunStop stopOfPoll(HeadlessPresenter& presenter, Display& display)
{
    try {
        presenter.pollKey(display);
    } catch (const RunStop& stop) {
        return stop;
    }
    ADD_FAILURE() << "the poll did not stop the run";
    return {};
}

TEST(HeadlessPresenter, EndOfScriptStopsWithStatusThree)
{
    // The number is how many polls are answered before the end: "M IDLE" answers two, a comment
    // none.
    const std::vector<std::pair<std::string, int>> cases{{"", 0}, {"# only a comment\n", 0}, {"M IDLE", 2}};
    for (const auto& [text, polls] : cases) {
        HeadlessPresenter presenter(parseKeyScript(text, "keys.txt"));
        Display display;
        // The free function pollKey is given only the display, so the presenter must be attached
        // before the loop.
        display.presenter = &presenter;
        for (int i = 0; i < polls; ++i)
            EXPECT_NO_THROW(pollKey(display)) << text;
        const RunStop stop = stopOfPoll(presenter, display);
        EXPECT_EQ(stop.message, "key script ended");
        EXPECT_EQ(stop.exitStatus, 3);
    }
}

TEST(HeadlessPresenter, SnapshotsShowTheScreenAtThePollThatReachesThem)
{
    testing::TempDir dir;
    const std::string png = (dir / "report.png").string();
    const std::string text = (dir / "report.txt").string();
    // The paths become tokens of the script, so they must contain no white space and no '#'.
    HeadlessPresenter presenter(parseKeyScript("M SNAP " + png + " SNAPTEXT " + text + " G", "keys.txt"));
    Display display;
    graphicsMode(display);

    EXPECT_EQ(presenter.pollKey(display), "M");
    EXPECT_FALSE(std::filesystem::exists(png));
    // What the M command draws before its report waits for a key.
    setPixel(display, 10, 20, 1);
    printText(display, "Media", LineEnd::Stay);
    // One poll takes both snapshots on its way to G, so they show what was drawn since the poll
    // that gave M.
    EXPECT_EQ(presenter.pollKey(display), "G");

    const ScreenPixels shot = readScreenPng(png);
    EXPECT_EQ(shot, display.pixels);
    // The text snapshot has 25 line ends, one for each row, with no trailing blanks: "Media" and
    // 24 empty rows.
    EXPECT_EQ(testing::readFileBytes(text), "Media\n" + std::string(24, '\n'));
}

TEST(HeadlessPresenter, AFinalSnapshotIsWrittenBeforeTheScriptEnds)
{
    testing::TempDir dir;
    const std::string text = (dir / "last.txt").string();
    // No key follows the snapshot, so the poll that finds the script at its end must write the
    // file before it throws.
    HeadlessPresenter presenter(parseKeyScript("F SNAPTEXT " + text, "keys.txt"));
    Display display;
    EXPECT_EQ(presenter.pollKey(display), "F");
    printText(display, "fim", LineEnd::NewLine);
    const RunStop stop = stopOfPoll(presenter, display);
    EXPECT_EQ(stop.exitStatus, 3);
    EXPECT_EQ(testing::readFileBytes(text), "fim\n" + std::string(24, '\n'));
}

TEST(HeadlessPresenter, IdleIsOnePollWithoutAKey)
{
    // Idle steps in a row are not merged: five tokens answer five polls.
    EXPECT_EQ(keysOf("IDLE M IDLE IDLE G"), (std::vector<std::string>{"", "M", "", "", "G"}));
}

} // namespace
} // namespace talvoren
