// A data file whose lines end with a LF alone reads exactly as its CR LF
// twin, and the rewrite keeps every byte of a record written as it stood,
// also where a block of the file ends inside it. Each reading of a file,
// a block at a time, is checked against the reading of its whole text.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "datafile/data_file_shape.h"
#include "datafile/field_scanner.h"
#include "finish/rewrite.h"
#include "platform/file_system.h"
#include "platform/run_stop.h"
#include "results/results_store.h"
#include "test_support.h"

namespace talvoren {
namespace {

using testing::crlf;

std::string withoutCr(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

const std::string store = " 1201  123.4 -45.6   3.2 120.1 -44.9   3.5  \"01,02\"\r\n";

// Records whose reading turns on their line ends: items across lines, a
// first field alone on its line, quoted texts holding line ends, empty
// lines, NULs beside line ends, long first fields, a last line without end.
const std::vector<std::string> trickyLineFeedTexts = {
    "SIT,1201,1,1,1990,-10,0,0,20,0,0,0,0\nMED,10,-30,5,\"A,B\"\n",
    "SIT\n1201,1,1,1990\n-10,0,0\n20,0,0\n0,0\nMED\n10\n-30\n5\n\"A\nB\"\nREM, x\n",
    "\n\n,\n\"\"\nREM\nnext line\nREM,\nOBS alone\nMED,1,2,3,x\n",
    "COL,Serra Geral\n,1987,x\nBLO,B1,1,2,3,4,5,6,7\nAMO,1201A,1,2,x,y,3,4,w,5,6\n",
    "SIT,1201,1,1,1990,\n-10,0,0,-20,0,0,0,0\nMED,1\n\n,2,3,\"A\"\n",
    std::string("REM\0\n, x\0\n\0MED,1,2,3,\"a\0b\"\n", 26),
    "\"Nota sem fim\nMED,11,-31,5,\"C\"\nREMARKS, x\n350.0,-35.0,4.0,\"3108A\"\n",
    "\"MED\" 217,2.6 180 196.6,-48.9 180 \"01\"\nSIT,1201,1,1,1990,-10,0,0,20,0,0,0,0\nREM, no end",
    "MED,10,-30,5,\"A,B\"\n\x1a rest\nSIT,1201,1,1,1990,-10,0,0,20,0,0,0,0\n",
};

// The rewritten text without its CRs, or the stop met on the way.
std::string rewrittenWithoutCr(const std::string& data)
{
    try {
        return withoutCr(rewrittenText(data, store));
    } catch (const RunStop& stop) {
        return "stop: " + stop.message + " @" + std::to_string(stop.line);
    }
}

TEST(LineFeedReading, RewritesAsTheCrLfTwinWithLineFeedsForLineEnds)
{
    for (const std::string& lf : trickyLineFeedTexts) {
        const std::string rewritten = rewrittenWithoutCr(lf);
        EXPECT_EQ(rewritten, rewrittenWithoutCr(crlf(lf))) << ::testing::PrintToString(lf);
        EXPECT_EQ(rewritten.find("stop"), std::string::npos) << rewritten << ::testing::PrintToString(lf);
    }
    // A stop names the line it names in the twin.
    EXPECT_EQ(rewrittenWithoutCr("REM, x\nSIT,1,\n2,3\n"), "stop: Input past end of file @4");
    EXPECT_EQ(rewrittenWithoutCr(crlf("REM, x\nSIT,1,\n2,3\n")), "stop: Input past end of file @4");
}

// The rewrite the finish makes of a data file in dir, read a block at a
// time, by the quick routes or the plain ones: the file's new content.
std::string finishRewriteOf(const testing::TempDir& dir, const std::string& name, bool plainRoutes)
{
    struct InDirectory {
        std::filesystem::path previous = std::filesystem::current_path();
        explicit InDirectory(const std::filesystem::path& dir) { std::filesystem::current_path(dir); }
        ~InDirectory() { std::filesystem::current_path(previous); }
    } here{dir.path};
    testing::writeFileBytes(resultsStoreName, store);
    testing::writeFileBytes("data.dat", testing::readFileBytes(name));
    testing::rewriteWithTheStoreHere("data.dat", RewriteOptions{false, plainRoutes});
    return testing::readFileBytes("data.dat");
}

// Many records, their places shifted by fillers of every length, so that
// the ends of the blocks fall inside every kind of record.
std::string manyTrickyRecords(bool lineFeeds)
{
    std::string text;
    for (std::size_t filler = 0; text.size() < 300000; filler = (filler + 7) % 97) {
        text += "REM, " + testing::variedLetters(filler) + "\n";
        text += "OBS amostra " + testing::variedLetters(filler / 3) + " descartada\nMED,10,-30,5,\"A,B\"\n";
        text += "\"Nota de campo sem fim " + testing::variedLetters(filler / 2) + "\nMED,1,2,3,\"x\"\n";
        text += "SIT,1201,1,1,1990,-10,0,0,20,0,0,0,0\n\"MED\" 217,2.6 180 196.6,-48.9 180 \"01\"\n";
        text += "BLO,B1,1,2,3,4,5,6,7\nAMO,1201A,1,2,x,y,3,4,w,5,6\n";
    }
    return lineFeeds ? text : crlf(text);
}

TEST(LineFeedReading, AFileReadABlockAtATimeRewritesAsItsText)
{
    testing::TempDir dir;
    const std::string lf = manyTrickyRecords(true);
    const std::string crLf = manyTrickyRecords(false);
    testing::writeFileBytes(dir / "lf.dat", lf);
    testing::writeFileBytes(dir / "crlf.dat", crLf);

    // The rewrite of a LF file keeps its line ends; the text holds no other CR.
    const std::string expected = rewrittenText(crLf, store);
    EXPECT_EQ(rewrittenText(lf, store), withoutCr(expected));
    for (bool plainRoutes : {false, true}) {
        EXPECT_EQ(finishRewriteOf(dir, (dir / "crlf.dat").string(), plainRoutes), expected) << plainRoutes;
        EXPECT_EQ(finishRewriteOf(dir, (dir / "lf.dat").string(), plainRoutes), withoutCr(expected)) << plainRoutes;
    }
}

// The scanner counts the lines of a LF file as those of its twin, for the
// place a stop names.
TEST(LineFeedReading, CountsTheLinesOfItsTwin)
{
    const std::string lf = "SIT,1,1,1,1990\n-10,0,0\n\n\"q\nq\"\nREM, x\n";
    FieldScanner lfScanner = lineFeedScannerOverText(lf);
    FieldScanner twin = scannerOverText(crlf(lf));
    while (!atEnd(twin)) {
        ASSERT_FALSE(atEnd(lfScanner));
        EXPECT_EQ(readText(lfScanner), readText(twin));
        EXPECT_EQ(lfScanner.line, twin.line);
    }
    EXPECT_TRUE(atEnd(lfScanner));
}

// The bytes kept for a record stay whole however many blocks it spans.
TEST(LineFeedReading, KeptBytesSpanTheBlocksOfTheFile)
{
    testing::TempDir dir;
    const std::string head = "REM," + std::string(65536 - 10, 'x') + "\r\n";
    const std::string record = "\"unclosed " + testing::variedLetters(140000) + "\r\nstill\"" + " tail\r\n";
    testing::writeFileBytes(dir / "d.dat", head + record + "REM, after\r\n");
    FieldScanner scanner = openScanner((dir / "d.dat").string());
    skipText(scanner);
    skipLine(scanner);
    keepBytesFromHere(scanner);
    skipText(scanner);
    EXPECT_EQ(skipLineKeepingBytes(scanner), record.substr(0, record.size() - 2));
    releaseBytes(scanner);
    EXPECT_EQ(readText(scanner), "REM");
    EXPECT_EQ(readRestOfLine(scanner), " after");
    closeScanner(scanner);
}

} // namespace
} // namespace talvoren
