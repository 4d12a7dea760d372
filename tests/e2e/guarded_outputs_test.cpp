// Outputs never replace the inputs, devices or other files: an output named
// like the data file or one of the program's own files is refused before
// anything is written; devices and named pipes are written into; links are
// followed; standard output that cannot be written fails the export.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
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

// A command to put in front of the program so that its standard output goes
// where the shell text `redirect` sends it, in place of runProgram's capture.
std::string standardOutputTo(const std::string& redirect)
{
    return "sh -c '\"$0\" \"$@\" " + redirect + "'";
}

struct GuardCase {
    std::string name;
    std::string arguments;          // shell text; the data file is dados.dat
    std::string keys;               // keys.txt
    std::string alsoMake;           // a second name made before the run: "hard" or "link" to dados.dat
    std::string standardOutput = {}; // shell redirection of the program's standard output
};

// Every output that could be written over one of the files a run must keep.
std::vector<GuardCase> guardCases()
{
    return {
        {"table over the data file", "--export=dados.dat dados.dat", "", ""},
        {"table over the store", "'--export=TALVOREN.$$1' dados.dat", "", ""},
        {"table on standard output appended to the data file", "--export=- dados.dat", "", "", ">>dados.dat"},
        {"table through a hard link to the data file", "--export=outro.csv dados.dat", "", "hard"},
        {"table through a symbolic link to the data file", "--export=outro.csv dados.dat", "", "link"},
        // The second collection's figure would be the data file: not even the first is written.
        {"figure named like the data file", "--plots=. 02-outra.svg", "", ""},
        {"screenshot over the data file", "--keys=keys.txt --screenshot=./dados.dat dados.dat", "F", ""},
        {"screenshot over the store", "--keys=keys.txt '--screenshot=TALVOREN.$$1' dados.dat", "F", ""},
        // Neither exists before the finish makes them.
        {"screenshot over the rewrite file", "--keys=keys.txt '--screenshot=TALVOREN.$$2' dados.dat", "F", ""},
        {"screenshot over the backup", "--keys=keys.txt --screenshot=dados.dat.bak dados.dat", "F", ""},
        {"snapshot over the data file", "--keys=keys.txt dados.dat", "SNAP dados.dat F", ""},
        {"text snapshot over the store", "--keys=keys.txt dados.dat", "SNAPTEXT TALVOREN.$$1 F", ""},
        {"text snapshot over the backup", "--keys=keys.txt dados.dat", "ENTER SNAPTEXT dados.dat.bak F", ""},
    };
}

TEST(GuardedOutputs, AnOutputThatIsTheDataFileOrTheProgramsOwnIsRefusedBeforeAnythingIsWritten)
{
    for (const GuardCase& c : guardCases()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const bool figure = c.arguments.ends_with("02-outra.svg");
        const std::string dataName = figure ? "02-outra.svg" : "dados.dat";
        const std::string dataText =
            figure ? data + testing::crlf("\"COL\" \"Outra\" 2 \"h\"\n\"MED\" 12 -22 3 \"C\"\n") : data;
        writeFileBytes(dir / dataName, dataText);
        writeFileBytes(dir / "TALVOREN.$$1", storeLine);
        writeFileBytes(dir / "keys.txt", c.keys);
        if (c.alsoMake == "hard")
            fs::create_hard_link(dir / dataName, dir / "outro.csv");
        if (c.alsoMake == "link")
            fs::create_symlink(dataName, dir / "outro.csv");
        const auto before = testing::namesIn(dir.path);

        auto run = c.standardOutput.empty()
                       ? testing::runProgram(dir.path, c.arguments)
                       : testing::runProgramUnder(standardOutputTo(c.standardOutput), dir.path, c.arguments);
        EXPECT_EQ(run.exitStatus, 2) << run.standardError;
        EXPECT_NE(run.standardError.find("Saída recusada"), std::string::npos) << run.standardError;
        EXPECT_EQ(readFileBytes(dir / dataName), dataText);
        EXPECT_EQ(readFileBytes(dir / "TALVOREN.$$1"), storeLine);
        EXPECT_EQ(testing::namesIn(dir.path), before);
    }
}

TEST(GuardedOutputs, AnOutputBesideTheGuardedFilesIsWrittenAsBefore)
{
    TempDir dir;
    writeFileBytes(dir / "dados.dat", data);
    writeFileBytes(dir / "keys.txt", "SNAPTEXT dados.txt F");
    auto run = testing::runProgram(dir.path, "--keys=keys.txt --screenshot=dados.png dados.dat");
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_TRUE(fs::is_regular_file(dir / "dados.png"));
    EXPECT_TRUE(fs::is_regular_file(dir / "dados.txt"));
}

TEST(ExportOutputs, ADeviceIsWrittenIntoAndNeverReplaced)
{
    TempDir dir;
    writeFileBytes(dir / "dados.dat", data);
    struct stat before {};
    ASSERT_EQ(::stat("/dev/null", &before), 0);
    auto run = testing::runProgram(dir.path, "--export=/dev/null dados.dat");
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    struct stat after {};
    ASSERT_EQ(::stat("/dev/null", &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    EXPECT_EQ(after.st_rdev, before.st_rdev);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST(ExportOutputs, ANamedPipeIsWrittenIntoAndStaysAPipe)
{
    TempDir dir;
    writeFileBytes(dir / "dados.dat", data);
    auto reference = testing::runProgram(dir.path, "--export=- dados.dat");
    ASSERT_EQ(reference.exitStatus, 0);

    const fs::path pipe = dir / "tabela.csv";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    std::string received;
    std::thread reader([&] { received = readFileBytes(pipe); });
    auto run = testing::runProgram(dir.path, "--export=tabela.csv dados.dat");
    reader.join();
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(received, reference.standardOutput);
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(pipe)));
    EXPECT_EQ(testing::namesIn(dir.path), (std::vector<std::string>{"dados.dat", "tabela.csv"}));
}

TEST(ExportOutputs, ALinkIsFollowedAndItsFileReplacedWithItsPermissionBits)
{
    TempDir dir;
    writeFileBytes(dir / "dados.dat", data);
    fs::create_directory(dir / "tabelas");
    writeFileBytes(dir / "tabelas/polos.csv", "old\r\n");
    ASSERT_EQ(::chmod((dir / "tabelas/polos.csv").c_str(), 0640), 0);
    fs::create_symlink("tabelas/polos.csv", dir / "atalho.csv");

    auto run = testing::runProgram(dir.path, "--export=atalho.csv dados.dat");
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_TRUE(fs::is_symlink(dir / "atalho.csv"));
    EXPECT_EQ(fs::read_symlink(dir / "atalho.csv"), "tabelas/polos.csv");
    EXPECT_NE(readFileBytes(dir / "tabelas/polos.csv").find("collection,"), std::string::npos);
    struct stat status {};
    ASSERT_EQ(::stat((dir / "tabelas/polos.csv").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(testing::namesIn(dir / "tabelas"), (std::vector<std::string>{"polos.csv"}));
}

// Runs an export to standard output as given by the shell text `redirect`,
// or, when it is empty, into a pipe whose reading end is already closed,
// with SIGPIPE ignored as a calling program may have left it.
testing::ProgramRun exportToStandardOutput(const TempDir& dir, const std::string& redirect)
{
    if (!redirect.empty())
        return testing::runProgramUnder(standardOutputTo(redirect), dir.path, "--export=- dados.dat");
    int ends[2];
    if (::pipe(ends) != 0)
        return {};
    TempDir captures;
    const fs::path errFile = captures / "stderr";
    pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGPIPE, SIG_IGN);
        ::close(ends[0]);
        ::dup2(ends[1], STDOUT_FILENO);
        int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(err, STDERR_FILENO);
        if (::chdir(dir.path.c_str()) != 0)
            ::_exit(125);
        ::execl(TALVOREN_BINARY, TALVOREN_BINARY, "--export=-", "dados.dat", static_cast<char*>(nullptr));
        ::_exit(126);
    }
    ::close(ends[0]);
    ::close(ends[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    testing::ProgramRun run;
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.standardError = readFileBytes(errFile);
    return run;
}

TEST(ExportOutputs, StandardOutputThatCannotBeWrittenEndsTheExportWithTheReason)
{
    struct Case {
        std::string name;
        std::string redirect;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"a full disk", ">/dev/full", "Disk full: standard output"},
        {"closed", ">&-", "standard output"},
        {"a pipe nobody reads, SIGPIPE ignored", "", "standard output"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeFileBytes(dir / "dados.dat", data);
        auto run = exportToStandardOutput(dir, c.redirect);
        EXPECT_EQ(run.exitStatus, 1) << run.standardError;
        EXPECT_NE(run.standardError.find(c.reason), std::string::npos) << run.standardError;
        EXPECT_EQ(readFileBytes(dir / "dados.dat"), data);
    }
}

} // namespace
} // namespace talvoren
