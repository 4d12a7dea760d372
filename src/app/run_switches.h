#pragma once
// The switches a run takes from its environment, read once at start-up and
// handed down through the run's own records; nothing below the driver reads
// the environment.
//
//   TALVOREN_PLAIN_ROUTES=1  every fast path (record walks over bit masks,
//                            in-place reads, memos, caches) gives way to its
//                            plain route: the rules written out once, the
//                            obvious way. Screens and files must come out
//                            byte for byte the same; the differential tests
//                            run the program both ways to show it.
//   TALVOREN_READY_FD=N      once the interruption handlers are in place the
//                            run writes one byte to file descriptor N and
//                            closes it, so that a test can signal it without
//                            guessing when it is ready.

namespace talvoren {

struct RunSwitches {
    bool plainRoutes = false;
    int readyFd = -1; // -1: nobody waits
};

// Reads both switches from the environment.
RunSwitches runSwitchesFromEnvironment();

// Writes the ready byte to switches.readyFd when one was given, and closes it.
void sayReady(RunSwitches& switches);

} // namespace talvoren
