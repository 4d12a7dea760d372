#pragma once
// Flushes of a file's data to the disk that run while the program goes on
// writing it. A file replaced by a new content must be flushed before it is
// renamed into place; on disks that keep a large cache of their own that
// flush takes as long as the data written since the last one, so starting
// flushes along the way leaves the last one little to do. The kernel runs
// them from a submission ring; the program stays one thread. Where the
// system cannot run one, nothing is started and the last flush does all the
// work, as it would without these.

#include <memory>

namespace talvoren {

struct EarlyFlushState; // the kernel's part, at a fixed place while a flush runs

struct EarlyFlush {
    std::unique_ptr<EarlyFlushState> state;
    int error = 0; // the errno a finished flush met; kept until finishEarlyFlushes
    bool unavailable = false;

    EarlyFlush();
    EarlyFlush(EarlyFlush&&) noexcept;
    EarlyFlush& operator=(EarlyFlush&&) noexcept;
    // Waits for a flush still running.
    ~EarlyFlush();
};

// Starts a flush of fd's data unless one is still running.
void startEarlyFlush(EarlyFlush& flush, int fd);
// Waits for a running flush; returns the errno any of them met, or 0. The
// caller's own last flush still has to follow: these only shorten it.
int finishEarlyFlushes(EarlyFlush& flush);

} // namespace talvoren
