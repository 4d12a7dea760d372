// A run killed at any moment of its finish leaves the data file wholly old
// or wholly new, and the saved results either still in the store or already
// in the data file.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "ready_signal.h"
#include "test_support.h"

namespace talvoren {
namespace {

using testing::readFileBytes;
using testing::ReadySignal;
using testing::TempDir;
using testing::writeFileBytes;

const char* const storeLine = " 1500  123.4 -45.6   3.2 120.1 -44.9   3.5  \"01,02\"\r\n";

std::string largeDataFile(int sites)
{
    std::string text;
    for (int site = 1000; site < 1000 + sites; ++site) {
        text += "\"SIT\" " + std::to_string(site) + " 12,5,1987 -23,30,15 -47,10,5 12.5,3.4\r\n";
        text += "\"BLO\" \"B1\" 12 30 5 45 123.45 -12.34 7\r\n";
        text += "\"MED\" 10 -20 3.5 \"A,B\"\r\n";
    }
    return text;
}

// Starts the finish in dir; with ready given, the program says on it when
// its interruption handlers are in place.
pid_t startFinish(const std::filesystem::path& dir, const ReadySignal* ready = nullptr)
{
    pid_t child = ::fork();
    if (child == 0) {
        // A background job may have been started with SIGINT ignored, which
        // the program would keep; a user's terminal delivers it.
        ::signal(SIGINT, SIG_DFL);
        if (::chdir(dir.c_str()) != 0)
            ::_exit(125);
        if (ready != nullptr)
            ready->handToProgram();
        ::execl(TALVOREN_BINARY, TALVOREN_BINARY, "--keys=keys.txt", "dados.dat", static_cast<char*>(nullptr));
        ::_exit(126);
    }
    return child;
}

void prepare(const TempDir& dir, const std::string& data)
{
    writeFileBytes(dir / "dados.dat", data);
    writeFileBytes(dir / "TALVOREN.$$1", storeLine);
    writeFileBytes(dir / "keys.txt", "F");
}

TEST(KillDuringRewrite, TheDataFileIsWhollyOldOrWhollyNewAndNoResultIsLost)
{
    const std::string old = largeDataFile(20000);

    TempDir reference;
    prepare(reference, old);
    auto started = std::chrono::steady_clock::now();
    int status = 0;
    ::waitpid(startFinish(reference.path), &status, 0);
    auto fullRun = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string rewritten = readFileBytes(reference / "dados.dat");
    ASSERT_NE(rewritten, old);

    const int attempts = 12;
    int sawOld = 0, sawNew = 0;
    for (int k = 0; k < attempts; ++k) {
        TempDir dir;
        prepare(dir, old);
        pid_t child = startFinish(dir.path);
        if (k == attempts - 1) {
            // The last kill comes once the new content is in place, however
            // busy the machine: the program may still be finishing.
            while (readFileBytes(dir / "dados.dat") == old && ::waitpid(child, &status, WNOHANG) == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } else {
            std::this_thread::sleep_for(fullRun * k / (attempts - 2));
        }
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);

        std::string now = readFileBytes(dir / "dados.dat");
        bool isOld = now == old;
        bool isNew = now == rewritten;
        EXPECT_TRUE(isOld || isNew) << "attempt " << k << ": the data file is neither old nor new";
        if (isOld) {
            EXPECT_EQ(readFileBytes(dir / "TALVOREN.$$1"), storeLine) << "attempt " << k << ": results lost";
        }
        sawOld += isOld;
        sawNew += isNew;
    }
    // The moments spread over the whole run, so both outcomes occur.
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
}

TEST(KillDuringRewrite, InterruptionsEndTheRunWithTheirStatusAndKeepTheResults)
{
    // Large enough that the finish is still running when the signal comes.
    const std::string old = largeDataFile(300000);
    int interrupted = 0;
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        TempDir dir;
        prepare(dir, old);
        ReadySignal ready;
        pid_t child = startFinish(dir.path, &ready);
        ASSERT_TRUE(ready.waitFor()) << "the program never said it was ready";
        ::kill(child, signalNumber);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
            continue; // the finish was quicker than the signal
        ++interrupted;
        EXPECT_TRUE(WIFEXITED(status)) << "signal " << signalNumber;
        EXPECT_EQ(WEXITSTATUS(status), 128 + signalNumber);
        EXPECT_EQ(readFileBytes(dir / "dados.dat"), old) << "signal " << signalNumber;
        EXPECT_EQ(readFileBytes(dir / "TALVOREN.$$1"), storeLine) << "signal " << signalNumber;
    }
    EXPECT_GT(interrupted, 0) << "no run was still going when its signal came";
}

} // namespace
} // namespace talvoren
