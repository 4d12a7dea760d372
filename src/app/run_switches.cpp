/*
 * Reads two environment variables into a RunSwitches record; sayReady later uses up its descriptor
 * and resets it to -1, so a second call does nothing.
 */
#include "app/run_switches.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include <unistd.h>

namespace talvoren {

RunSwitches runSwitchesFromEnvironment()
{
    RunSwitches switches;
    const char* plain = std::getenv("TALVOREN_PLAIN_ROUTES");
    switches.plainRoutes = plain != nullptr && std::string_view(plain) == "1";
    if (const char* ready = std::getenv("TALVOREN_READY_FD")) {
        char* end = nullptr;
        const long fd = std::strtol(ready, &end, 10);
        // The whole text must be a decimal number from 0 to 1023; "7x" leaves readyFd at -1.
        if (end != ready && *end == '\0' && fd >= 0 && fd < 1024)
            switches.readyFd = static_cast<int>(fd);
    }
    return switches;
}

void sayReady(RunSwitches& switches)
{
    if (switches.readyFd < 0)
        return;
    const char byte = '1';
    ssize_t written = 0;
    // Repeats a write that a signal interrupted; another failure just ends the loop.
    do
        written = ::write(switches.readyFd, &byte, 1);
    while (written < 0 && errno == EINTR);
    ::close(switches.readyFd);
    switches.readyFd = -1;
}

} // namespace talvoren
