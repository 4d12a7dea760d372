// A run killed at any moment of its finish leaves the data file wholly old
// or wholly new, and the saved results either still in the store or already
// in the data file. The moments are the finish's own steps, the calls that
// change a file: the program is stopped right before each of them in turn
// (the file-call hooks count them), so every state the files pass through
// is met, on a busy machine as on an idle one.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>

#include "ready_signal.h"
#include "test_support.h"

namespace talvoren {
namespace {

using testing::readFileBytes;
using testing::ReadySignal;
using testing::TempDir;
using testing::writeFileBytes;

const char* const storeLine = " 1500  123.4 -45.6   3.2 120.1 -44.9   3.5  \"01,02\"\r\n";

// Large enough (1.1 MB) that the new content goes to the disk in two writes.
std::string largeDataFile()
{
    std::string text;
    for (int site = 1000; site < 11000; ++site) {
        text += "\"SIT\" " + std::to_string(site) + " 12,5,1987 -23,30,15 -47,10,5 12.5,3.4\r\n";
        text += "\"BLO\" \"B1\" 12 30 5 45 123.45 -12.34 7\r\n";
        text += "\"MED\" 10 -20 3.5 \"A,B\"\r\n";
    }
    return text;
}

void prepare(const TempDir& dir, const std::string& data)
{
    writeFileBytes(dir / "dados.dat", data);
    writeFileBytes(dir / "TALVOREN.$$1", storeLine);
    writeFileBytes(dir / "keys.txt", "F");
}

int exitStatusOf(pid_t child)
{
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The finish in dir, held right before its step-th file change: reached
// says when it is there (or fails when the run ends with fewer steps), and
// goOn lets it make that change.
struct PausedFinish {
    ReadySignal reached;
    int goFds[2] = {-1, -1};
    pid_t child = -1;

    PausedFinish(const std::filesystem::path& dir, int step)
    {
        if (::pipe(goFds) != 0)
            throw std::runtime_error("no pipe for the word to go on");
        ::fcntl(goFds[1], F_SETFD, FD_CLOEXEC);
        child = ::fork();
        if (child == 0) {
            // A background job may have been started with SIGINT ignored,
            // which the program would keep; a user's terminal delivers it.
            ::signal(SIGINT, SIG_DFL);
            if (::chdir(dir.c_str()) != 0)
                ::_exit(125);
            testing::preloadFileCallHooks();
            const std::string pause =
                std::to_string(step) + ":" + std::to_string(reached.writeFd) + ":" + std::to_string(goFds[0]);
            ::setenv("TALVOREN_HOOK_PAUSE_AT_STEP", pause.c_str(), 1);
            // Where the messages go must not change the steps: a write to a
            // regular file is one.
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, STDERR_FILENO);
            ::close(quiet);
            ::execl(TALVOREN_BINARY, TALVOREN_BINARY, "--keys=keys.txt", "dados.dat", static_cast<char*>(nullptr));
            ::_exit(126);
        }
        ::close(goFds[0]);
        goFds[0] = -1;
    }
    ~PausedFinish()
    {
        ::close(goFds[1]);
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
    }
    PausedFinish(const PausedFinish&) = delete;
    PausedFinish& operator=(const PausedFinish&) = delete;

    // Sends the signal, lets the run go on and gives the way it ended. A run
    // the signal ended at once has closed its end of the word: that write
    // fails, and must not end the test with SIGPIPE.
    int endWith(int signalNumber)
    {
        ::kill(child, signalNumber);
        const auto before = ::signal(SIGPIPE, SIG_IGN);
        const bool told = ::write(goFds[1], "g", 1) == 1;
        const int writeError = errno;
        ::signal(SIGPIPE, before);
        if (!told) {
            EXPECT_EQ(writeError, EPIPE) << "the paused run cannot be told to go on";
        }
        return exitStatusOf(std::exchange(child, -1));
    }
};

// The data file and the store a finish leaves, against the old and the
// rewritten content.
struct Outcome {
    bool old = false;
    bool rewritten = false;
};

Outcome outcomeIn(const TempDir& dir, const std::string& old, const std::string& rewritten)
{
    const std::string now = readFileBytes(dir / "dados.dat");
    return {now == old, now == rewritten};
}

std::string rewrittenFrom(const std::string& old)
{
    TempDir reference;
    prepare(reference, old);
    const auto run = testing::runProgram(reference.path, "--keys=keys.txt dados.dat");
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    return readFileBytes(reference / "dados.dat");
}

// Far more than the finish has: a run that never ends its steps fails.
constexpr int stepLimit = 200;

TEST(KillDuringRewrite, TheDataFileIsWhollyOldOrWhollyNewAndNoResultIsLost)
{
    const std::string old = largeDataFile();
    const std::string rewritten = rewrittenFrom(old);
    ASSERT_NE(rewritten, old);

    int sawOld = 0, sawNew = 0;
    int step = 1;
    for (; step < stepLimit; ++step) {
        SCOPED_TRACE("killed before step " + std::to_string(step));
        TempDir dir;
        prepare(dir, old);
        PausedFinish finish(dir.path, step);
        if (!finish.reached.waitFor())
            break; // the run ended: no step is left
        EXPECT_EQ(finish.endWith(SIGKILL), 128 + SIGKILL);

        const Outcome outcome = outcomeIn(dir, old, rewritten);
        EXPECT_TRUE(outcome.old || outcome.rewritten) << "the data file is neither old nor new";
        if (outcome.old) {
            EXPECT_EQ(readFileBytes(dir / "TALVOREN.$$1"), storeLine) << "results lost";
        }
        sawOld += outcome.old;
        sawNew += outcome.rewritten;
    }
    EXPECT_LT(step, stepLimit);
    // The first steps write the new content aside, the last ones come after
    // it is in place.
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
}

// Before the new content is put in place an interruption ends the run at
// once and keeps the old file and the store; from then on it waits until
// the results have left the store. Either way the run ends with its status.
TEST(KillDuringRewrite, InterruptionsEndTheRunWithTheirStatusAndKeepTheResults)
{
    const std::string old = largeDataFile();
    const std::string rewritten = rewrittenFrom(old);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        int sawOld = 0, sawNew = 0;
        int step = 1;
        for (; step < stepLimit; ++step) {
            SCOPED_TRACE("signal " + std::to_string(signalNumber) + " before step " + std::to_string(step));
            TempDir dir;
            prepare(dir, old);
            PausedFinish finish(dir.path, step);
            if (!finish.reached.waitFor())
                break;
            EXPECT_EQ(finish.endWith(signalNumber), 128 + signalNumber);

            const Outcome outcome = outcomeIn(dir, old, rewritten);
            if (outcome.old) {
                EXPECT_EQ(readFileBytes(dir / "TALVOREN.$$1"), storeLine);
            } else {
                EXPECT_TRUE(outcome.rewritten) << "the data file is neither old nor new";
                EXPECT_FALSE(std::filesystem::exists(dir / "TALVOREN.$$1")) << "the results would be written twice";
            }
            sawOld += outcome.old;
            sawNew += outcome.rewritten;
        }
        EXPECT_LT(step, stepLimit);
        EXPECT_GT(sawOld, 0) << "signal " << signalNumber;
        EXPECT_GT(sawNew, 0) << "signal " << signalNumber;
    }
}

} // namespace
} // namespace talvoren
