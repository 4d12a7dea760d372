/*
 * Answers keyboard polls from a prepared script and writes the screen and text snapshots met on
 * the way to the next key. Two positions, one in the steps and one in the snapshot file names,
 * only move forward and persist between polls.
 */
#include "platform/headless_presenter.h"

#include <cerrno>
#include <cstdio>
#include <utility>

#include "platform/display.h"
#include "platform/file_errors.h"
#include "platform/png_writer.h"
#include "platform/run_stop.h"

namespace talvoren {

HeadlessPresenter::HeadlessPresenter(KeyScript keyScript) : script(std::move(keyScript)) {}

std::string HeadlessPresenter::pollKey(Display& display)
{
    while (nextStep < script.steps.size()) {
        const KeyStep step = script.steps[nextStep++];
        switch (step.kind) {
        case KeyStepKind::Snap:
            // The file index advances only on snapshot steps, so names must stand in step order:
            // for Snap, Idle, SnapText the last one takes snapFiles[1].
            writeScreenPng(script.snapFiles[nextSnapFile++], display.pixels);
            break;
        case KeyStepKind::SnapText:
            writeTextSnapshot(script.snapFiles[nextSnapFile++], display);
            break;
        case KeyStepKind::Idle:
            return {};
        case KeyStepKind::Character:
        case KeyStepKind::ExtendedKey:
            return keyOfStep(step);
        }
    }
    stopRunWithStatus("key script ended", static_cast<int>(ExitStatus::KeyScriptEnded));
}

void writeTextSnapshot(const std::string& fileName, const Display& display)
{
    const std::string text = textRecordDump(display);
    std::FILE* file = std::fopen(fileName.c_str(), "wb");
    if (file == nullptr)
        stopOnFileError(errno, fileName);
    // Cleared so that a failure without its own code is reported as EIO, not as a stale error.
    errno = 0;
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
    int failure = written ? 0 : (errno != 0 ? errno : EIO);
    errno = 0;
    // Closing can fail too, but an earlier write failure keeps precedence.
    if (std::fclose(file) != 0 && written) {
        written = false;
        failure = errno != 0 ? errno : EIO;
    }
    if (!written)
        stopOnFileError(failure, fileName);
}

} // namespace talvoren
