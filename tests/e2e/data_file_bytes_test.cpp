// The save-and-finish cycle through the whole program, for data files whose
// bytes the rewrite once lost: each either comes back with every byte it
// had (its records rewritten, what it cannot read kept as it stood), or the
// finish is refused and leaves the data file and the store exactly as they
// were, with nothing new in the directory.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace talvoren {
namespace {

using testing::crlf;
using testing::readFileBytes;
using testing::TempDir;
using testing::writeFileBytes;

const char* const storeName = "TALVOREN.$$1";
const char* const rewriteName = "TALVOREN.$$2";

// One saved result keyed 1201, as an earlier run leaves it in the store.
const std::string storeOf1201 = " 1201  123.4 -45.6   3.2 120.1 -44.9   3.5  \"01,02\"\r\n";
// The line its finish inserts after the site 1201.
const std::string insertedFor1201 = "\"MED\" 123.4,-45.6 3.2 120.1,-44.9 3.5 \"01,02\"";

const std::string site1201 = "SIT,1201,1,1,1990,-10,0,0,20,0,0,0,0";
const std::string rewrittenSite1201 = "\"SIT\" 1201 1,1,1990 -10,0,0 20,0,0 0,0";

// A data file, a store and a key script in a fresh directory; the program
// run there.
struct Cycle {
    TempDir dir;
    testing::ProgramRun run;

    Cycle(const std::string& data, const std::string& store, const std::string& keys = "F",
          const std::string& options = "--no-backup")
    {
        writeFileBytes(dir / "dados.dat", data);
        if (!store.empty())
            writeFileBytes(dir / storeName, store);
        writeFileBytes(dir / "keys.txt", keys);
        run = testing::runProgram(dir.path, options + " --keys=keys.txt dados.dat");
    }
    std::string data() const { return readFileBytes(dir / "dados.dat"); }
    bool has(const char* name) const { return std::filesystem::exists(dir / name); }
    std::vector<std::string> names() const { return testing::namesIn(dir.path); }
};

// A refused finish: status 1, a message naming the file, the line and the
// remedy, the data file and the store as they were, and nothing new left.
void expectRefused(const Cycle& cycle, const std::string& data, const std::string& store, long line,
                   const std::string& remedy)
{
    EXPECT_EQ(cycle.run.exitStatus, 1) << cycle.run.standardError;
    EXPECT_NE(cycle.run.standardError.find("dados.dat, line " + std::to_string(line)), std::string::npos)
        << cycle.run.standardError;
    EXPECT_NE(cycle.run.standardError.find(remedy), std::string::npos) << cycle.run.standardError;
    EXPECT_EQ(cycle.data(), data);
    EXPECT_EQ(readFileBytes(cycle.dir / storeName), store);
    EXPECT_EQ(cycle.names(), (std::vector<std::string>{storeName, "dados.dat", "keys.txt"}));
}

// A finish that wrote the results: status 0, the store gone with them, no
// rewrite file left.
void expectWritten(const Cycle& cycle, const std::string& expected)
{
    EXPECT_EQ(cycle.run.exitStatus, 0) << cycle.run.standardError;
    EXPECT_EQ(cycle.data(), expected);
    EXPECT_FALSE(cycle.has(storeName));
    EXPECT_FALSE(cycle.has(rewriteName));
}

TEST(DataFileBytes, WhatFollowsTheEndMarkIsKeptAfterTheRewrittenRecords)
{
    // Two DOS files joined: the end mark of the first stands before the second.
    const std::string second = crlf("SIT,1300,1,1,1990,-10,0,0,20,0,0,0,0\nMED,10,-30,5,\"C\"\n");
    const std::string data = crlf(site1201 + "\nMED,10,-30,5,\"A,B\"\nREM, nota ") + "\x1a resto\r\n" + second;
    Cycle cycle(data, storeOf1201);
    expectWritten(cycle, crlf(rewrittenSite1201 + "\n" + insertedFor1201 + "\n\"MED\" 10,-30,5,\"A,B\"\n\"REM\"  nota \n") +
                             "\x1a resto\r\n" + second);
    EXPECT_NE(cycle.run.standardError.find("Ctrl-Z) da linha 3"), std::string::npos) << cycle.run.standardError;
    EXPECT_NE(cycle.run.standardError.find("é mantido"), std::string::npos) << cycle.run.standardError;
}

TEST(DataFileBytes, AnEndMarkFollowedOnlyByPaddingIsRewrittenAsBefore)
{
    const std::string records = crlf(site1201 + "\nMED,10,-30,5,\"A,B\"\n");
    const std::string expected = crlf(rewrittenSite1201 + "\n" + insertedFor1201 + "\n\"MED\" 10,-30,5,\"A,B\"\n");
    for (const std::string& padding : {std::string("\x1a"), std::string("\x1a\x1a \t\r\n\0\0", 8)}) {
        Cycle cycle(records + padding, storeOf1201);
        expectWritten(cycle, expected);
        EXPECT_EQ(cycle.run.standardError.find("Ctrl-Z"), std::string::npos) << cycle.run.standardError;
    }
}

TEST(DataFileBytes, ATextTheRewriteWouldQuoteThatHoldsAQuoteRefusesTheFinish)
{
    struct QuoteCase {
        const char* name;
        std::string record;
    };
    const QuoteCase cases[] = {
        {"collection title", "COL,Serra \"Geral,1987,x"},
        {"block name", "BLO,12\"01-I,1,2,3,4,5,6,7"},
        {"sample text", "AMO,1201A,1,2,x\"y,z,3,4,w,5,6"},
        {"tag", "R\"M, x"},
    };
    for (const QuoteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string data = crlf(site1201 + "\n" + c.record + "\nMED,10,-30,5,\"A,B\"\n");
        Cycle cycle(data, storeOf1201, "F", ""); // with the backup asked for: none is made
        expectRefused(cycle, data, storeOf1201, 2, "Tire as aspas");
    }
}

TEST(DataFileBytes, AQuoteInARecordKeptAsItStoodRefusesNothing)
{
    const std::string data = crlf(site1201 + "\nObservacao: bloco 12\"01 partido, ver caderno\nMED,10,-30,5,\"A,B\"\n");
    Cycle cycle(data, storeOf1201);
    expectWritten(cycle, crlf(rewrittenSite1201 + "\n" + insertedFor1201 +
                              "\nObservacao: bloco 12\"01 partido, ver caderno\n\"MED\" 10,-30,5,\"A,B\"\n"));
}

// Records copied with the rest of their line whose first field is longer
// than a tag come back as they stood; the rewritten file reads as the
// original did (the export lists the same site means).
TEST(DataFileBytes, ARecordWithALongFirstFieldIsWrittenAsItStood)
{
    const std::string nul("\0", 1);
    const std::string data = crlf(site1201 + "\n" +
                                  "OBS amostra 1201D descartada (fraturada)\n"
                                  "MED,10,-30,5,\"A,B\"\n"
                                  "MED,350.0,-35.0,4.0,\n"
                                  "350.0,-35.0,4.0,\"3108A\"\n"
                                  "\"Nota de campo, sem fim\nMED,11,-31,5,\"C\"\n"
                                  "REMARK" + nul + "S, com NUL" + nul + " dentro\n"
                                  "MED,12,-32,5,\"D\"\n");
    const std::string expected = crlf(rewrittenSite1201 + "\n" + insertedFor1201 + "\n" +
                                      "OBS amostra 1201D descartada (fraturada)\n"
                                      "MED,10,-30,5,\"A,B\"\n"
                                      "\"MED\" 350.0,-35.0,4.0,\n"
                                      "350.0,-35.0,4.0,\"3108A\"\n"
                                      "\"Nota de campo, sem fim\nMED,11,-31,5,\"C\"\n"
                                      "REMARK" + nul + "S, com NUL" + nul + " dentro\n"
                                      "\"MED\" 12,-32,5,\"D\"\n");
    TempDir before;
    writeFileBytes(before / "dados.dat", data);
    const auto rowsBefore = testing::runProgram(before.path, "--export=- dados.dat");
    ASSERT_EQ(rowsBefore.exitStatus, 0) << rowsBefore.standardError;

    Cycle cycle(data, storeOf1201);
    expectWritten(cycle, expected);

    const auto rowsAfter = testing::runProgram(cycle.dir.path, "--export=- dados.dat");
    EXPECT_EQ(rowsAfter.exitStatus, 0) << rowsAfter.standardError;
    EXPECT_EQ(rowsAfter.standardOutput, rowsBefore.standardOutput);
}

// A file of LF lines and its CR LF twin: the same screens, exports and
// rewrite choices; the LF file keeps its LF line ends.
TEST(DataFileBytes, ALineFeedFileIsReadAndRewrittenAsItsCrLfTwinWithItsOwnLineEnds)
{
    const std::string lines = site1201 + "\nCOL,Coleta A,1,Grupo\n\"SIT\" 1202 1,1,1990 -12,0,0 22,0,0 0,0\n"
                                         "MED,10,-30,5,\"A,B\"\nOBS sem virgula\nREM, nota\nMED,190,30,4,\n\"X\"\n"
                                         "AMO,1202A,1,2,x,y,3,4,w,5,6\n";
    const std::string keys = "ENTER ENTER M SNAP screen.png ESC G F";
    Cycle lf(lines, storeOf1201, keys);
    Cycle crLf(crlf(lines), storeOf1201, keys);
    ASSERT_EQ(crLf.run.exitStatus, 0) << crLf.run.standardError;
    EXPECT_EQ(lf.run.exitStatus, 0) << lf.run.standardError;
    EXPECT_EQ(lf.run.standardError, crLf.run.standardError);
    EXPECT_EQ(readFileBytes(lf.dir / "screen.png"), readFileBytes(crLf.dir / "screen.png"));

    std::string crLfWithoutCr = crLf.data();
    crLfWithoutCr.erase(std::remove(crLfWithoutCr.begin(), crLfWithoutCr.end(), '\r'), crLfWithoutCr.end());
    EXPECT_EQ(lf.data(), crLfWithoutCr);
    EXPECT_NE(lf.data().find(insertedFor1201 + "\n"), std::string::npos) << lf.data();
    EXPECT_EQ(lf.data().find('\r'), std::string::npos);
    EXPECT_FALSE(lf.has(storeName));
    EXPECT_FALSE(lf.has(rewriteName));
}

TEST(DataFileBytes, ALineFeedFileExportsAsItsCrLfTwin)
{
    const std::string lines = "COL,Coleta A,1,Grupo\n" + site1201 + "\nMED,10,-30,5,\"A,B\"\nREM, nota\n"
                              "COL,Coleta B,1,Grupo\n\"SIT\" 1202 1,1,1990 -12,0,0 22,0,0 0,0\nMED,190,30,4,\"X\"\n";
    TempDir lf;
    TempDir crLf;
    writeFileBytes(lf / "d.dat", lines);
    writeFileBytes(crLf / "d.dat", crlf(lines));
    const std::string exports = "--export=rows.csv --plots=figuras d.dat";
    ASSERT_EQ(testing::runProgram(crLf.path, exports).exitStatus, 0);
    ASSERT_EQ(testing::runProgram(lf.path, exports).exitStatus, 0);
    EXPECT_EQ(readFileBytes(lf / "rows.csv"), readFileBytes(crLf / "rows.csv"));
    const std::vector<std::string> figures = testing::namesIn(crLf / "figuras");
    EXPECT_EQ(figures.size(), 2u);
    EXPECT_EQ(testing::namesIn(lf / "figuras"), figures);
    for (const std::string& figure : figures)
        EXPECT_EQ(readFileBytes(lf / "figuras" / figure), readFileBytes(crLf / "figuras" / figure)) << figure;
}

// A LF file piped to the export is read as the same file on disk.
TEST(DataFileBytes, ALineFeedFileThroughAPipeExportsAsOnDisk)
{
    TempDir dir;
    writeFileBytes(dir / "d.dat", "COL,Coleta A,1,Grupo\n" + site1201 + "\nMED,10,-30,5,\"A,B\"\nREM, nota\n"
                                  "MED,190,30,4,\"X\"\n");
    const auto fromDisk = testing::runProgram(dir.path, "--export=- d.dat");
    const auto fromPipe = testing::runProgramUnder("sh -c 'cat d.dat | \"$0\" \"$@\"'", dir.path, "--export=- /dev/stdin");
    ASSERT_EQ(fromDisk.exitStatus, 0) << fromDisk.standardError;
    EXPECT_EQ(fromPipe.exitStatus, 0) << fromPipe.standardError;
    EXPECT_EQ(fromPipe.standardOutput, fromDisk.standardOutput);
    EXPECT_NE(fromDisk.standardOutput.find("Coleta A,Grupo,1201,-10,20,190,30,4,1,X,"), std::string::npos)
        << fromDisk.standardOutput;
}

TEST(DataFileBytes, AFileMixingLineEndsIsReadButItsFinishRefused)
{
    // Lines appended on Linux to a DOS file.
    const std::string data = crlf(site1201 + "\nMED,10,-30,5,\"A,B\"\n") + "REM, mais\nMED,3.0,-40.0,5.0,\"1406A,1406B\"\n";
    Cycle cycle(data, storeOf1201, "F", ""); // with the backup asked for: none is made
    expectRefused(cycle, data, storeOf1201, 3, "Deixe todos os fins de linha iguais");
    EXPECT_NE(cycle.run.standardError.find("mistura linhas terminadas com CR LF e linhas terminadas só com LF (a "
                                           "primeira destas é a linha 3); ele é lido como está"),
              std::string::npos)
        << cycle.run.standardError;

    // With nothing to write, the finish ends as always.
    Cycle nothingSaved(data, "");
    EXPECT_EQ(nothingSaved.run.exitStatus, 0) << nothingSaved.run.standardError;
    EXPECT_EQ(nothingSaved.data(), data);
    EXPECT_FALSE(nothingSaved.has(storeName));
    EXPECT_FALSE(nothingSaved.has(rewriteName));
}

// The rewrite learns the line ends as it reads; a stop that reading the
// mixed lines leads to before the first lone LF still gives way to the
// refusal that names them.
TEST(DataFileBytes, MixedLineEndsAreToldOfBeforeAStopThatComesFirstInTheFile)
{
    const std::string unwritable = "SIT,1201,1,1,1990,-10,0,0,20,0,0,0,4000"; // item 12 beyond 16-bit tenths
    const std::string data = crlf(unwritable + "\nMED,10,-30,5,\"A,B\"\n") + "REM, mais\nMED,3.0,-40.0,5.0,\"C\"\n";
    Cycle cycle(data, storeOf1201);
    expectRefused(cycle, data, storeOf1201, 3, "Deixe todos os fins de linha iguais");
    EXPECT_EQ(cycle.run.standardError.find("Overflow"), std::string::npos) << cycle.run.standardError;
}

// The mean-pole lines of earlier finishes are results, not site means: the
// screen, the export and the plots of a file with them are those of the
// file without them, and a further finish keeps them as they are.
TEST(DataFileBytes, TheProgramsOwnMeanPoleLinesArePassedOverAndKept)
{
    const std::string without = crlf("COL,Coleta A,1,Grupo\n" + site1201 + "\nMED,10,-30,5,\"01\"\n"
                                     "\"SIT\" 1202 1,1,1990 -12,0,0 22,0,0 0,0\nMED,190,30,4,\"02\"\n"
                                     "COL,Coleta B,1,Grupo\nMED,20,-40,4,\"03\"\n");
    // A line of today's form after site 1201, one of the old form (a single
    // name, no comma after it) after site 1202.
    const std::string with = crlf("COL,Coleta A,1,Grupo\n" + site1201 + "\n" + insertedFor1201 +
                                  "\nMED,10,-30,5,\"01\"\n\"SIT\" 1202 1,1,1990 -12,0,0 22,0,0 0,0\n"
                                  "\"MED\" 217,2.6 180 196.6,-48.9 180 \"02\"\nMED,190,30,4,\"02\"\n"
                                  "COL,Coleta B,1,Grupo\nMED,20,-40,4,\"03\"\n");
    const std::string keys = "ENTER ENTER M SNAP a.png ESC P SNAP b.png F";
    Cycle plain(without, "", keys);
    Cycle withPoles(with, "", keys);
    ASSERT_EQ(plain.run.exitStatus, 0) << plain.run.standardError;
    EXPECT_EQ(withPoles.run.exitStatus, 0) << withPoles.run.standardError;
    EXPECT_EQ(readFileBytes(withPoles.dir / "a.png"), readFileBytes(plain.dir / "a.png"));
    EXPECT_EQ(readFileBytes(withPoles.dir / "b.png"), readFileBytes(plain.dir / "b.png"));
    EXPECT_EQ(withPoles.data(), with);
    // The same lines in a LF file are known as well.
    std::string withLineFeeds = with;
    withLineFeeds.erase(std::remove(withLineFeeds.begin(), withLineFeeds.end(), '\r'), withLineFeeds.end());
    Cycle lineFeedPoles(withLineFeeds, "", keys);
    EXPECT_EQ(lineFeedPoles.run.exitStatus, 0) << lineFeedPoles.run.standardError;
    EXPECT_EQ(readFileBytes(lineFeedPoles.dir / "a.png"), readFileBytes(plain.dir / "a.png"));
    EXPECT_EQ(readFileBytes(lineFeedPoles.dir / "b.png"), readFileBytes(plain.dir / "b.png"));

    const std::string exports = "--export=rows.csv --plots=figuras dados.dat";
    ASSERT_EQ(testing::runProgram(plain.dir.path, exports).exitStatus, 0);
    ASSERT_EQ(testing::runProgram(withPoles.dir.path, exports).exitStatus, 0);
    EXPECT_EQ(readFileBytes(withPoles.dir / "rows.csv"), readFileBytes(plain.dir / "rows.csv"));
    const std::vector<std::string> figures = testing::namesIn(plain.dir / "figuras");
    EXPECT_EQ(testing::namesIn(withPoles.dir / "figuras"), figures);
    // The figures draw the saved mean poles besides, in a group of their own:
    // both lines belong to Coleta B, the collection of the COL record after them.
    std::size_t meanPoles = 0;
    for (const std::string& figure : figures) {
        std::string drawn = readFileBytes(withPoles.dir / "figuras" / figure);
        const std::size_t group = drawn.find("<g id=\"mean-poles\"");
        if (group != std::string::npos) {
            const std::string means = drawn.substr(group, drawn.find("<g id=\"legend\"") - group);
            for (std::size_t at = means.find("class=\"mean-pole "); at != std::string::npos;
                 at = means.find("class=\"mean-pole ", at + 1))
                ++meanPoles;
            EXPECT_NE(drawn.find("<title>Coleta B</title>"), std::string::npos) << figure;
            drawn.erase(group, means.size());
        }
        EXPECT_EQ(drawn, readFileBytes(plain.dir / "figuras" / figure));
    }
    EXPECT_EQ(meanPoles, 2u);

    // A further finish inserts its line and keeps the older ones.
    Cycle again(with, storeOf1201);
    expectWritten(again, crlf("\"COL\" \"Coleta A\" 1 \"Grupo\"\n" + rewrittenSite1201 + "\n" + insertedFor1201 + "\n" +
                              insertedFor1201 + "\n\"MED\" 10,-30,5,\"01\"\n\"SIT\" 1202 1,1,1990 -12,0,0 22,0,0 0,0\n"
                              "\"MED\" 217,2.6 180 196.6,-48.9 180 \"02\"\n\"MED\" 190,30,4,\"02\"\n"
                              "\"COL\" \"Coleta B\" 1 \"Grupo\"\n\"MED\" 20,-40,4,\"03\"\n"));
}

} // namespace
} // namespace talvoren
