// The program as a user runs it: the built binary in a scratch directory,
// driven by a key script, observed through its exit status, its messages,
// the results store it leaves and the text rows of its screen.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_support.h"

namespace talvoren {
namespace {

using testing::ProgramRun;
using testing::readFileBytes;
using testing::crlf;
using testing::TempDir;
using testing::writeFileBytes;

// Every path in these tests is this name joined to a scratch directory of the test's own. A run
// whose keys end without F leaves the store behind with status 3, so the tests can read what G
// saved. A run that finishes ends with status 0, and the store must be gone.
const char* const storeName = "TALVOREN.$$1";


struct Scratch {
    TempDir dir;
    // The data are written byte for byte: a caller that wants CR LF line ends passes its text
    // through crlf() first. Both files are in place before the program starts, and it is given
    // their bare names, so it has to run inside the scratch directory.
    ProgramRun run(const std::string& data, const std::string& keys, const std::string& extra = "")
    {
        writeFileBytes(dir / "dados.dat", data);
        writeFileBytes(dir / "keys.txt", keys);
        return testing::runProgram(dir.path, extra + " --keys=keys.txt dados.dat");
    }
    // The bytes come back unconverted, so the CR LF that storeKeys() splits at is still there.
    std::string store() const { return readFileBytes(dir / storeName); }
    bool storeExists() const { return std::filesystem::exists(dir / storeName); }
    std::string file(const std::string& name) const { return readFileBytes(dir / name); }
};

// The key written in front of each saved result, one per store line.
std::vector<std::string> storeKeys(const std::string& store)
{
    std::vector<std::string> keys;
    std::size_t start = 0;
    while (start < store.size()) {
        // On a last line without CR LF, end is npos; the length end - start then reaches past the
        // text and substr cuts it at the end of the store.
        std::size_t end = store.find("\r\n", start);
        std::string line = store.substr(start, end - start);
        // The search starts at 1 because the key itself begins with a blank: " 11    10.0" gives "
        // 11", not an empty text.
        keys.push_back(line.substr(0, line.find(' ', 1)));
        // The 2 steps over CR LF. After a closing CR LF start equals the size, so the loop ends
        // without adding an empty key.
        start = end == std::string::npos ? store.size() : end + 2;
    }
    return keys;
}

std::string firstTextRow(const std::string& dump) { return dump.substr(0, dump.find('\n')); }

// Declination 10, inclination -30, alpha-95 5 and the sample list. The comma in "A,B" stands
// inside the quotes, so it must not split the list.
const std::string someMean = "\"MED\" 10,-30,5,\"A,B\"\n";

TEST(Driver, WithoutADataFileShowsUsageAndLeavesNoStore)
{
    TempDir dir;
    ProgramRun run = testing::runProgram(dir.path, "");
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.standardOutput, "Uso:  TALVOREN  arquivo-dos-dados\n");
    EXPECT_FALSE(std::filesystem::exists(dir / storeName));
}

TEST(Driver, AMissingDataFileStopsWithFileNotFoundAndLeavesNoStore)
{
    TempDir dir;
    // An empty key script keeps the run from waiting at a keyboard. Status 1 marks a file that
    // cannot be found, against 2 for a command line that is refused.
    ProgramRun run = testing::runProgram(dir.path, "--keys=/dev/null nada.dat");
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.standardError, "File not found: nada.dat\n");
    EXPECT_FALSE(std::filesystem::exists(dir / storeName));
}

// The key a saved result is stored under: the number of the last site read
// before its collection record (0 without one), taken once per collection.
TEST(Driver, ResultKeysFollowTheCollectionRecords)
{
    // Begins with a blank so that a site number can be put in front of it. The sites differ in
    // nothing but that number, so the key shows which one was taken.
    const std::string sit = " 1,1,1990 -10,0,0 20,0,0 0,0\n";
    struct Case {
        const char* name;
        std::string data;
        const char* keys;
        std::vector<std::string> storeKeys;
        const char* firstScreenRow; // of screen.txt, where the keys take it
    };
    // In the second case sites 10 and 11 each precede a collection record and 12 follows both: the
    // last record before the mean wins, so the key is 11. In the third, P passes B after site 12
    // and C after site 13; the key stays at 12 although the screen already shows C. In the fourth,
    // the first key is 0 because no site came before A, and after T it is 7, the site read last.
    const Case cases[] = {
        {"ResultKeyStaysZeroWithoutCollectionRecords", "\"SIT\" 5" + sit + someMean, "ENTER M G", {" 0"}, nullptr},
        {"InFreshModeTheLastCollectionRecordBeforeTheFirstMeanCounts",
         "\"SIT\" 10" + sit + "\"COL\" \"Primeira\" 1 \"x\"\n" + "\"SIT\" 11" + sit + "\"COL\" \"Segunda\" 2 \"y\"\n" +
             "\"SIT\" 12" + sit + someMean,
         "SNAPTEXT screen.txt ENTER M G",
         {" 11"},
         "Segunda   y"},
        {"AfterNextCollectionTheKeyIsTakenOnceWhenPIsHandled",
         "\"SIT\" 10" + sit + "\"COL\" \"A\" 1 \"a\"\n\"SIT\" 11" + sit + someMean + "\"SIT\" 12" + sit +
             "\"COL\" \"B\" 2 \"b\"\n\"SIT\" 13" + sit + "\"COL\" \"C\" 3 \"c\"\n\"SIT\" 14" + sit + someMean,
         "ENTER M G P SNAPTEXT screen.txt ENTER M G",
         {" 10", " 12"},
         "C   c"},
        {"ACollectionBeforeAnySiteGetsKeyZeroAndAfterARestartTheLastSiteRead",
         "\"COL\" \"A\" 1 \"a\"\n\"SIT\" 7" + sit + someMean,
         "ENTER M G T ENTER M G",
         {" 0", " 7"},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch s;
        ProgramRun run = s.run(crlf(c.data), c.keys);
        // None of these scripts gives F, so the run ends with status 3 and the store is still
        // there to be read.
        EXPECT_EQ(run.exitStatus, 3) << run.standardError;
        EXPECT_EQ(storeKeys(s.store()), c.storeKeys);
        if (c.firstScreenRow != nullptr) {
            EXPECT_EQ(firstTextRow(s.file("screen.txt")), c.firstScreenRow);
        }
    }
}

TEST(Driver, RestartShowsTheFirstCollectionOfTheFileAgain)
{
    Scratch s;
    std::string data;
    // The three collections differ only in their titles, so the first screen row alone tells which
    // one is shown.
    for (const char* title : {"Um", "Dois", "Tres"})
        data += "\"COL\" \"" + std::string(title) + "\" 1 \"g\"\n\"SIT\" 7 1,1,1990 -10,0,0 20,0,0 0,0\n" + someMean;
    // P P goes from Um past Dois to Tres; the r, given in lower case, must bring back Um and not
    // stay at Tres.
    ProgramRun run = s.run(crlf(data), "P P SNAPTEXT third.txt r SNAPTEXT again.txt F");
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(firstTextRow(s.file("third.txt")), "Tres   g");
    EXPECT_EQ(firstTextRow(s.file("again.txt")), "Um   g");
}

// A finish with no saved result writes nothing: no rewrite file, no backup,
// the data file as it was and the store gone.
TEST(Driver, AFinishWithNothingToWriteLeavesTheDataFileUntouched)
{
    struct Case {
        const char* name;
        std::string data;
        const char* keys;
        const char* notice; // on standard error, where there is one
    };
    // In the first case a collection record without a mean still follows when p is pressed. In the
    // second, M shows a mean but no G saves it, so the store is empty at F. The third needs no key
    // at all: it ends with status 0 on an empty script.
    const Case cases[] = {
        {"PAtTheEndOfTheDataFinishesLikeF",
         "\"COL\" \"A\" 1 \"a\"\n\"SIT\" 7 1,1,1990 -10,0,0 20,0,0 0,0\n" + someMean + "\"COL\" \"Z\" 9 \"z\"\n",
         "p",
         nullptr},
        {"FinishWithAnEmptyStore", "\"SIT\" 7 1,1,1990 -10,0,0 20,0,0 0,0\n" + someMean, "ENTER M ESC F", nullptr},
        {"AFileWithoutSiteMeansSaysSoAndFinishes",
         "\"COL\" \"A\" 1 \"a\"\n\"SIT\" 7 1,1,1990 -10,0,0 20,0,0 0,0\n",
         "",
         "Nenhuma média de sítio"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch s;
        // Kept so that the file can be compared byte for byte after the run, line ends included.
        const std::string data = crlf(c.data);
        ProgramRun run = s.run(data, c.keys);
        EXPECT_EQ(run.exitStatus, 0) << run.standardError;
        if (c.notice != nullptr) {
            EXPECT_NE(run.standardError.find(c.notice), std::string::npos) << run.standardError;
        }
        EXPECT_FALSE(s.storeExists());
        EXPECT_FALSE(std::filesystem::exists(s.dir / "TALVOREN.$$2"));
        EXPECT_FALSE(std::filesystem::exists(s.dir / "dados.dat.bak"));
        EXPECT_EQ(s.file("dados.dat"), data);
    }
}

TEST(Driver, ResultsLeftByAnInterruptedRunAreWrittenAtThisRunsFinish)
{
    Scratch s;
    // One saved result under key 7, the number of the site in the data below: two directions,
    // 10/20 with 3 and 30/40 with 4, and an empty list. The finish turns it into the record "MED"
    // 10,20 3 30,40 4 "", looked for at the end.
    writeFileBytes(s.dir / storeName, " 7    10.0  20.0   3.0  30.0  40.0   4.0  \"\"\r\n");
    std::string data = crlf("\"SIT\" 7 1,1,1990 -10,0,0 20,0,0 0,0\n" + someMean);
    // The script has no G, so the one result reported can only be the line put there beforehand.
    ProgramRun run = s.run(data, "F");
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_NE(run.standardError.find("1 resultado salvo"), std::string::npos) << run.standardError;
    EXPECT_FALSE(s.storeExists());
    EXPECT_EQ(s.file("dados.dat.bak"), data);
    std::string rewritten = s.file("dados.dat");
    // The CR LF on both sides of the text makes sure that the record fills a line of its own.
    EXPECT_NE(rewritten.find("\r\n\"MED\" 10,20 3 30,40 4 \"\",\r\n"), std::string::npos) << rewritten;
}

TEST(Driver, ATagAloneOnItsLineAlsoSkipsTheLineAfterIt)
{
    Scratch s;
    // The lone "REMARK" consumes its line end, so its skip takes the SIT line
    // of site 1208 with it and the mean is listed under site 1207.
    std::string data = crlf("\"SIT\" 1207 1,1,1990 -10,0,0 20,0,0 0,0\n"
                            "REMARK\n"
                            "\"SIT\" 1208 1,1,1990 -10,0,0 20,0,0 0,0\n"
                            "\n" +
                            someMean);
    ProgramRun run = s.run(data, "ENTER M G");
    EXPECT_EQ(run.exitStatus, 3) << run.standardError;
    // The saved line ends in the marked entry's name, "07" for site 1207. Had the SIT line of 1208
    // been read, it would end in "08".
    EXPECT_NE(s.store().find("\"07\"\r\n"), std::string::npos) << s.store();
}

TEST(Driver, ARecordCutShortStopsWithItsLine)
{
    Scratch s;
    // The third line breaks off inside the date, after day and month, and has no line end. The
    // message must name that line, not the last whole record.
    ProgramRun run = s.run(crlf("\"SIT\" 7 1,1,1990 -10,0,0 20,0,0 0,0\n" + someMean + "\"SIT\" 8 1,1"), "F");
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.standardError, "Input past end of file: dados.dat, line 3\n");
}

TEST(Driver, ATemporaryFileIsRefusedAsTheDataFile)
{
    for (const char* name : {"TALVOREN.$$1", "TALVOREN.$$2"}) {
        TempDir dir;
        const std::string data = crlf("\"SIT\" 7 1,1,1990 -10,0,0 20,0,0 0,0\n" + someMean);
        // The content is a valid data file, so only its name can be the reason for the refusal.
        writeFileBytes(dir / name, data);
        writeFileBytes(dir / "keys.txt", "ENTER M G F");
        // The single quotes keep a shell from replacing $$ with its process number. The keys would
        // save a result and finish, so the unchanged bytes checked below show that the run never
        // got that far.
        ProgramRun run = testing::runProgram(dir.path, std::string("--keys=keys.txt '") + name + "'");
        EXPECT_EQ(run.exitStatus, 2) << name;
        EXPECT_NE(run.standardError.find("não pode ser"), std::string::npos) << run.standardError;
        EXPECT_EQ(readFileBytes(dir / name), data) << name;
    }
}

TEST(Driver, ALineFeedOnlyFileIsReadAsItsCrLfTwinWithoutANotice)
{
    const std::string lines = "\"SIT\" 7 1,1,1990 -10,0,0 20,0,0 0,0\n\"MED\" 10,-30,5,\"A\"\n";
    // Each twin has its own directory, since both runs write a screen.png.
    Scratch lf;
    ProgramRun lfRun = lf.run(lines, "SNAP screen.png F");
    Scratch crLf;
    ProgramRun crLfRun = crLf.run(crlf(lines), "SNAP screen.png F");
    // These are ASSERTs because the two pictures are worth comparing only if both runs finished.
    ASSERT_EQ(lfRun.exitStatus, 0) << lfRun.standardError;
    ASSERT_EQ(crLfRun.exitStatus, 0) << crLfRun.standardError;
    EXPECT_EQ(lfRun.standardError, ""); // no notice, and a site mean was found
    EXPECT_EQ(lf.file("screen.png"), crLf.file("screen.png"));
}

TEST(Driver, UnknownOptionsAreRefused)
{
    TempDir dir;
    // No dados.dat exists here, yet the status is 2 and not the 1 of a missing file: the option is
    // judged before the file is looked for.
    ProgramRun run = testing::runProgram(dir.path, "--colour dados.dat");
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.standardError.find("--colour"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / storeName));
}

} // namespace
} // namespace talvoren
