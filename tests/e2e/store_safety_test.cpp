// The results store, the data file and its backup through the whole
// program: no output may take the store's place, however the store came to
// exist; a result appended to a store whose last line has no line end gets
// a line of its own; a finish that would insert nothing changes nothing; a
// finish that fails leaves the previous backup; a key that several SIT
// records have is shown at every line it went in at; a store a run made and
// saved nothing in does not outlive the run.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ready_signal.h"
#include "test_support.h"

namespace talvoren {
namespace {

namespace fs = std::filesystem;
using testing::crlf;
using testing::readFileBytes;
using testing::TempDir;
using testing::writeFileBytes;

const char* const storeName = "TALVOREN.$$1";
const char* const rewriteName = "TALVOREN.$$2";

const std::string data = testing::keyedCollectionData();
const std::string oldBackup = "a backup made by an earlier finish\r\n";

// A directory holding the data file as dados.dat.
struct Scene {
    TempDir dir;
    explicit Scene(const std::string& dataText = data) { writeFileBytes(dir / "dados.dat", dataText); }
    testing::ProgramRun run(const std::string& keys, const std::string& options = "")
    {
        writeFileBytes(dir / "keys.txt", keys);
        return testing::runProgram(dir.path, options + " --keys=keys.txt dados.dat");
    }
    std::string file(const std::string& name) const { return readFileBytes(dir / name); }
    bool has(const std::string& name) const { return fs::exists(fs::symlink_status(dir / name)); }
};

// The store line the keys save on the data file, as a run in a directory of
// its own writes it.
std::string savedLine(const std::string& dataText, const std::string& keys)
{
    Scene scene(dataText);
    const auto run = scene.run(keys);
    EXPECT_EQ(run.exitStatus, 3) << run.standardError;
    return scene.file(storeName);
}

// What a finish that saves one result on the fixture says, for the notices
// it must not give.
std::string standardErrorOfAPlainFinish()
{
    Scene scene;
    const auto run = scene.run("ENTER M G F");
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    return run.standardError;
}

TEST(StoreSafety, NoOutputMayBeTheStoreThatTheRunItselfMakes)
{
    struct Case {
        std::string name;
        std::string options;
        std::string keys;
        bool linkToStore = false; // loja -> TALVOREN.$$1, a link to nothing before the run
    };
    const std::vector<Case> cases{
        {"text snapshot", "", "ENTER M G SNAPTEXT TALVOREN.$$1 F"},
        {"picture snapshot", "", "ENTER M G SNAP TALVOREN.$$1 F"},
        {"text snapshot by another spelling", "", "ENTER M G SNAPTEXT ./TALVOREN.$$1 F"},
        {"text snapshot through a link", "", "ENTER M G SNAPTEXT loja F", true},
        {"screenshot", "'--screenshot=TALVOREN.$$1'", "ENTER M G F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        if (c.linkToStore)
            fs::create_symlink(storeName, scene.dir / "loja");
        writeFileBytes(scene.dir / "keys.txt", c.keys);
        const auto before = testing::namesIn(scene.dir.path);
        const auto run = scene.run(c.keys, c.options);
        EXPECT_EQ(run.exitStatus, 2) << run.standardError;
        EXPECT_NE(run.standardError.find("Saída recusada"), std::string::npos) << run.standardError;
        EXPECT_EQ(scene.file("dados.dat"), data);
        EXPECT_FALSE(scene.has(storeName));
        EXPECT_EQ(testing::namesIn(scene.dir.path), before);
    }
}

TEST(StoreSafety, AResultAppendedAfterALastLineWithoutItsLineEndGetsALineOfItsOwn)
{
    const std::string newLine = savedLine(data, "ENTER M G");
    const std::string earlier = " 1300  181.4 -87.5   4.7 194.2  15.7   4.7  \"01\"";
    struct Case {
        std::string name;
        std::string store;    // as the run finds it
        std::string appended; // what the run is to write before the new line
    };
    const std::vector<Case> cases{
        {"no line end at all", earlier, "\r\n"},
        {"a carriage return alone", earlier + "\r", "\n"},
        {"a whole line end", earlier + "\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        writeFileBytes(scene.dir / storeName, c.store);
        const auto save = scene.run("ENTER M G");
        EXPECT_EQ(save.exitStatus, 3) << save.standardError;
        EXPECT_EQ(scene.file(storeName), c.store + c.appended + newLine);
        EXPECT_EQ(scene.file("dados.dat"), data);

        // The next finish writes both results, each after its own site.
        const auto finish = scene.run("F");
        EXPECT_EQ(finish.exitStatus, 0) << finish.standardError;
        Scene reference;
        writeFileBytes(reference.dir / storeName, earlier + "\r\n" + newLine);
        EXPECT_EQ(reference.run("F").exitStatus, 0);
        EXPECT_EQ(scene.file("dados.dat"), reference.file("dados.dat"));
        EXPECT_NE(scene.file("dados.dat"), data);
        EXPECT_EQ(scene.file("dados.dat.bak"), data);
        EXPECT_FALSE(scene.has(storeName));
    }
}

TEST(StoreSafety, AFinishThatWouldInsertNothingLeavesTheDataFileTheBackupAndTheStore)
{
    const std::string store = " 9999  181.4 -87.5   4.7 194.2  15.7   4.7  \"01\"\r\n"
                              " 8888  181.4 -87.5   4.7 194.2  15.7   4.7  \"02\"\r\n";
    for (const std::string keys : {"F", "P"}) {
        SCOPED_TRACE(keys);
        // Not normalised: a rewrite would change it.
        const std::string untidy = data + crlf("sit, 1400 ,1,1,1990, -29,30,0, -53,20,0, 0,0\n");
        Scene scene(untidy);
        writeFileBytes(scene.dir / storeName, store);
        writeFileBytes(scene.dir / "dados.dat.bak", oldBackup);
        const auto run = scene.run(keys);
        EXPECT_EQ(run.exitStatus, 0) << run.standardError;
        EXPECT_EQ(scene.file("dados.dat"), untidy);
        EXPECT_EQ(scene.file("dados.dat.bak"), oldBackup);
        EXPECT_EQ(scene.file(storeName), store);
        EXPECT_FALSE(scene.has(rewriteName));
        EXPECT_NE(run.standardError.find("nenhum registro SIT tem o número das chaves 9999, 8888"), std::string::npos)
            << run.standardError;
        EXPECT_NE(run.standardError.find("dados.dat e sua cópia de segurança ficaram como estavam"), std::string::npos)
            << run.standardError;
    }
}

// chattr on the files of the scene, undone when the test ends, so that the
// directory can go; false where the file system has no such attributes.
struct FileAttribute {
    fs::path file;
    std::string attribute; // "a" or "i"
    bool set = false;
    FileAttribute(fs::path where, std::string which) : file(std::move(where)), attribute(std::move(which))
    {
        set = std::system(("chattr +" + attribute + " '" + file.string() + "' 2>/dev/null").c_str()) == 0;
    }
    ~FileAttribute()
    {
        if (set && std::system(("chattr -" + attribute + " '" + file.string() + "'").c_str()) != 0)
            ADD_FAILURE() << "could not take the attribute off " << file;
    }
};

TEST(StoreSafety, AFinishThatFailsLeavesThePreviousBackupAndNamesWhatRefused)
{
    const std::string saved = savedLine(data, "ENTER M G");
    struct Case {
        std::string name;
        std::string file;      // that gets the attribute
        std::string attribute;
        std::string named;     // what the message must name
    };
    const std::vector<Case> cases{
        {"append-only data file", "dados.dat", "a", "append-only or immutable): dados.dat"},
        {"immutable backup", "dados.dat.bak", "i", "dados.dat.bak"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        writeFileBytes(scene.dir / "dados.dat.bak", oldBackup);
        FileAttribute attribute(scene.dir / c.file, c.attribute);
        if (!attribute.set)
            GTEST_SKIP() << "the file system here cannot make a file append-only or immutable";
        const auto run = scene.run("ENTER M G F");
        EXPECT_EQ(run.exitStatus, 1) << run.standardError;
        EXPECT_NE(run.standardError.find(c.named), std::string::npos) << run.standardError;
        EXPECT_EQ(run.standardError.find("the directory of"), std::string::npos) << run.standardError;
        EXPECT_EQ(scene.file("dados.dat"), data);
        EXPECT_EQ(scene.file("dados.dat.bak"), oldBackup);
        EXPECT_EQ(scene.file(storeName), saved);
    }
}

// The line numbers of the lines equal to line (without their line ends),
// counted from 1.
std::vector<long> linesHolding(const std::string& text, const std::string& line)
{
    std::vector<long> numbers;
    long number = 1;
    for (std::size_t start = 0; start < text.size(); ++number) {
        const std::size_t end = text.find('\n', start);
        std::string found = text.substr(start, end - start);
        if (found.ends_with('\r'))
            found.pop_back();
        if (found == line)
            numbers.push_back(number);
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return numbers;
}

TEST(StoreSafety, AKeyThatSeveralSiteRecordsHaveIsShownAtEveryLineItWentIn)
{
    // The first COL record runs over two lines, joined into one by the
    // rewrite: the lines named are those of the rewritten file.
    const std::string lines = "\"SIT\" 1200 1,1,1990 -29,30,0 -53,20,0 0,0\n"
                              "\"COL\" \"Serra\",\n1, \"g\"\n"
                              "\"SIT\" 1201 1,1,1990 -29,30,0 -53,20,0 0,0\n"
                              "\"MED\" 358.2 -46.2 7.1 \"1201A,1201B\"\n"
                              "\"SIT\" 1200 1,1,1990 -29,30,0 -53,20,0 0,0\n"
                              "\"COL\" \"Outra\" 2 \"h\"\n"
                              "\"SIT\" 1202 1,1,1990 -29,30,0 -53,20,0 0,0\n"
                              "\"MED\" 12.0 -22.0 3.0 \"1202A\"\n";
    for (const std::string& twice : {crlf(lines), lines}) {
        SCOPED_TRACE(twice == lines ? "LF line ends" : "CR LF line ends");
        Scene scene(twice);
        const auto run = scene.run("ENTER M G F");
        EXPECT_EQ(run.exitStatus, 0) << run.standardError;
        const std::string rewritten = scene.file("dados.dat");
        // The inserted line is the one that follows the first SIT 1200 line.
        const std::size_t first = rewritten.find('\n') + 1;
        std::string inserted = rewritten.substr(first, rewritten.find('\n', first) - first);
        if (inserted.ends_with('\r'))
            inserted.pop_back();
        ASSERT_EQ(inserted.rfind("\"MED\" ", 0), 0u) << rewritten;
        const std::vector<long> found = linesHolding(rewritten, inserted);
        ASSERT_EQ(found.size(), 2u) << rewritten;
        EXPECT_NE(run.standardError.find("a chave 1200 foi gravado 2 vezes em dados.dat, porque 2 registros SIT têm"
                                         " esse número: nas linhas " +
                                         std::to_string(found[0]) + " e " + std::to_string(found[1]) + ";"),
                  std::string::npos)
            << run.standardError;
        EXPECT_EQ(scene.file("dados.dat.bak"), twice);
        EXPECT_FALSE(scene.has(storeName));
    }

    // A key of one SIT record gets no such notice.
    const std::string plain = standardErrorOfAPlainFinish();
    EXPECT_EQ(plain.find("vezes em"), std::string::npos) << plain;
}

TEST(StoreSafety, AStoreARunMadeAndSavedNothingInGoesWithTheRun)
{
    struct Case {
        std::string name;
        std::string arguments;
        std::string prefix; // put before the program
        int exitStatus;
    };
    const std::vector<Case> cases{
        {"usage", "", "", 2},
        {"missing data file", "--keys=keys.txt nada.dat", "", 1},
        {"data file that is a directory", "--keys=keys.txt .", "", 1},
        {"no screen to show on", "dados.dat", "env -u DISPLAY -u WAYLAND_DISPLAY setsid -w", 2},
        {"finish with nothing saved", "--keys=keys.txt dados.dat", "", 0},
        {"key script that runs out", "--keys=vazio.txt dados.dat", "", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        writeFileBytes(scene.dir / "keys.txt", "F");
        writeFileBytes(scene.dir / "vazio.txt", "");
        const auto run = testing::runProgramUnder(c.prefix, scene.dir.path, c.arguments);
        EXPECT_EQ(run.exitStatus, c.exitStatus) << run.standardError;
        EXPECT_FALSE(scene.has(storeName));
        EXPECT_EQ(scene.file("dados.dat"), data);
    }
}

TEST(StoreSafety, AStoreThatHoldsResultsOrWasThereBeforeStays)
{
    // Saved, then the script runs out: the result waits for the next run.
    Scene saving;
    const auto save = saving.run("ENTER M G");
    EXPECT_EQ(save.exitStatus, 3) << save.standardError;
    EXPECT_NE(saving.file(storeName), "");
    EXPECT_EQ(saving.file("dados.dat"), data);

    // An empty store this run did not make is not this run's to remove.
    Scene refused;
    writeFileBytes(refused.dir / storeName, "");
    writeFileBytes(refused.dir / "keys.txt", "F");
    const auto run = testing::runProgram(refused.dir.path, "--keys=keys.txt nada.dat");
    EXPECT_EQ(run.exitStatus, 1) << run.standardError;
    ASSERT_TRUE(refused.has(storeName));
    EXPECT_EQ(refused.file(storeName), "");
}

TEST(StoreSafety, AnInterruptedRunThatSavedNothingLeavesNoStore)
{
    // Long enough to read that the signal comes during the first pass.
    std::string large;
    for (int site = 1000; site < 301000; ++site)
        large += "\"SIT\" " + std::to_string(site) + " 1,1,1990 -29,30,0 -53,20,0 0,0\r\n"
                 "\"MED\" 358.2 -46.2 7.1 \"A,B\"\r\n";
    int interrupted = 0;
    for (int signalNumber : {SIGINT, SIGTERM}) {
        Scene scene(large);
        writeFileBytes(scene.dir / "keys.txt", "F");
        testing::ReadySignal ready;
        const pid_t child = ::fork();
        if (child == 0) {
            ::signal(SIGINT, SIG_DFL);
            if (::chdir(scene.dir.path.c_str()) != 0)
                ::_exit(125);
            ready.handToProgram();
            ::execl(TALVOREN_BINARY, TALVOREN_BINARY, "--keys=keys.txt", "dados.dat", static_cast<char*>(nullptr));
            ::_exit(126);
        }
        ASSERT_TRUE(ready.waitFor()) << "the program never said it was ready";
        ::kill(child, signalNumber);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 128 + signalNumber)
            ++interrupted;
        else
            EXPECT_EQ(WEXITSTATUS(status), 0) << "signal " << signalNumber;
        EXPECT_FALSE(scene.has(storeName)) << "signal " << signalNumber;
        EXPECT_EQ(scene.file("dados.dat"), large);
    }
    EXPECT_GT(interrupted, 0) << "no run was still going when its signal came";
}

TEST(StoreSafety, ADataFileWithOtherNamesIsToldOfAndTheyKeepTheOldContent)
{
    Scene scene;
    fs::create_hard_link(scene.dir / "dados.dat", scene.dir / "outro.dat");
    const auto run = scene.run("ENTER M G F");
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_NE(run.standardError.find("Aviso: dados.dat tem 2 nomes (ligações físicas)"), std::string::npos)
        << run.standardError;
    EXPECT_NE(scene.file("dados.dat"), data);
    EXPECT_EQ(scene.file("outro.dat"), data);
    EXPECT_EQ(scene.file("dados.dat.bak"), data);
    EXPECT_FALSE(scene.has(storeName));

    const std::string plain = standardErrorOfAPlainFinish();
    EXPECT_EQ(plain.find("ligações físicas"), std::string::npos) << plain;
}

} // namespace
} // namespace talvoren
