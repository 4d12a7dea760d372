// The save-and-finish cycle through the whole program, on the road fixture
// (collection A: entries 1201 and 1202, keyed 1200; collection B: entry
// 1300): G saves only the mean shown for the marks on screen, every
// result that finds no SIT record of its number stays in the store, and the
// store is the run's own (locked, never a link, never left with part of a
// line).

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "test_support.h"

namespace talvoren {
namespace {

namespace fs = std::filesystem;
using testing::readFileBytes;
using testing::SmallMount;
using testing::TempDir;
using testing::writeFileBytes;

const char* const storeName = "TALVOREN.$$1";
const char* const rewriteName = "TALVOREN.$$2";

std::string roadFile(const std::string& name) { return readFileBytes(testing::testDataPath("e2e/data/road/" + name)); }

// A directory holding a copy of the road data file and a key script.
struct Road {
    TempDir dir;
    std::string original = roadFile("dados.dat");
    Road() { writeFileBytes(dir / "dados.dat", original); }
    testing::ProgramRun run(const std::string& keys, const std::string& options = "--no-backup")
    {
        writeFileBytes(dir / "keys.txt", keys);
        return testing::runProgram(dir.path, options + " --keys=keys.txt dados.dat");
    }
    std::string file(const std::string& name) const { return readFileBytes(dir / name); }
    bool has(const std::string& name) const { return fs::exists(fs::symlink_status(dir / name)); }
};

// A G that saves nothing leaves the screen as it was: the snapshots taken
// at the poll that reads G (before it acts) and at the next poll (after)
// are the same, pixels and text rows alike. The pending move after an
// ENTER is let happen first (IDLE), so that only G stands between them.
const char* const aroundG = " IDLE IDLE SNAP before.png SNAPTEXT before.txt G SNAP after.png SNAPTEXT after.txt F";

TEST(SavedResults, GSavesNothingUnlessTheMeanShownIsThatOfTheMarksOnScreen)
{
    struct Case {
        std::string name;
        std::string keysBeforeG;
    };
    const std::vector<Case> cases = {
        {"before the first M", "ENTER"},
        {"after a mark toggled since M", "ENTER M ESC ENTER"},
        {"after the ENTER that closed the report", "ENTER M ENTER"},
        {"after an M with no entry marked", "M ESC"},
        {"after an M with the only mark taken away", "ENTER M ESC UP ENTER"},
        {"after P since the last M", "ENTER M ESC P"},
        {"after N since the last M", "ENTER M ESC N"},
        {"after R since the last M", "ENTER M ESC R"},
        {"after T since the last M", "ENTER M ESC T"},
    };
    for (const Case& c : cases) {
        Road road;
        auto run = road.run(c.keysBeforeG + aroundG);
        EXPECT_EQ(run.exitStatus, 0) << c.name << "\n" << run.standardError;
        EXPECT_EQ(road.file("dados.dat"), road.original) << c.name;
        EXPECT_FALSE(road.has(storeName)) << c.name; // empty at the finish, so removed
        EXPECT_FALSE(road.has(rewriteName)) << c.name;
        EXPECT_EQ(road.file("before.png"), road.file("after.png")) << c.name;
        EXPECT_EQ(road.file("before.txt"), road.file("after.txt")) << c.name;
        EXPECT_NE(run.standardError.find("Aviso: G não salvou nada uma vez."), std::string::npos)
            << c.name << "\n" << run.standardError;
    }
}

TEST(SavedResults, GAfterAFreshMeanOfTheMarksSaves)
{
    struct Case {
        std::string name;
        std::string keys;
        std::string store;
    };
    const std::string bothMarked = roadFile("expected-store.txt");
    const std::vector<Case> cases = {
        {"G closing the report", "ENTER ENTER M G", bothMarked},
        {"G after the report and a cursor move", "ENTER ENTER M ESC DOWN UP G", bothMarked},
        {"M again after a change of marks", "ENTER M ESC ENTER M ESC G", bothMarked},
        {"two G for one mean", "ENTER ENTER M G G", bothMarked + bothMarked},
        {"a refused G then M and G", "ENTER ENTER G M G", bothMarked},
    };
    for (const Case& c : cases) {
        Road road;
        auto run = road.run(c.keys);
        EXPECT_EQ(run.exitStatus, 3) << c.name << "\n" << run.standardError; // the script ends: the store stays
        EXPECT_EQ(road.file(storeName), c.store) << c.name;
        EXPECT_EQ(road.file("dados.dat"), road.original) << c.name;
        EXPECT_FALSE(road.has(rewriteName)) << c.name;
    }
}

TEST(SavedResults, RefusedSavesAreCountedInOneNotice)
{
    Road road;
    auto run = road.run("G ENTER G M ESC ENTER G");
    EXPECT_EQ(run.exitStatus, 3) << run.standardError;
    EXPECT_EQ(road.file(storeName), "");
    EXPECT_NE(run.standardError.find("Aviso: G não salvou nada 3 vezes."), std::string::npos) << run.standardError;
}

// Result lines as the G command writes them.
const std::string resultOf1200 = " 1200  130.0   0.0  45.0 109.3 -27.0  45.0  \"01,02\"\r\n";
const std::string resultOf1201 = " 1201  270.0 -20.0   6.0 250.0 -30.0   6.0  \"00\"\r\n";
const std::string resultOfNoSite = " 4242   10.0  20.0   3.0  30.0  40.0   4.0  \"42\"\r\n";
const std::string resultOfZero = " 0    0.0   0.0   0.0   0.0   0.0   0.0  \"\"\r\n";
const std::string resultOfNineDigits = " 1.234568E+08  1.0   2.0   3.0   4.0   5.0   6.0  \"89\"\r\n";

// The data file as a finish with exactly these results makes it.
std::string rewrittenWith(const std::string& store)
{
    Road road;
    writeFileBytes(road.dir / storeName, store);
    auto run = road.run("F");
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_FALSE(road.has(storeName));
    return road.file("dados.dat");
}

TEST(SavedResults, ResultsThatFindNoSiteStayInTheStoreAsTheyWere)
{
    Road road;
    const std::string store =
        resultOfNoSite + resultOf1200 + resultOfZero + resultOf1201 + resultOfNineDigits + resultOf1200;
    writeFileBytes(road.dir / storeName, store);
    auto run = road.run("F");
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;

    EXPECT_EQ(road.file(storeName), resultOfNoSite + resultOfZero + resultOfNineDigits);
    EXPECT_FALSE(road.has(rewriteName));
    const std::string rewritten = road.file("dados.dat");
    EXPECT_EQ(rewritten, rewrittenWith(resultOf1200 + resultOf1201 + resultOf1200));
    EXPECT_NE(rewritten, road.original);
    EXPECT_NE(rewritten.find("\"SIT\" 1201 2,3,1991 45,0,0 30,0,0 0,0\r\n\"MED\" 270,-20 6 250,-30 6 \"00\",\r\n"),
              std::string::npos)
        << rewritten;
    EXPECT_NE(run.standardError.find("só depois dos registros SIT com o número da sua chave"), std::string::npos)
        << run.standardError;
    EXPECT_NE(run.standardError.find("Aviso: 3 resultados salvos não foram gravados em dados.dat, porque nenhum "
                                     "registro SIT tem o número das chaves 4242, 0, 1.234568E+08; eles continuam "
                                     "guardados em TALVOREN.$$1."),
              std::string::npos)
        << run.standardError;

    // The next finish writes the kept ones nowhere again and keeps them again.
    auto again = road.run("F");
    ASSERT_EQ(again.exitStatus, 0) << again.standardError;
    EXPECT_EQ(road.file(storeName), resultOfNoSite + resultOfZero + resultOfNineDigits);
    EXPECT_FALSE(road.has(rewriteName));
}

// What a finish says of the results no SIT record takes, and what it keeps
// of them: nothing when every result was written (the store goes), the
// first ten keys of many, one in the singular. (The data file is written
// out in the program's own form whether or not a result goes in, so only
// a result written is sure to change it.)
TEST(SavedResults, TheFinishNamesTheResultsItKeepsAndKeepsOnlyThose)
{
    std::string twelveWithoutSite;
    for (int key = 5001; key <= 5012; ++key)
        twelveWithoutSite += " " + std::to_string(key) + "   10.0  20.0   3.0  30.0  40.0   4.0  \"42\"\r\n";
    struct Case {
        const char* name;
        std::string store;
        std::optional<std::string> kept; // the store after the finish; none: removed
        const char* notice;              // none: no notice of results kept
        bool written;                    // some result went into the data file
    };
    const Case cases[] = {
        {"TheStoreIsDeletedWhenEveryResultWasWritten", resultOf1201 + resultOf1200, std::nullopt, nullptr, true},
        {"ANoticeNamesTheFirstTenKeysOfManyKept", twelveWithoutSite, twelveWithoutSite,
         "Aviso: 12 resultados salvos não foram gravados em dados.dat, porque nenhum registro SIT tem o número das "
         "chaves 5001, 5002, 5003, 5004, 5005, 5006, 5007, 5008, 5009, 5010 e outras 2; eles continuam guardados em "
         "TALVOREN.$$1.",
         false},
        {"OneResultKeptIsSaidInTheSingular", resultOf1201 + resultOfNoSite, resultOfNoSite,
         "Aviso: 1 resultado salvo não foi gravado em dados.dat, porque nenhum registro SIT tem o número da chave "
         "4242; ele continua guardado em TALVOREN.$$1.",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Road road;
        writeFileBytes(road.dir / storeName, c.store);
        auto run = road.run("F");
        ASSERT_EQ(run.exitStatus, 0) << run.standardError;
        if (c.kept) {
            EXPECT_EQ(road.file(storeName), *c.kept);
        } else {
            EXPECT_FALSE(road.has(storeName));
        }
        EXPECT_FALSE(road.has(rewriteName));
        if (c.notice != nullptr) {
            EXPECT_NE(run.standardError.find(c.notice), std::string::npos) << run.standardError;
        } else {
            EXPECT_EQ(run.standardError.find("não foram gravados"), std::string::npos) << run.standardError;
            EXPECT_EQ(run.standardError.find("não foi gravado"), std::string::npos) << run.standardError;
        }
        if (c.written) {
            EXPECT_NE(road.file("dados.dat"), road.original);
        }
    }
}

// What every refusal leaves: the data file and the store as they were, and
// no file of the rewrite.
void expectUntouched(const Road& road, const std::string& store, const std::string& name)
{
    EXPECT_EQ(road.file("dados.dat"), road.original) << name;
    EXPECT_EQ(road.file(storeName), store) << name;
    EXPECT_FALSE(road.has(rewriteName)) << name;
    EXPECT_FALSE(road.has("dados.dat.bak")) << name;
}

// Another run holding the directory is stood for by flock(1), which takes
// the same lock on the store that a run holds and runs the program as its
// child while it holds it.
int statusUnderLock(const fs::path& dir, const std::string& arguments, const TempDir& captures)
{
    const std::string command = "cd '" + dir.string() + "' && flock -x -n 'TALVOREN.$$1' '" +
                                std::string(TALVOREN_BINARY) + "' " + arguments + " >'" +
                                (captures / "out").string() + "' 2>'" + (captures / "err").string() + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(SavedResults, ASecondRunInTheDirectoryRefusesToStart)
{
    Road road;
    TempDir captures;
    writeFileBytes(road.dir / storeName, resultOf1201);
    writeFileBytes(road.dir / "keys.txt", "ENTER ENTER M G F");
    EXPECT_EQ(statusUnderLock(road.dir.path, "--keys=keys.txt dados.dat", captures), 1);
    const std::string message = readFileBytes(captures / "err");
    EXPECT_NE(message.find("Outra execução do programa está usando este diretório"), std::string::npos) << message;
    EXPECT_NE(message.find("TALVOREN.$$1"), std::string::npos) << message;
    expectUntouched(road, resultOf1201, "locked");
    EXPECT_EQ(testing::namesIn(road.dir.path), (std::vector<std::string>{storeName, "dados.dat", "keys.txt"}));

    // Exports only read, and take no lock.
    EXPECT_EQ(statusUnderLock(road.dir.path, "--export=- dados.dat", captures), 0);
    EXPECT_NE(readFileBytes(captures / "out").find("1300"), std::string::npos) << readFileBytes(captures / "out");
    expectUntouched(road, resultOf1201, "export");
}

TEST(SavedResults, AStoreThatIsASymbolicLinkIsRefusedAtStartUp)
{
    Road road;
    writeFileBytes(road.dir / "alheio.txt", "not the program's\r\n");
    fs::create_symlink("alheio.txt", road.dir / storeName);
    auto run = road.run("ENTER ENTER M G F");
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.standardError.find("TALVOREN.$$1 é um link simbólico"), std::string::npos) << run.standardError;
    EXPECT_TRUE(fs::is_symlink(road.dir / storeName));
    EXPECT_EQ(road.file("alheio.txt"), "not the program's\r\n");
    expectUntouched(road, "not the program's\r\n", "link");
}

TEST(SavedResults, AStoreEditedByHandNamesItsLineAndTouchesNothing)
{
    Road road;
    const std::string store = resultOf1201 + " 1200  130.0   0.0\r\n" + resultOf1200;
    writeFileBytes(road.dir / storeName, store);
    auto run = road.run("F");
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.standardError.find("o arquivo de dados não foi alterado"), std::string::npos) << run.standardError;
    EXPECT_NE(run.standardError.find("recuperar os outros resultados"), std::string::npos) << run.standardError;
    EXPECT_NE(run.standardError.find(": TALVOREN.$$1, line 2\n"), std::string::npos) << run.standardError;
    expectUntouched(road, store, "edited");
}

// A line of the store that ends exactly length bytes into it.
std::string storeOfLength(std::size_t length)
{
    const std::string start = " 7    10.0  20.0   3.0  30.0  40.0   4.0  \"";
    std::string list(length - start.size() - 3, '1');
    for (std::size_t k = 2; k < list.size(); k += 3)
        list[k] = ',';
    return start + list + "\"\r\n";
}

// On a full disk the G that cannot be written leaves the store as it was,
// not with the part of its line that found room, and the run says why.
TEST(SavedResults, AFullDiskLeavesTheStoreWithoutAPartLine)
{
    TempDir dir;
    SmallMount disk(dir / "disco", "size=64k");
    if (!disk.mounted)
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    const std::string data = roadFile("dados.dat");
    writeFileBytes(dir / "dados.dat", data);
    writeFileBytes(dir / "keys.txt", "ENTER ENTER M G F");
    // The store ends ten bytes short of a page, so the line's first bytes
    // find room and the rest does not.
    const std::string store = storeOfLength(4096 - 10);
    writeFileBytes(disk.point / storeName, store);
    {
        std::ofstream filler(disk.point / "cheio", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
    }
    auto run = testing::runProgram(disk.point, "--keys=" + (dir / "keys.txt").string() + " " +
                                                   (dir / "dados.dat").string());
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.standardError.find("Disk full: TALVOREN.$$1"), std::string::npos) << run.standardError;
    const std::string after = readFileBytes(disk.point / storeName);
    EXPECT_EQ(after.size(), store.size()) << after.substr(store.size() > 20 ? store.size() - 20 : 0);
    EXPECT_TRUE(after == store);
    EXPECT_EQ(readFileBytes(dir / "dados.dat"), data);
    EXPECT_FALSE(fs::exists(disk.point / rewriteName));
    EXPECT_EQ(testing::namesIn(disk.point), (std::vector<std::string>{storeName, "cheio"}));
}

} // namespace
} // namespace talvoren
