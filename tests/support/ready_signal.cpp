/*
 * Passes one byte through a pipe from a child process to its parent, where end of file stands for
 * a child that went away without reporting. After the fork both processes hold both ends, so say()
 * and waitFor() close the write end of their own process; writeFd turns to -1 with that, and the
 * destructor then leaves it alone.
 */
#include "ready_signal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace talvoren::testing {

ReadySignal::ReadySignal()
{
    int fds[2] = {-1, -1};
    if (::pipe(fds) != 0)
        throw std::runtime_error("no pipe for a ready signal");
    readFd = fds[0];
    writeFd = fds[1];
    ::fcntl(readFd, F_SETFD, FD_CLOEXEC);
}

ReadySignal::~ReadySignal()
{
    if (readFd >= 0)
        ::close(readFd);
    if (writeFd >= 0)
        ::close(writeFd);
}

void ReadySignal::handToProgram() const
{
    ::setenv("TALVOREN_READY_FD", std::to_string(writeFd).c_str(), 1);
}

void ReadySignal::say()
{
    const char byte = '1';
    while (::write(writeFd, &byte, 1) < 0 && errno == EINTR) {
    }
    ::close(writeFd);
    writeFd = -1;
}

bool ReadySignal::waitFor(std::chrono::milliseconds limit)
{
    if (writeFd >= 0) { // the parent's copy, or the end of file never comes
        ::close(writeFd);
        writeFd = -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Worked out again on each pass, so that signals interrupting poll cannot stretch the
        // limit.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd request{readFd, POLLIN, 0};
        const int ready = ::poll(&request, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        char byte = 0;
        ssize_t got = ::read(readFd, &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        // A read of 0 means no writer is left, so the answer is false without waiting out the
        // limit.
        return got == 1;
    }
}

} // namespace talvoren::testing
