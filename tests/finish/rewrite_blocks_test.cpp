// The rewritten text is built a block at a time: lines longer than a block,
// and files whose text fills many blocks, come out whole and in order, in the
// rewrite file and in the data file alike.

#include "finish/rewrite.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "results/results_store.h"
#include "test_support.h"

namespace talvoren {
namespace {

namespace fs = std::filesystem;
using testing::crlfLines;
using testing::readFileBytes;
using testing::TempDir;
using testing::variedLetters;
using testing::writeFileBytes;


TEST(RewriteBlocks, LinesLongerThanABlockComeOutWhole)
{
    const std::string longRest = variedLetters(2 * textWriterBufferSize + 17);
    const std::string longTitle = variedLetters(100000);
    const std::string data = crlfLines({"SIT,1,1,1,1,1,0,0,1,0,0,0,0", "REM," + longRest, "COL," + longTitle + ",7,b",
                                        "REM, short"});
    EXPECT_EQ(rewrittenText(data, ""),
              crlfLines({"\"SIT\" 1 1,1,1 1,0,0 1,0,0 0,0", "\"REM\" " + longRest,
                         "\"COL\" \"" + longTitle + "\" 7 \"b\"", "\"REM\"  short"}));
}

struct InTempDirectory {
    TempDir dir;
    fs::path previous = fs::current_path();
    InTempDirectory() { fs::current_path(dir.path); }
    ~InTempDirectory() { fs::current_path(previous); }
};

// Sites with varied numbers, one of them keyed by a saved result; the text
// fills several blocks.
std::string manySites(int count)
{
    std::vector<std::string> lines;
    for (int j = 0; j < count; ++j) {
        const std::string n = std::to_string(1000 + j);
        const std::string tenth = std::to_string(j % 10);
        lines.push_back("SIT," + n + ",1,2,1990,-" + std::to_string(j % 90) + ",30,15,47,10," + tenth + ",12." + tenth +
                        ",-3.4");
        lines.push_back("AMO," + n + "A,12." + tenth + ",3.2E-" + std::to_string(j % 9) + ",AF,45 mT," +
                        std::to_string(j % 360) + ".5,-6.7,TH,8.9,1.2");
        lines.push_back("BLO,B" + n + ",12,30,5,-45,123.5,-12.3,-7");
    }
    return crlfLines(lines);
}

const std::string storeOf1203 = " 1203  123.4 -45.6   3.2 120.1 -44.9   3.5  \"01,02,05\"\r\n";

TEST(RewriteBlocks, ManyBlocksReachTheDataFileInOrder)
{
    InTempDirectory cwd;
    const std::string data = manySites(16000);
    writeFileBytes("dados.dat", data);
    writeFileBytes(resultsStoreName, storeOf1203);
    testing::rewriteWithTheStoreHere("dados.dat", RewriteOptions{});

    const std::string expected = rewrittenText(data, storeOf1203);
    ASSERT_GT(expected.size(), 2 * textWriterBufferSize);
    EXPECT_NE(expected.find("\"SIT\" 1203 1,2,1990 -23,30,15 47,10,3 12.3,-3.4\r\n\"MED\" 123.4,-45.6 3.2 120.1,-44.9 "
                            "3.5 \"01,02,05\"\r\n"),
              std::string::npos);
    EXPECT_EQ(readFileBytes("dados.dat"), expected);
    EXPECT_EQ(readFileBytes("dados.dat.bak"), data);
    // On one file system the rewrite file was a second name of the new
    // content, given up when that content took the data file's place.
    EXPECT_FALSE(fs::exists(rewriteFileName));
}

// A data file on another file system than the program's directory cannot
// share its new content with the rewrite file: both are written in full.
TEST(RewriteBlocks, ADataFileOnAnotherFileSystemGetsTheSameBytesAsTheRewriteFile)
{
    InTempDirectory cwd;
    const fs::path elsewhere = "/dev/shm";
    struct stat here {}, there {};
    if (::stat(".", &here) != 0 || ::stat(elsewhere.c_str(), &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system at " << elsewhere;
    TempDir other(elsewhere);
    const std::string dataFile = (other.path / "dados.dat").string();
    const std::string data = manySites(16000);
    writeFileBytes(dataFile, data);
    writeFileBytes(resultsStoreName, storeOf1203);
    testing::rewriteWithTheStoreHere(dataFile, RewriteOptions{});

    const std::string expected = rewrittenText(data, storeOf1203);
    EXPECT_EQ(readFileBytes(dataFile), expected);
    EXPECT_EQ(readFileBytes(rewriteFileName), expected); // the finish deletes it
    EXPECT_EQ(readFileBytes(dataFile + ".bak"), data);
}

} // namespace
} // namespace talvoren
