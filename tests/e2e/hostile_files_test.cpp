// Data files that are wrong in every way a user's file can be: each run
// either does its job or stops with its message, and a stopped run leaves
// the data file byte for byte as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "test_support.h"

namespace talvoren {
namespace {

using namespace std::string_literals;

using testing::readFileBytes;
using testing::crlf;
using testing::TempDir;


// The standard fixes the sequence mt19937 gives for a seed, so the same count and seed yield the
// same bytes on every run and a failing seed can be replayed alone. Each byte is the low eight
// bits of one draw, so NUL, quotes, line ends and Ctrl-Z can all turn up.
std::string binaryBytes(std::size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// One site followed by count measurements whose first number cycles through 0 to 39, so from the
// 41st on the lines repeat earlier ones. With 100 lines and room for 96 entries, repeats must
// still count as entries of their own for the message to say that 4 were left out.
std::string manyMeans(int count)
{
    std::string text = "\"COL\" \"Grande\" 1 \"g\"\n\"SIT\" 1 1,1,1990 -10,0,0 20,0,0 0,0\n";
    for (int k = 0; k < count; ++k)
        text += "\"MED\" " + std::to_string(k % 40) + " -20 3 \"A\"\n";
    return crlf(text);
}

struct HostileCase {
    std::string name;
    std::string data;
    std::string keys;
    int exitStatus;
    std::string messagePart; // found in standard error
};

const std::string site = "\"SIT\" 7 1,1,1990 -10,0,0 20,0,0 0,0\n";

// The two number cases pass different limits: 1E400 is beyond a double (about 1.8E308), while 1E39
// fits a double but not a single (about 3.4E38). Ctrl-Z is taken as text inside quotes but ends
// the data inside an unquoted number.
std::vector<HostileCase> hostileCases()
{
    // The escapes depend on how literals are read. \0000 is a NUL and then the digit 0, since an
    // octal escape takes at most three digits, and the s suffix keeps the text from ending at that
    // NUL. A hex escape has no such limit, so \x1a and the 0 after it stand in separate literals.
    return {
        {"empty file", "", "F", 0, "Nenhuma média de sítio"},
        {"blanks only", "     ", "F", 1, "Input past end of file: dados.dat, line 1"},
        // a quoted text that never closes runs to the end of the data
        {"unclosed last quote", crlf(site + "\"MED\" 10 -20 3 \"A nunca fecha\n"), "ENTER M G F", 0, ""},
        {"unclosed title", crlf("\"COL\" \"nunca fecha\n1 2\n"), "F", 1, "Input past end of file: dados.dat, line 3"},
        {"degrees without comma", "\"SIT\" 7 1,1,1990 -10", "F", 1, "Input past end of file: dados.dat, line 1"},
        {"number beyond double", crlf(site + "\"MED\" 1E400 -20 3 \"A\"\n"), "F", 1, "Overflow: dados.dat, line 2"},
        {"number beyond single", crlf(site + "\"MED\" 10 -20 1E39 \"A\"\n"), "F", 1, "Overflow: dados.dat, line 2"},
        {"NUL and Ctrl-Z inside items",
         crlf(site) + "\"MED\" 1\0000 -2\0000 3 \"A\"\r\n\"MED\" 10 -20 3 \"B\x1a\" and after"s,
         "ENTER M G F", 0, ""},
        {"Ctrl-Z inside a record", crlf(site) + "\"MED\" 10 -2\x1a" "0 3 \"A\"\r\n", "F", 1,
         "Input past end of file: dados.dat, line 2"},
        {"more than 96 entries", manyMeans(100), "F", 0, "4 ficaram de fora"},
        {"a tag alone on the last line", crlf(site + "\"MED\" 10 -20 3 \"A\"\nREMARK\n"), "F", 1,
         "Input past end of file"},
    };
}

TEST(HostileFiles, EachStopsWithItsMessageOrRunsAndNeverChangesTheFileWhenStopped)
{
    for (const HostileCase& c : hostileCases()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        testing::writeFileBytes(dir / "dados.dat", c.data);
        testing::writeFileBytes(dir / "keys.txt", c.keys);
        auto run = testing::runProgram(dir.path, "--keys=keys.txt dados.dat");
        EXPECT_EQ(run.exitStatus, c.exitStatus) << run.standardError;
        EXPECT_NE(run.standardError.find(c.messagePart), std::string::npos) << run.standardError;
        // Tests the actual status, not the expected one. A run that finishes may insert its
        // results, so only a stopped run must leave the bytes alone.
        if (run.exitStatus != 0) {
            EXPECT_EQ(readFileBytes(dir / "dados.dat"), c.data);
        }
    }
}

TEST(HostileFiles, BinaryBytesNeverCrashTheProgram)
{
    for (unsigned seed = 1; seed <= 20; ++seed) {
        TempDir dir;
        std::string data = binaryBytes(4000, seed);
        testing::writeFileBytes(dir / "dados.dat", data);
        testing::writeFileBytes(dir / "keys.txt", "ENTER M G P T F F F F F");
        auto run = testing::runProgram(dir.path, "--keys=keys.txt dados.dat");
        // Any other status fails the test, 2 included.
        EXPECT_TRUE(run.exitStatus == 0 || run.exitStatus == 1 || run.exitStatus == 3)
            << "seed " << seed << ": status " << run.exitStatus << " " << run.standardError;
        if (run.exitStatus != 0) {
            EXPECT_EQ(readFileBytes(dir / "dados.dat"), data) << "seed " << seed;
        }
    }
}

TEST(HostileFiles, ASingleLineOfFiftyMegabytesIsReadThrough)
{
    TempDir dir;
    // 50u << 20 is 52,428,800 characters on one line. The measurement comes after it, so the run
    // has a mean to save only if reading goes on past that line.
    std::string data = crlf(site + "\"COL\" \"c\" 1 \"c\"\n\"REM\" " + std::string(50u << 20, 'x') + "\n\"MED\" 10 -20 3 \"A\"\n");
    testing::writeFileBytes(dir / "dados.dat", data);
    testing::writeFileBytes(dir / "keys.txt", "ENTER M G F");
    auto run = testing::runProgram(dir.path, "--keys=keys.txt dados.dat");
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    // The file comes back with one mean-pole line inserted after the site.
    std::string rewritten = readFileBytes(dir / "dados.dat");
    const std::string siteLine = crlf(site);
    // rfind with position 0 looks only at the start of the text, so it means "begins with" and
    // doesn't scan the whole file.
    ASSERT_EQ(rewritten.rfind(siteLine + "\"MED\" ", 0), 0u);
    // The search starts behind the site's line, so it finds the end of the inserted line; adding 2
    // steps over its CR and LF.
    std::size_t afterInserted = rewritten.find("\r\n", siteLine.size()) + 2;
    // EXPECT_EQ would print both huge strings on a failure.
    EXPECT_TRUE(rewritten.compare(afterInserted, std::string::npos, data, siteLine.size(), std::string::npos) == 0);
}

TEST(HostileFiles, ANineDigitSiteNumberKeysNoSiteAfterItsRoundTrip)
{
    // 123456789 is stored as 123456792, written with 7 digits and read back
    // as 123456800: the saved mean is inserted nowhere, so the data file is
    // left as it was and the result stays in the store.
    TempDir dir;
    // Singles of this size lie 8 apart, so 123456792 and 123456800 are neighbouring but different
    // values, and the site no longer matches.
    std::string data = crlf("\"SIT\" 123456789 1,1,1990 -10,0,0 20,0,0 0,0\n\"COL\" \"A\" 1 \"a\"\n"
                            "\"MED\" 10 -20 3 \"A\"\n");
    testing::writeFileBytes(dir / "dados.dat", data);
    testing::writeFileBytes(dir / "keys.txt", "ENTER M G F");
    auto run = testing::runProgram(dir.path, "--keys=keys.txt dados.dat");
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(readFileBytes(dir / "dados.dat"), data);
    EXPECT_EQ(readFileBytes(dir / "TALVOREN.$$1").rfind(" 1.234568E+08 ", 0), 0u);
}

TEST(HostileFiles, EveryCutOfARealisticFileEndsNormallyOrAtTheEndOfTheData)
{
    const std::string full = readFileBytes(testing::testDataPath("e2e/data/road/dados.dat"));
    // Cut 0 is the empty file; the whole file is included only when its size is a multiple of 3.
    for (std::size_t cut = 0; cut <= full.size(); cut += 3) {
        TempDir dir;
        std::string data = full.substr(0, cut);
        testing::writeFileBytes(dir / "dados.dat", data);
        testing::writeFileBytes(dir / "keys.txt", "ENTER M G P F F");
        auto run = testing::runProgram(dir.path, "--keys=keys.txt dados.dat");
        // A cut can leave a file that is still complete, and its finish may rewrite it, so nothing
        // more is compared.
        if (run.exitStatus == 0)
            continue;
        EXPECT_EQ(run.exitStatus, 1) << "cut at " << cut << ": " << run.standardError;
        // The line number is left open because it depends on the cut.
        EXPECT_EQ(run.standardError.rfind("Input past end of file: dados.dat, line ", 0), 0u)
            << "cut at " << cut << ": " << run.standardError;
        EXPECT_EQ(readFileBytes(dir / "dados.dat"), data) << "cut at " << cut;
    }
}

} // namespace
} // namespace talvoren
