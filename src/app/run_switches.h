#pragma once
// The switches a run takes from its environment, read once at start-up and
// handed down through the run's own records; nothing below the driver reads
// the environment.
//
//   TALVOREN_PLAIN_ROUTES=1  the quick routes give way to their plain ones,
//                            the rules written out once, the obvious way:
//                            the scanner's items and record tags (of the data
//                            file and of the store), the walk of the file's
//                            shape, the memos of poles, projections and
//                            numbers, every number text (the rewrite's and
//                            the entry labels' with their caches, the site
//                            names, the store's lines, the mean report, the
//                            messages and the site tables' whole tenths),
//                            the site tables' collection cells, an
//                            imported table's cells and short numbers and
//                            the whole tenths of the file it writes, and the
//                            display's lines, circles, text cells,
//                            small-font texts and clears, pixel by pixel.
//                            One quick route has no plain twin: the
//                            scanner's moves over the bytes of a line that no
//                            rule looks at.
//                            Screens and files must come out byte for byte
//                            the same; the differential tests run the
//                            program both ways to show it.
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
