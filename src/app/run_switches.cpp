/*
 * Turns two environment variables into a run's switches and later signals the descriptor one of
 * them names.
 */
#include "app/run_switches.h"

#include <cstdlib>
#include <string_view>
#include <utility>

#include "platform/descriptor.h"

namespace talvoren {

RunSwitches runSwitchesFromEnvironment()
{
    RunSwitches switches;
    const char* plain = std::getenv("TALVOREN_PLAIN_ROUTES");
    switches.plainRoutes = plain != nullptr && std::string_view(plain) == "1";
    if (const char* ready = std::getenv("TALVOREN_READY_FD")) {
        char* end = nullptr;
        const long fd = std::strtol(ready, &end, 10);
        // The whole text must be a number from 0 to 1023: "7" is taken, while "7x", an empty text
        // and "1024" leave readyFd at -1.
        if (end != ready && *end == '\0' && fd >= 0 && fd < 1024)
            switches.readyFd = static_cast<int>(fd);
    }
    return switches;
}

void sayReady(RunSwitches& switches)
{
    // The exchange below leaves -1 behind, so a second call returns here.
    if (switches.readyFd < 0)
        return;
    // Whether the byte arrives is the waiting test's to see.
    const Descriptor ready(std::exchange(switches.readyFd, -1));
    writeAll(ready.fd, "1");
}

} // namespace talvoren
