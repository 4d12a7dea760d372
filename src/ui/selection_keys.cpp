#include "ui/selection_keys.h"

#include "platform/display.h"

namespace talvoren {

namespace {

int entryBelow(int i, int n) { return i < n ? i + 1 : 1; }
int entryAbove(int i, int n) { return i > 1 ? i - 1 : n; }

Command commandOf(const std::string& key)
{
    // Only ordinary one-character keys are letters: an extended key is two
    // characters, so its scan code never reads as a letter.
    if (key.size() != 1)
        return Command::None;
    char letter = key[0];
    if (letter >= 'a' && letter <= 'z')
        letter = static_cast<char>(letter - 'a' + 'A');
    switch (letter) {
    case 'P': return Command::NextOrFinish;
    case 'N': return Command::OnlyNormal;
    case 'R': return Command::OnlyReversed;
    case 'T': return Command::AllPoles;
    case 'F': return Command::Finish;
    case 'G': return Command::Save;
    case 'M': return Command::Mean;
    default: return Command::None;
    }
}

} // namespace

KeyResult handleKey(SelectionState state, const std::string& key, int entryCount)
{
    KeyResult result;
    const int n = entryCount;
    int& i = state.currentEntry;

    // The tests run in this order on the same key; more than one may act.
    if (n > 0) {
        if (state.advancePending || key == extendedKey(scanDown)) {
            state.advancePending = false;
            i = entryBelow(i, n);
        }
        if (key == extendedKey(scanUp))
            i = entryAbove(i, n);
        if (key == "+" || key == extendedKey(scanRight))
            i = entryBelow(i, n);
        if (key == "-" || key == extendedKey(scanLeft))
            i = entryAbove(i, n);
        if (key == "\r") {
            result.toggleMark = true;
            state.advancePending = true;
        }
    }
    result.command = commandOf(key);
    result.state = state;
    return result;
}

} // namespace talvoren
