// What the program makes sure of about its inputs before it starts: a data
// file that is a readable regular file, one its user may write before any
// result goes into it, and a key script that fits in memory.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "test_support.h"

namespace talvoren {
namespace {

namespace fs = std::filesystem;
using testing::readFileBytes;
using testing::TempDir;
using testing::writeFileBytes;

const char* const storeLine = testing::siteSevenStoreLine;
const std::string data = testing::siteSevenData();

// No run may wait for ever on a file that never ends.
const std::string timeLimit = "timeout 20";

// An interactive run reads the data file again at every restart and at the
// finish; an export reads it once, so a pipe does for it.
TEST(DataFileChecks, ADataFileThatIsNotARegularFileIsRefusedSayingWhatItIs)
{
    struct Case {
        std::string name;
        std::string dataFile;
        bool piped; // standard input is a pipe
        std::string what;
    };
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "fila.dat").c_str(), 0644), 0);
    fs::create_directory(dir / "pasta.dat");
    writeFileBytes(dir / "dados.dat", data);
    writeFileBytes(dir / "keys.txt", "F");
    const std::vector<Case> cases = {
        {"a named pipe", "fila.dat", false, "a named pipe"},
        {"a device that never ends", "/dev/zero", false, "a character device"},
        {"a directory", "pasta.dat", false, "a directory"},
        {"standard input from a pipe", "/dev/stdin", true, "a named pipe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string option : {"--keys=keys.txt", "--export=-"}) {
            SCOPED_TRACE(option);
            const bool aPipe = c.what == "a named pipe";
            if (aPipe && option == "--export=-" && !c.piped)
                continue; // an export waits for the pipe's writer, as any reader does
            // Standard input from a pipe: the data file piped in by cat.
            const std::string prefix =
                c.piped ? "sh -c 'cat dados.dat | " + timeLimit + " \"$0\" \"$@\"'" : timeLimit;
            auto run = testing::runProgramUnder(prefix, dir.path, option + std::string(" ") + c.dataFile);
            if (aPipe && option == "--export=-") {
                EXPECT_EQ(run.exitStatus, 0) << run.standardError;
                EXPECT_NE(run.standardOutput.find("Serra,g,7,"), std::string::npos) << run.standardOutput;
                continue;
            }
            EXPECT_EQ(run.exitStatus, 1) << run.standardError;
            EXPECT_NE(run.standardError.find(c.what), std::string::npos) << run.standardError;
            EXPECT_NE(run.standardError.find(c.dataFile), std::string::npos) << run.standardError;
            EXPECT_EQ(run.standardOutput, "");
        }
    }
}

TEST(DataFileChecks, AMissingDataFileIsReportedBeforeAnyDisplayIsLookedFor)
{
    TempDir dir;
    // No display server and no terminal: today's run would stop for want of
    // a screen before it ever looked at the file.
    auto run = testing::runProgramUnder("env -u DISPLAY -u WAYLAND_DISPLAY setsid -w", dir.path, "nada.dat");
    EXPECT_EQ(run.exitStatus, 1) << run.standardError;
    EXPECT_NE(run.standardError.find("File not found: nada.dat"), std::string::npos) << run.standardError;
}

using testing::canRunAsNobody;

// A directory the user nobody owns, beneath one every user may enter.
struct NobodysDirectory {
    TempDir base;
    fs::path path = base / "casa";
    NobodysDirectory()
    {
        fs::permissions(base.path, fs::perms(0755));
        fs::create_directory(path);
    }
    void handOver(const fs::path& file) const
    {
        std::system(("chown -R nobody '" + file.string() + "'").c_str());
    }
};

TEST(DataFileChecks, ADataFileItsUserMayNotWriteIsToldOfAndNotReplaced)
{
    if (!canRunAsNobody())
        GTEST_SKIP() << "needs root and runuser to run as the user nobody";
    NobodysDirectory home;
    writeFileBytes(home.path / "dados.dat", data);
    writeFileBytes(home.path / "TALVOREN.$$1", storeLine);
    writeFileBytes(home.path / "keys.txt", "ENTER M G F");
    home.handOver(home.path);
    ASSERT_EQ(::chmod((home.path / "dados.dat").c_str(), 0444), 0);

    auto run = testing::runProgramAsNobody(home.path, "--keys=keys.txt dados.dat");
    EXPECT_EQ(run.exitStatus, 1) << run.standardError;
    // Told at start-up, before the keys were read...
    EXPECT_NE(run.standardError.find("Aviso: dados.dat não pode ser escrito (Permission denied); os resultados salvos"
                                     " (G) não poderão ser gravados em dados.dat"),
              std::string::npos)
        << run.standardError;
    // ...and at the finish, with what became of the results.
    EXPECT_NE(run.standardError.find("Permission denied: dados.dat"), std::string::npos) << run.standardError;
    EXPECT_NE(run.standardError.find("continuam em TALVOREN.$$1"), std::string::npos) << run.standardError;
    EXPECT_EQ(readFileBytes(home.path / "dados.dat"), data);
    const std::string store = readFileBytes(home.path / "TALVOREN.$$1");
    EXPECT_TRUE(store.starts_with(storeLine)) << store;
    EXPECT_GT(store.size(), std::string(storeLine).size()) << "the result saved by G is kept too";
}

TEST(DataFileChecks, AnImmutableDataFileIsNotReplacedEvenByRoot)
{
    TempDir dir;
    writeFileBytes(dir / "dados.dat", data);
    writeFileBytes(dir / "TALVOREN.$$1", storeLine);
    writeFileBytes(dir / "keys.txt", "F");
    const std::string file = (dir / "dados.dat").string();
    if (std::system(("chattr +i '" + file + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "the file system here cannot make a file immutable";
    auto run = testing::runProgram(dir.path, "--keys=keys.txt dados.dat");
    std::system(("chattr -i '" + file + "'").c_str());
    EXPECT_EQ(run.exitStatus, 1) << run.standardError;
    EXPECT_NE(run.standardError.find("Aviso: dados.dat não pode ser escrito"), std::string::npos)
        << run.standardError;
    EXPECT_NE(run.standardError.find("Permission denied: dados.dat"), std::string::npos) << run.standardError;
    EXPECT_EQ(readFileBytes(dir / "dados.dat"), data);
    EXPECT_EQ(readFileBytes(dir / "TALVOREN.$$1"), storeLine);
}

TEST(KeyScriptInput, AScriptThatNeverEndsOrIsTooLongIsRefusedWithoutFillingMemory)
{
    TempDir dir;
    writeFileBytes(dir / "dados.dat", data);
    // Longer than any script is allowed, made without writing its bytes.
    {
        std::ofstream big(dir / "grande.txt");
    }
    fs::resize_file(dir / "grande.txt", std::uintmax_t{64} << 20);
    for (const std::string& script : {std::string("/dev/zero"), std::string("grande.txt")}) {
        SCOPED_TRACE(script);
        auto run = testing::runProgramUnder(timeLimit, dir.path, "--keys=" + script + " dados.dat");
        EXPECT_EQ(run.exitStatus, 2) << run.standardError;
        EXPECT_NE(run.standardError.find(script + ": a key script must"), std::string::npos) << run.standardError;
    }
}

TEST(KeyScriptInput, APipeIsReadAsAStreamUpToTheLimit)
{
    TempDir dir;
    writeFileBytes(dir / "dados.dat", data);
    const fs::path pipe = dir / "teclas";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    // A writer that would go on for ever: the program stops reading at the
    // limit and closes its end.
    ::signal(SIGPIPE, SIG_IGN);
    std::thread writer([&] {
        std::FILE* out = std::fopen(pipe.c_str(), "w");
        if (out == nullptr)
            return;
        const std::string keys(1 << 16, ' ');
        for (int k = 0; k < 4096; ++k) {
            if (std::fwrite(keys.data(), 1, keys.size(), out) != keys.size())
                break;
        }
        std::fclose(out);
    });
    auto run = testing::runProgramUnder(timeLimit, dir.path, "--keys=teclas dados.dat");
    writer.join();
    ::signal(SIGPIPE, SIG_DFL);
    EXPECT_EQ(run.exitStatus, 2) << run.standardError;
    EXPECT_NE(run.standardError.find("teclas: a key script must not be longer"), std::string::npos)
        << run.standardError;

    // A short script through a pipe runs as from a file.
    std::thread shortWriter([&] { writeFileBytes(pipe, "F\n"); });
    auto shortRun = testing::runProgramUnder(timeLimit, dir.path, "--keys=teclas dados.dat");
    shortWriter.join();
    EXPECT_EQ(shortRun.exitStatus, 0) << shortRun.standardError;
}

} // namespace
} // namespace talvoren
