#pragma once
// A child process that says when it is ready, so that a test never guesses
// with a sleep. The parent makes the signal before it forks; the child (a
// forked function, the talvoren program through TALVOREN_READY_FD, or the
// file-call hooks preloaded into it, handed writeFd) writes one byte on the
// write end; the parent closes its copy of the write end and waits for that
// byte.

#include <chrono>
#include <string>

namespace talvoren::testing {

struct ReadySignal {
    int readFd = -1;  // the parent's end; closed on exec
    int writeFd = -1; // the child's end; kept across exec

    ReadySignal();
    ~ReadySignal();
    ReadySignal(const ReadySignal&) = delete;
    ReadySignal& operator=(const ReadySignal&) = delete;

    // In the child after fork: makes TALVOREN_READY_FD name the write end
    // for the program about to be executed.
    void handToProgram() const;
    // In a forked child that runs test code: says it is ready.
    void say();
    // In the parent after fork: true once the byte has come; false when the
    // child ended (or closed its end) without it, or after limit.
    bool waitFor(std::chrono::milliseconds limit = std::chrono::seconds(60));
};

} // namespace talvoren::testing
