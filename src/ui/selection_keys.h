#pragma once
// What one key does in the selection loop, as a pure function of the loop's
// state, the key and the number of entries: cursor moves, the pending move
// after ENTER, the toggle of a mark and the command letters. The loop
// carries out the effects (drawing, the mean, saving, ending).

#include <string>

namespace talvoren {

struct SelectionState {
    int currentEntry = 1;       // 1 to N
    bool advancePending = false; // set by ENTER: the next pass moves down
};

enum class Command {
    None,
    NextOrFinish, // P: next collection, or the finish at the end of the data file
    OnlyNormal,   // N
    OnlyReversed, // R
    AllPoles,     // T
    Finish,       // F
    Save,         // G
    Mean,         // M
};

struct KeyResult {
    SelectionState state;
    bool toggleMark = false; // toggle the mark of state.currentEntry
    Command command = Command::None;
};

// With no entries (entryCount 0) the cursor keys and ENTER do nothing; the
// command letters keep their meaning.
KeyResult handleKey(SelectionState state, const std::string& key, int entryCount);

} // namespace talvoren
