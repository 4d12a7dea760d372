/*
 * Ends an interrupted or crashing run from its signal handlers and puts the terminal back. The
 * messages are formatted into static storage when the handlers are installed, so that a handler
 * only has to write bytes and make system calls. An interruption passes from onInterruption to
 * endInterrupted, or is parked in heldSignal during a hold and finished by releaseInterruptions. A
 * crash only restores the terminal before the signal kills the process. Handlers, exit hook and
 * direct callers share `remembered`, whose active flag keeps the restoration from being repeated.
 */
#include "platform/interruption.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/descriptor.h"
#include "platform/run_stop.h"

namespace talvoren {

namespace {

constexpr std::array<int, 4> interruptingSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::array<int, 4> crashingSignals{SIGSEGV, SIGABRT, SIGBUS, SIGFPE};

// Everything the handlers touch is prepared beforehand in static storage.
struct RememberedTerminal {
    volatile std::sig_atomic_t active = 0;
    int inputFd = -1;
    int outputFd = -1;
    termios settings{};
    std::array<char, 128> reset{};
    std::size_t resetLength = 0;
};
RememberedTerminal remembered;

struct PreparedMessage {
    std::array<char, 64> text{};
    std::size_t length = 0;
};
// Indexed by signal number, 0 to 64. Only the slots of interruptingSignals are filled; another
// slot has length 0.
std::array<PreparedMessage, 65> messages;

bool installed = false;
bool exitHookRegistered = false;

// While held, an interruption is only noted (the first one), to be acted on
// when the hold ends.
volatile std::sig_atomic_t holding = 0;
volatile std::sig_atomic_t heldSignal = 0;

// A file this run made that goes with an interruption while it is still
// empty (held open as fd, so that its name can be checked to stand for it).
struct EmptyFileToRemove {
    volatile std::sig_atomic_t fd = -1;
    const char* name = nullptr;
};
EmptyFileToRemove emptyFile;

void removeEmptyFile()
{
    const int fd = emptyFile.fd;
    struct stat held {};
    struct stat named {};
    if (fd < 0 || ::fstat(fd, &held) != 0 || held.st_size != 0 || ::lstat(emptyFile.name, &named) != 0)
        return;
    // Device and inode must both match, so a different file that has since taken the name is left
    // alone.
    if (held.st_dev == named.st_dev && held.st_ino == named.st_ino)
        ::unlink(emptyFile.name);
}

// Uses _exit because exit hooks and static destructors must not run inside a signal handler; the
// terminal is therefore restored here by hand, before the message is written.
[[noreturn]] void endInterrupted(int signalNumber)
{
    restoreRememberedTerminal();
    removeEmptyFile();
    if (signalNumber > 0 && static_cast<std::size_t>(signalNumber) < messages.size()) {
        const PreparedMessage& message = messages[static_cast<std::size_t>(signalNumber)];
        writeAll(STDERR_FILENO, std::string_view(message.text.data(), message.length));
    }
    ::_exit(128 + signalNumber);
}

extern "C" void onInterruption(int signalNumber)
{
    if (holding) {
        if (heldSignal == 0)
            heldSignal = signalNumber;
        return;
    }
    endInterrupted(signalNumber);
}

extern "C" void onCrash(int signalNumber)
{
    restoreRememberedTerminal();
    // The handler was reset to the default on entry: die of the signal.
    std::raise(signalNumber);
}

extern "C" void restoreAtExit() { restoreRememberedTerminal(); }

bool startedIgnored(int signalNumber)
{
    struct sigaction current {};
    return ::sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

} // namespace

std::string interruptionMessage(int signalNumber)
{
    if (signalNumber == SIGINT)
        return "Interrompido pelo usuário";
    return "Interrompido (sinal " + std::to_string(signalNumber) + ")";
}

void installInterruptionHandlers()
{
    if (installed)
        return;
    installed = true;
    for (int signalNumber : interruptingSignals) {
        const std::string line = interruptionMessage(signalNumber) + "\n";
        PreparedMessage& message = messages[static_cast<std::size_t>(signalNumber)];
        // SIGTERM (15) gives 24 bytes with its line end; a line over 64 bytes would be cut and
        // lose that line end.
        message.length = std::min(line.size(), message.text.size());
        std::memcpy(message.text.data(), line.data(), message.length);
        // SIGTERM is caught even if the run started with it ignored.
        if (signalNumber != SIGTERM && startedIgnored(signalNumber))
            continue;
        struct sigaction action {};
        action.sa_handler = onInterruption;
        // Blocks the other signals while the handler runs, so that a second interruption cannot
        // cut into the first one's ending.
        sigfillset(&action.sa_mask);
        ::sigaction(signalNumber, &action, nullptr);
    }
    for (int signalNumber : crashingSignals) {
        struct sigaction action {};
        action.sa_handler = onCrash;
        // SA_RESETHAND brings back the default action on entry and SA_NODEFER leaves the signal
        // unblocked, so the raise in onCrash takes effect at once.
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        ::sigaction(signalNumber, &action, nullptr);
    }
}

void rememberTerminal(int inputFd, const termios& settings, int outputFd, std::string_view resetSequence)
{
    // Cleared before the fields change and set after them, so that a handler arriving in between
    // skips the restoration.
    remembered.active = 0;
    remembered.inputFd = inputFd;
    remembered.outputFd = outputFd;
    remembered.settings = settings;
    remembered.resetLength = std::min(resetSequence.size(), remembered.reset.size() - 1);
    std::memcpy(remembered.reset.data(), resetSequence.data(), remembered.resetLength);
    remembered.active = 1;
    if (!exitHookRegistered) {
        exitHookRegistered = true;
        std::atexit(restoreAtExit);
    }
}

void restoreRememberedTerminal()
{
    if (!remembered.active)
        return;
    remembered.active = 0;
    writeAll(remembered.outputFd, std::string_view(remembered.reset.data(), remembered.resetLength));
    ::tcsetattr(remembered.inputFd, TCSAFLUSH, &remembered.settings);
}

void removeOnInterruptionWhileEmpty(int fd, const char* name)
{
    emptyFile.name = name;
    // Set after the name, because a non-negative fd is what makes removeEmptyFile act.
    emptyFile.fd = fd;
}

void holdInterruptions() { holding = 1; }

void releaseInterruptions()
{
    // The hold ends before heldSignal is read: in the opposite order, a signal landing between the
    // two steps would be noted and then forgotten.
    holding = 0;
    // A signal that comes after this point ends the run from its handler.
    const int signalNumber = heldSignal;
    if (signalNumber != 0)
        endInterrupted(signalNumber);
}

void stopInterruptedByUser()
{
    stopRunWithStatus(interruptionMessage(SIGINT), interruptedByUserStatus);
}

} // namespace talvoren
