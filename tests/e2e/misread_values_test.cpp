// Values a data file holds that the reading takes by its rules without a
// word, though they are likely not what was meant: a minus sign after a tab
// or a line end, site numbers whose seven-digit text reads back as another
// number, number texts that are not plain decimal numbers and values out of
// their range. Each run is made by the quick routes and by the plain ones.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace talvoren {
namespace {

namespace fs = std::filesystem;
using testing::crlf;
using testing::ProgramRun;
using testing::readFileBytes;
using testing::TempDir;
using testing::writeFileBytes;

ProgramRun runIn(const fs::path& dir, const std::string& arguments, bool plainRoutes)
{
    return plainRoutes ? testing::runProgramUnder("env TALVOREN_PLAIN_ROUTES=1", dir, arguments)
                       : testing::runProgram(dir, arguments);
}

// What a run leaves: its status and messages, and the bytes of the data
// file, its backup and the store ("none" for a file that is not there).
struct RunResult {
    ProgramRun run;
    std::string data, backup, store;
};

std::string bytesOrNone(const fs::path& file) { return fs::exists(file) ? readFileBytes(file) : "none"; }

RunResult runOn(const std::string& data, const std::string& keys, bool plainRoutes,
                const std::string& olderBackup = "")
{
    TempDir dir;
    writeFileBytes(dir / "dados.dat", data);
    if (!olderBackup.empty())
        writeFileBytes(dir / "dados.dat.bak", olderBackup);
    writeFileBytes(dir / "keys.txt", keys);
    RunResult result;
    result.run = runIn(dir.path, "--keys=keys.txt dados.dat", plainRoutes);
    result.data = bytesOrNone(dir / "dados.dat");
    result.backup = bytesOrNone(dir / "dados.dat.bak");
    result.store = bytesOrNone(dir / "TALVOREN.$$1");
    return result;
}

std::size_t occurrences(const std::string& text, const std::string& piece)
{
    std::size_t count = 0;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

TEST(MisreadValues, ASiteNumberWhoseTextReadsBackAsAnotherIsToldOfAndItsFinishRefused)
{
    // 12345678 and 12345679 would both be written 1.234568E+07, and
    // 16777217 (stored as 16777216) 1.677722E+07: two sites would share a
    // number, and the saved result, keyed 12345678, would find neither.
    const std::string data = crlf("\"SIT\" 12345678 1,1,1990 -10,0,0 20,0,0 0,0\n"
                                  "\"COL\" \"A\" 1 \"a\"\n"
                                  "\"SIT\" 12345679 1,1,1990 -10,0,0 20,0,0 0,0\n"
                                  "\"MED\" 10 -20 3 \"A\"\n"
                                  "\"SIT\" 16777217 1,1,1990 -12,0,0 22,0,0 0,0\n"
                                  "\"MED\" 12 -22 4 \"B\"\n");
    const std::string olderBackup = "an older backup\r\n";
    for (const bool plainRoutes : {false, true}) {
        SCOPED_TRACE(plainRoutes ? "plain routes" : "quick routes");
        // The store as G left it, before any finish.
        const RunResult saved = runOn(data, "ENTER ENTER M G", plainRoutes, olderBackup);
        ASSERT_EQ(saved.run.exitStatus, 3) << saved.run.standardError;
        ASSERT_NE(saved.store, "none");

        const RunResult finished = runOn(data, "ENTER ENTER M G F", plainRoutes, olderBackup);
        const std::string& messages = finished.run.standardError;
        EXPECT_EQ(finished.run.exitStatus, 1) << messages;
        EXPECT_EQ(finished.data, data);
        EXPECT_EQ(finished.backup, olderBackup);
        EXPECT_EQ(finished.store, saved.store);
        // Told of once, by the first such line, with the others counted.
        EXPECT_EQ(occurrences(messages, "Aviso: o número de sítio do registro SIT da linha 1 de dados.dat não pode "
                                        "ser reescrito"),
                  1u)
            << messages;
        EXPECT_NE(messages.find("(e há mais 2 registros SIT assim)"), std::string::npos) << messages;
        EXPECT_NE(messages.find("seria reescrito como 1.234568E+07"), std::string::npos) << messages;
        EXPECT_NE(messages.find(": dados.dat, line 1\n"), std::string::npos) << messages;
        EXPECT_NE(messages.find("dados.dat não foi alterado; os resultados salvos continuam em TALVOREN.$$1"),
                  std::string::npos)
            << messages;
    }
}

TEST(MisreadValues, SiteNumbersWhoseTextReadsBackAsThemselvesAreWrittenWhateverTheirSize)
{
    for (const std::string number : {"9999999", "12345680", "1E+20", "-16777220"}) {
        SCOPED_TRACE(number);
        const std::string data = crlf("\"SIT\" " + number + " 1,1,1990 -10,0,0 20,0,0 0,0\n\"COL\" \"A\" 1 \"a\"\n"
                                      "\"MED\" 10 -20 3 \"A\"\n");
        for (const bool plainRoutes : {false, true}) {
            const RunResult finished = runOn(data, "ENTER M G F", plainRoutes);
            EXPECT_EQ(finished.run.exitStatus, 0) << finished.run.standardError;
            EXPECT_EQ(finished.run.standardError.find("não pode ser reescrito"), std::string::npos)
                << finished.run.standardError;
            EXPECT_EQ(finished.backup, data);
            EXPECT_EQ(finished.store, "none");
            // The mean goes in right after its site's line.
            const auto siteEnd = finished.data.find("\r\n");
            EXPECT_EQ(finished.data.compare(siteEnd + 2, 6, "\"MED\" "), 0) << finished.data;
        }
    }
}

// The site of the first collection, its only site mean, and the mean of
// it saved and written at the finish; the site line is given whole.
std::string oneSiteFile(const std::string& siteLine, const std::string& lineEnd)
{
    return siteLine + lineEnd + "COL,Teste,1,x" + lineEnd + "MED,30,-40,5,\"102A\"" + lineEnd;
}

TEST(MisreadValues, AMinusSignAfterATabOrALineEndIsKeptAndTheRewriteWritesTheSiteOnOneLine)
{
    struct Case {
        std::string name;
        std::string siteLine; // the line end of the file stands for LINE
    };
    const std::vector<Case> cases{
        {"tabs before the signs", "SIT,102,1,1,2000,\t-20,0,0,\t-10,0,0,0,0"},
        {"blanks and tabs before the signs", "SIT,102,1,1,2000, \t -20,0,0,\t\t-10,0,0,0,0"},
        {"degrees on new lines after commas", "SIT,102,1,1,2000,LINE-20,0,0,LINE-10,0,0,0,0"},
        {"a tab after a line end", "SIT,102,1,1,2000,LINE\t-20,0,0,-10,0,0,0,0"},
    };
    const std::string twinLine = "SIT,102,1,1,2000,-20,0,0,-10,0,0,0,0";
    for (const Case& c : cases) {
        for (const std::string lineEnd : {"\r\n", "\n"}) {
            SCOPED_TRACE(c.name + (lineEnd == "\n" ? ", LF line ends" : ", CR LF line ends"));
            std::string siteLine = c.siteLine;
            for (auto at = siteLine.find("LINE"); at != std::string::npos; at = siteLine.find("LINE"))
                siteLine.replace(at, 4, lineEnd);
            const std::string data = oneSiteFile(siteLine, lineEnd);
            const std::string twin = oneSiteFile(twinLine, lineEnd);
            for (const bool plainRoutes : {false, true}) {
                SCOPED_TRACE(plainRoutes ? "plain routes" : "quick routes");
                const RunResult finished = runOn(data, "ENTER M G F", plainRoutes);
                const RunResult twinFinished = runOn(twin, "ENTER M G F", plainRoutes);
                EXPECT_EQ(finished.run.exitStatus, 0) << finished.run.standardError;
                EXPECT_EQ(finished.backup, data);
                EXPECT_EQ(finished.store, "none");
                // Read as the site at 20 S, 10 W: the pole at 91.1 E, 62.0 N.
                EXPECT_NE(finished.data.find(lineEnd + "\"MED\" 91.1,62 "), std::string::npos) << finished.data;
                EXPECT_EQ(finished.data, twinFinished.data);
                EXPECT_EQ(finished.data.find("\"SIT\" 102 1,1,2000 -20,0,0 -10,0,0 0,0" + lineEnd), 0u)
                    << finished.data;
            }
        }
    }
}

// Number texts that are not plain and values out of range, in the first
// collection; the second has one more of the first kind.
const std::string oddValues = crlf("SIT,1200,1,1,1990,-30,0,0,-50,0,0,0,0\n"
                                   "COL,A,1,a\n"
                                   "SIT,1201,1,1,1990,-200,60,0,-50,0,0,0,0\n"
                                   "MED,nan,-40,5,\"A\"\n"
                                   "MED,10,720,-7,\"B\"\n"
                                   "MED,0x10,,5,\"C\"\n"
                                   "COL,B,1,b\n"
                                   "SIT,1202,1,1,1990,-30,0,0,-50,0,0,0,0\n"
                                   "MED,inf,-40,5,\"D\"\n");
const char* const notPlainNotice =
    "Aviso: 4 números dos registros SIT e MED de dados.dat não estão escritos como número decimal simples";
const char* const notPlainFirst = "o primeiro está na linha 4, item 1 do registro MED (declinação)";
const char* const outOfRangeNotice = "Aviso: 4 valores dos registros SIT e MED de dados.dat estão fora da faixa";
const char* const outOfRangeFirst = "o primeiro está na linha 3, item 5 do registro SIT (latitude): -201";

TEST(MisreadValues, NumberTextsNotPlainAndValuesOutOfRangeAreToldOfOncePerRunWithACount)
{
    for (const bool plainRoutes : {false, true}) {
        SCOPED_TRACE(plainRoutes ? "plain routes" : "quick routes");
        // The restarts read the first collection three times; each record
        // is counted once.
        for (const std::string keys : {"P F", "N T P F", "R P T P F"}) {
            SCOPED_TRACE(keys);
            const RunResult finished = runOn(oddValues, keys, plainRoutes);
            const std::string& messages = finished.run.standardError;
            EXPECT_EQ(finished.run.exitStatus, 0) << messages;
            EXPECT_EQ(finished.data, oddValues);
            EXPECT_EQ(finished.backup, "none");
            EXPECT_EQ(finished.store, "none");
            EXPECT_EQ(occurrences(messages, notPlainNotice), 1u) << messages;
            EXPECT_EQ(occurrences(messages, notPlainFirst), 1u) << messages;
            EXPECT_EQ(occurrences(messages, outOfRangeNotice), 1u) << messages;
            EXPECT_EQ(occurrences(messages, outOfRangeFirst), 1u) << messages;
            EXPECT_EQ(occurrences(messages, "Aviso: "), 2u) << messages;
        }
        // A finish in the first collection has read only its records.
        const RunResult early = runOn(oddValues, "F", plainRoutes);
        EXPECT_NE(early.run.standardError.find("Aviso: 3 números dos registros SIT e MED"), std::string::npos)
            << early.run.standardError;
        EXPECT_NE(early.run.standardError.find(outOfRangeNotice), std::string::npos) << early.run.standardError;
    }
}

TEST(MisreadValues, ValuesToldOfAreStillReadByTheRules)
{
    // The poles are those of the values as the rules read them: the same
    // screens and the same saved means as for the file with those values
    // written plainly.
    std::string plainly = oddValues;
    for (const auto& [odd, plain] : std::vector<std::pair<std::string, std::string>>{
             {"nan,", "0,"}, {"0x10,,", "0,0,"}, {"inf,", "0,"}}) {
        const auto at = plainly.find(odd);
        ASSERT_NE(at, std::string::npos) << odd;
        plainly.replace(at, odd.size(), plain);
    }
    const std::string keys = "ENTER DOWN ENTER DOWN ENTER M G SNAP a.png P ENTER M G SNAP b.png";
    for (const bool plainRoutes : {false, true}) {
        SCOPED_TRACE(plainRoutes ? "plain routes" : "quick routes");
        std::vector<std::string> outputs[2];
        for (int k = 0; k < 2; ++k) {
            TempDir dir;
            writeFileBytes(dir / "dados.dat", k == 0 ? oddValues : plainly);
            writeFileBytes(dir / "keys.txt", keys);
            const ProgramRun run = runIn(dir.path, "--keys=keys.txt dados.dat", plainRoutes);
            ASSERT_EQ(run.exitStatus, 3) << run.standardError; // the script ends: the store stays
            outputs[k] = {readFileBytes(dir / "TALVOREN.$$1"), readFileBytes(dir / "a.png"),
                          readFileBytes(dir / "b.png")};
        }
        EXPECT_EQ(occurrences(outputs[0][0], "\r\n"), 2u) << outputs[0][0];
        EXPECT_EQ(outputs[0], outputs[1]);
    }
}

TEST(MisreadValues, AnOrdinaryFileGivesNoSuchNotice)
{
    TempDir dir;
    fs::copy_file(testing::examplesPath("serra_geral.dat"), dir / "dados.dat");
    writeFileBytes(dir / "keys.txt", "P P P P P P P P F");
    for (const bool plainRoutes : {false, true}) {
        const ProgramRun run = runIn(dir.path, "--keys=keys.txt dados.dat", plainRoutes);
        EXPECT_EQ(run.exitStatus, 0) << run.standardError;
        EXPECT_EQ(run.standardError.find("Aviso"), std::string::npos) << run.standardError;
    }
}

} // namespace
} // namespace talvoren
