#pragma once
// The presenter of runs without a screen: it shows nothing, never waits, and
// answers every poll of the keyboard with the next step of a key script.
// Snapshot steps are carried out on the way to the next key, so they picture
// the screen as it stands at the poll that reaches them.

#include <cstddef>
#include <string>

#include "platform/key_script.h"
#include "platform/presenter.h"

namespace talvoren {

struct HeadlessPresenter : Presenter {
    explicit HeadlessPresenter(KeyScript keyScript);

    // Writes the snapshots that stand before the next key, then delivers
    // that key (empty for IDLE). When the script has no key left, stops the
    // run with "key script ended" and exit status 3, after writing any
    // snapshots that were still waiting.
    std::string pollKey(Display& display) override;
    // Nothing to sound: the bell is only counted.
    void ringBell() override { ++bells; }

    KeyScript script;
    std::size_t nextStep = 0;
    std::size_t nextSnapFile = 0; // in script.snapFiles
    int bells = 0;
};

// The text record of the screen (textRecordDump) as a file, replacing it.
// A file that cannot be written stops the run with the file-system message.
void writeTextSnapshot(const std::string& fileName, const Display& display);

} // namespace talvoren
