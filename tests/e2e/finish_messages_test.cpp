// The finish names what failed and keeps the results when it cannot write
// them; it writes into a data file of any name the system allows; and an
// interruption that comes while the results move from the store into the
// data file waits until they have.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "test_support.h"

namespace talvoren {
namespace {

namespace fs = std::filesystem;
using testing::readFileBytes;
using testing::TempDir;
using testing::writeFileBytes;

const char* const storeLine = testing::siteSevenStoreLine;
const char* const insertedLine = "\"MED\" 10,20 3 30,40 4 \"01\",\r\n";
const std::string data = testing::siteSevenData();

void prepare(const fs::path& dir, const std::string& dataName)
{
    writeFileBytes(dir / dataName, data);
    writeFileBytes(dir / "TALVOREN.$$1", storeLine);
    writeFileBytes(dir / "keys.txt", "F");
}

TEST(FinishNames, ADataFileOfAnyNameTheSystemAllowsIsRewritten)
{
    struct Case {
        std::size_t length;
        std::string options;
    };
    // 255 is the longest name; its backup name would be longer still.
    for (const Case& c : {Case{244, ""}, Case{251, ""}, Case{255, "--no-backup "}}) {
        SCOPED_TRACE(c.length);
        TempDir dir;
        const std::string name = std::string(c.length - 4, 'a') + ".dat";
        prepare(dir.path, name);
        auto run = testing::runProgram(dir.path, "--keys=keys.txt " + c.options + name);
        EXPECT_EQ(run.exitStatus, 0) << run.standardError;
        EXPECT_NE(readFileBytes(dir / name).find(insertedLine), std::string::npos);
        EXPECT_FALSE(fs::exists(dir / "TALVOREN.$$1"));
        std::vector<std::string> expected = {name};
        if (c.options.empty())
            expected.push_back(name + ".bak");
        expected.push_back("keys.txt");
        EXPECT_EQ(testing::namesIn(dir.path), expected);
    }
}

TEST(FinishNames, ABackupNameTooLongForTheSystemIsNamedAndNothingIsChanged)
{
    TempDir dir;
    const std::string name = std::string(251, 'a') + ".dat";
    prepare(dir.path, name);
    auto run = testing::runProgram(dir.path, "--keys=keys.txt " + name);
    EXPECT_EQ(run.exitStatus, 1) << run.standardError;
    EXPECT_NE(run.standardError.find(name + ".bak"), std::string::npos) << run.standardError;
    EXPECT_EQ(readFileBytes(dir / name), data);
    EXPECT_EQ(readFileBytes(dir / "TALVOREN.$$1"), storeLine);
}

TEST(FinishNames, ADirectoryThatMayNotBeWrittenIsNamedAndNotTheWritableFile)
{
    if (!testing::canRunAsNobody())
        GTEST_SKIP() << "needs root and runuser to run as the user nobody";
    TempDir base;
    fs::permissions(base.path, fs::perms(0755));
    // The data file is nobody's, in a directory that is root's; the store
    // lies in nobody's own directory.
    const fs::path shared = base / "compartilhada";
    const fs::path home = base / "casa";
    fs::create_directory(shared);
    fs::create_directory(home);
    writeFileBytes(shared / "dados.dat", data);
    writeFileBytes(home / "TALVOREN.$$1", storeLine);
    writeFileBytes(home / "keys.txt", "F");
    std::system(("chown -R nobody '" + home.string() + "' '" + (shared / "dados.dat").string() + "'").c_str());

    auto run = testing::runProgramAsNobody(home, "--keys=keys.txt ../compartilhada/dados.dat");
    EXPECT_EQ(run.exitStatus, 1) << run.standardError;
    EXPECT_NE(run.standardError.find("Aviso: a pasta ../compartilhada de ../compartilhada/dados.dat não pode ser escrita"),
              std::string::npos)
        << run.standardError;
    EXPECT_NE(run.standardError.find("Permission denied: " + fs::canonical(shared).string() + "/"), std::string::npos)
        << run.standardError;
    EXPECT_EQ(readFileBytes(shared / "dados.dat"), data);
    EXPECT_EQ(readFileBytes(home / "TALVOREN.$$1"), storeLine);
}

// Runs the program with the file-call hooks preloaded and the given
// settings of theirs in its environment.
pid_t startWithHooks(const fs::path& dir, const std::string& variable, const std::string& value)
{
    pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGINT, SIG_DFL);
        if (::chdir(dir.c_str()) != 0)
            ::_exit(125);
        testing::preloadFileCallHooks();
        ::setenv(variable.c_str(), value.c_str(), 1);
        int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(err, STDERR_FILENO);
        ::execl(TALVOREN_BINARY, TALVOREN_BINARY, "--keys=keys.txt", "dados.dat", static_cast<char*>(nullptr));
        ::_exit(126);
    }
    return child;
}

int exitStatusOf(pid_t child)
{
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(FinishNames, TheRewriteFileDeletedDuringTheRewriteIsTheFileNamed)
{
    TempDir dir;
    prepare(dir.path, "dados.dat");
    // Removed just before the new content is flushed, when it is still only
    // being written.
    const int status = exitStatusOf(startWithHooks(dir.path, "TALVOREN_HOOK_UNLINK_AT_FSYNC", "TALVOREN.$$2"));
    const std::string messages = readFileBytes(dir / "stderr.txt");
    if (status == 0) {
        // Where the rewrite file is a file of its own, its loss harms nothing.
        EXPECT_NE(readFileBytes(dir / "dados.dat").find(insertedLine), std::string::npos);
        return;
    }
    EXPECT_EQ(status, 1) << messages;
    EXPECT_NE(messages.find("TALVOREN.$$2"), std::string::npos) << messages;
    EXPECT_EQ(messages.find(": dados.dat"), std::string::npos) << messages;
    EXPECT_EQ(readFileBytes(dir / "dados.dat"), data);
    EXPECT_EQ(readFileBytes(dir / "TALVOREN.$$1"), storeLine);
}

// Once the new content is in place, a stop on the way out must not leave
// the results it holds in the store too: a later finish would write them a
// second time.
TEST(FinishNames, AStopAfterTheNewContentIsInPlaceLeavesNoResultToWriteAgain)
{
    TempDir dir;
    prepare(dir.path, "dados.dat");
    const int status = exitStatusOf(startWithHooks(dir.path, "TALVOREN_HOOK_FAIL_REMOVE", "TALVOREN.$$2"));
    const std::string messages = readFileBytes(dir / "stderr.txt");
    EXPECT_EQ(status, 1) << messages;
    EXPECT_NE(messages.find("TALVOREN.$$2"), std::string::npos) << messages;
    EXPECT_EQ(messages.find("não foi alterado"), std::string::npos) << messages;
    const std::string rewritten = readFileBytes(dir / "dados.dat");
    const auto inserted = rewritten.find(insertedLine);
    ASSERT_NE(inserted, std::string::npos) << rewritten;
    EXPECT_EQ(rewritten.find(insertedLine, inserted + 1), std::string::npos) << rewritten;
    EXPECT_FALSE(fs::exists(dir / "TALVOREN.$$1"));
}

TEST(FinishNames, ASiteValueTheRewriteCannotWriteIsToldOfAtTheStartAndNamedAtTheFinish)
{
    TempDir dir;
    const std::string unwritable = testing::crlf("\"COL\" \"Serra\" 1 \"g\"\n"
                                                 "\"SIT\" 7 1,1,1990 -10,0,0 20,0,0 0,0\n"
                                                 "\"MED\" 10 -20 3 \"A,B\"\n"
                                                 "\"SIT\" 8 1,1,1990 -10,0,0 20,0,0 0,4000\n"
                                                 "\"MED\" 12 -22 3 \"C,D\"\n");
    writeFileBytes(dir / "dados.dat", unwritable);
    writeFileBytes(dir / "keys.txt", "ENTER M G F");
    auto run = testing::runProgram(dir.path, "--keys=keys.txt dados.dat");
    EXPECT_EQ(run.exitStatus, 1) << run.standardError;
    const std::string& messages = run.standardError;
    EXPECT_NE(messages.find("Aviso: o registro SIT da linha 4 de dados.dat tem o valor 4000 (item 12)"),
              std::string::npos)
        << messages;
    EXPECT_NE(messages.find("Overflow: o valor 4000 (item 12 do registro SIT)"), std::string::npos) << messages;
    EXPECT_NE(messages.find(": dados.dat, line 4\n"), std::string::npos) << messages;
    EXPECT_NE(messages.find("os resultados salvos continuam em TALVOREN.$$1"), std::string::npos) << messages;
    // The notice comes first, and once.
    EXPECT_LT(messages.find("Aviso: o registro SIT"), messages.find("Overflow"));
    EXPECT_EQ(messages.find("Aviso: o registro SIT"), messages.rfind("Aviso: o registro SIT"));
    EXPECT_EQ(readFileBytes(dir / "dados.dat"), unwritable);
    EXPECT_FALSE(readFileBytes(dir / "TALVOREN.$$1").empty());
}

TEST(FinishInterruptions, ASignalBetweenTheRenameAndTheStoresRemovalWaitsUntilTheStoreIsGone)
{
    TempDir reference;
    prepare(reference.path, "dados.dat");
    ASSERT_EQ(testing::runProgram(reference.path, "--keys=keys.txt dados.dat").exitStatus, 0);
    const std::string rewritten = readFileBytes(reference / "dados.dat");

    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        TempDir dir;
        prepare(dir.path, "dados.dat");
        int ready[2];
        int go[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(go), 0);
        // The program stops right after the rename that puts the new
        // content in place, says so, and waits for the word to go on.
        const std::string pause = "dados.dat:" + std::to_string(ready[1]) + ":" + std::to_string(go[0]);
        pid_t child = startWithHooks(dir.path, "TALVOREN_HOOK_PAUSE_AFTER_RENAME", pause);
        ::close(ready[1]);
        ::close(go[0]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the program never reached the rename";
        ::kill(child, signalNumber);
        ASSERT_EQ(::write(go[1], "g", 1), 1);
        const int status = exitStatusOf(child);
        ::close(ready[0]);
        ::close(go[1]);

        EXPECT_EQ(status, 128 + signalNumber) << readFileBytes(dir / "stderr.txt");
        EXPECT_EQ(readFileBytes(dir / "dados.dat"), rewritten);
        // The results are in the data file and no longer in the store, so
        // the next run cannot write them a second time.
        EXPECT_FALSE(fs::exists(dir / "TALVOREN.$$1"));
        EXPECT_FALSE(fs::exists(dir / "TALVOREN.$$2"));
    }
}

} // namespace
} // namespace talvoren
