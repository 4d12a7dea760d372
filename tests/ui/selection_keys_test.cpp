/*
 * Checks handleKey as a step from one state to the next: a SelectionState, a key and the number of
 * entries go in, and a new state, a toggle flag and a command come out. Tests of several passes
 * feed the returned state into the next call, since the move after Enter is carried in
 * advancePending. Entries count from 1, and the empty key stands for a pass without a key.
 */
#include "ui/selection_keys.h"

#include <gtest/gtest.h>

#include "platform/display.h"

namespace talvoren {
namespace {

const std::string up = extendedKey(scanUp);
const std::string down = extendedKey(scanDown);
const std::string left = extendedKey(scanLeft);
const std::string right = extendedKey(scanRight);

SelectionState at(int entry, bool pending = false) { return SelectionState{entry, pending}; }

// Named rules first.

TEST(SelectionKeys, EnterTogglesHereAndMovesDownOnTheNextPass)
{
    // The toggle belongs to entry 2, so the cursor must still be there when this result is used;
    // only the flag records that a move is due.
    KeyResult first = handleKey(at(2), "\r", 5);
    EXPECT_TRUE(first.toggleMark);
    EXPECT_EQ(first.state.currentEntry, 2);
    EXPECT_TRUE(first.state.advancePending);

    KeyResult next = handleKey(first.state, "", 5);
    EXPECT_FALSE(next.toggleMark);
    EXPECT_EQ(next.state.currentEntry, 3);
    EXPECT_FALSE(next.state.advancePending);
}

TEST(SelectionKeys, TwoEntersInARowToggleTwoConsecutiveEntries)
{
    KeyResult first = handleKey(at(1), "\r", 5);
    // Starts at entry 1 with the move pending: the cursor goes to 2, and the new toggle applies
    // there. In the other order entry 1 would be toggled twice.
    KeyResult second = handleKey(first.state, "\r", 5);
    EXPECT_TRUE(second.toggleMark);
    EXPECT_EQ(second.state.currentEntry, 2); // the pending move comes before the toggle
}

TEST(SelectionKeys, DownInThePassAfterEnterMovesOnlyOnceAndUpCancelsTheMove)
{
    SelectionState pending = at(2, true);
    // The pending move and the key together make one step, from 2 to 3 and not to 4.
    EXPECT_EQ(handleKey(pending, down, 5).state.currentEntry, 3);
    EXPECT_EQ(handleKey(pending, up, 5).state.currentEntry, 2);
}

TEST(SelectionKeys, EnterOnTheLastEntryWrapsToTheFirstAfterOneMorePass)
{
    KeyResult toggled = handleKey(at(4), "\r", 4);
    // The wrap waits like an ordinary move: entry 4 of 4 stays current for the toggle and becomes
    // 1 on the following pass.
    EXPECT_EQ(toggled.state.currentEntry, 4);
    EXPECT_EQ(handleKey(toggled.state, "", 4).state.currentEntry, 1);
}

// P and M are command letters, so a Down or Right key judged by its scan code alone would come out
// as NextOrFinish or Mean.
TEST(SelectionKeys, ExtendedKeysNeverReadAsLetters)
{
    // Scan 80 is the code of P, 72 of H, 77 of M, 75 of K.
    for (const std::string& key : {down, up, right, left})
        EXPECT_EQ(handleKey(at(1), key, 3).command, Command::None);
}

TEST(SelectionKeys, WithNoEntriesOnlyCommandsAct)
{
    // An empty table has no entry to move to or mark, so the cursor stays at 1 and Enter must not
    // leave a move pending for a later pass.
    for (const std::string& key : {down, up, right, left, std::string("+"), std::string("-"), std::string("\r")}) {
        KeyResult result = handleKey(at(1), key, 0);
        EXPECT_EQ(result.state.currentEntry, 1);
        EXPECT_FALSE(result.toggleMark);
        EXPECT_FALSE(result.state.advancePending);
    }
    EXPECT_EQ(handleKey(at(1), "m", 0).command, Command::Mean);
    EXPECT_EQ(handleKey(at(1), "P", 0).command, Command::NextOrFinish);
}

// Then every cell: each key from the first, a middle and the last of four
// entries, and from the only entry of a one-entry table.

struct MoveCase {
    // Used only in failure messages, where the raw bytes of a key would be hard to read.
    std::string name;
    std::string key;
    int entries;
    int from;
    int to;
};

TEST(SelectionKeys, CursorMovesFullMatrix)
{
    const MoveCase cases[] = {
        {"down", down, 4, 1, 2},   {"down", down, 4, 2, 3},   {"down", down, 4, 4, 1},
        {"up", up, 4, 1, 4},       {"up", up, 4, 3, 2},       {"up", up, 4, 4, 3},
        {"right", right, 4, 1, 2}, {"right", right, 4, 4, 1}, {"plus", "+", 4, 2, 3},
        {"plus", "+", 4, 4, 1},    {"left", left, 4, 1, 4},   {"left", left, 4, 3, 2},
        {"minus", "-", 4, 1, 4},   {"minus", "-", 4, 2, 1},   {"down", down, 1, 1, 1},
        {"up", up, 1, 1, 1},       {"plus", "+", 1, 1, 1},    {"minus", "-", 1, 1, 1},
        {"none", "", 4, 3, 3},     {"esc", "\x1b", 4, 3, 3},  {"digit", "7", 4, 3, 3},
        {"home", extendedKey(scanHome), 4, 3, 3},
    };
    // Moves wrap at both ends: down from 4 of 4 gives 1, up from 1 gives 4, and with one entry
    // both stay at 1. Keys without a move leave entry 3 current.
    for (const MoveCase& c : cases) {
        KeyResult result = handleKey(at(c.from), c.key, c.entries);
        EXPECT_EQ(result.state.currentEntry, c.to) << c.name << " from " << c.from << " of " << c.entries;
        EXPECT_FALSE(result.toggleMark) << c.name;
        EXPECT_EQ(result.command, Command::None) << c.name;
    }
}

TEST(SelectionKeys, CommandLettersInEitherCase)
{
    const std::pair<char, Command> letters[] = {
        {'P', Command::NextOrFinish}, {'N', Command::OnlyNormal}, {'R', Command::OnlyReversed},
        {'T', Command::AllPoles},     {'F', Command::Finish},     {'G', Command::Save},
        {'M', Command::Mean},
    };
    for (auto [letter, command] : letters) {
        EXPECT_EQ(handleKey(at(1), std::string(1, letter), 3).command, command) << letter;
        // Shifts a capital to its small letter: P is 80, less 65 for A, plus 97 for a, gives 112,
        // which is p.
        EXPECT_EQ(handleKey(at(1), std::string(1, static_cast<char>(letter - 'A' + 'a')), 3).command, command)
            << letter;
    }
    // The capitals of h and k share their codes with the Up and Left scan codes, yet as plain
    // letters they give no command.
    for (const char* other : {"X", "h", "k", "0", " "})
        EXPECT_EQ(handleKey(at(1), other, 3).command, Command::None) << other;
}

} // namespace
} // namespace talvoren
