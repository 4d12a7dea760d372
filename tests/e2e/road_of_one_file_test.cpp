// One data file on its whole road: the first pass shows collection A with
// two entries, the user marks both, shows their mean and saves it; a second
// run finishes and the saved mean pole lands after the SIT record of its key.

#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.h"

namespace talvoren {
namespace {

using testing::readFileBytes;
using testing::TempDir;

TEST(RoadOfOneFile, SavedMeanIsWrittenAfterTheSiteOfItsKey)
{
    TempDir dir;
    const std::string road = testing::testDataPath("e2e/data/road/");
    std::filesystem::copy_file(road + "dados.dat", dir / "dados.dat");
    const std::string original = readFileBytes(dir / "dados.dat");

    // The key script ends after G: the run stops as an interrupted one does
    // and the store keeps what was saved.
    auto first = testing::runProgram(dir.path, "--keys=" + road + "keys-save.txt dados.dat");
    ASSERT_EQ(first.exitStatus, 3) << first.standardError;
    EXPECT_EQ(readFileBytes(dir / "TALVOREN.$$1"), readFileBytes(road + "expected-store.txt"));
    EXPECT_EQ(readFileBytes(dir / "dados.dat"), original);

    testing::writeFileBytes(dir / "finish.txt", "F");
    auto second = testing::runProgram(dir.path, "--keys=finish.txt dados.dat");
    ASSERT_EQ(second.exitStatus, 0) << second.standardError;
    EXPECT_EQ(readFileBytes(dir / "dados.dat"), readFileBytes(road + "expected-rewritten.dat"));
    EXPECT_EQ(readFileBytes(dir / "dados.dat.bak"), original);
    EXPECT_FALSE(std::filesystem::exists(dir / "TALVOREN.$$1"));
    EXPECT_FALSE(std::filesystem::exists(dir / "TALVOREN.$$2"));
}

TEST(RoadOfOneFile, OneRunThatSavesAndFinishesGivesTheSameFile)
{
    TempDir dir;
    const std::string road = testing::testDataPath("e2e/data/road/");
    std::filesystem::copy_file(road + "dados.dat", dir / "dados.dat");
    testing::writeFileBytes(dir / "keys.txt", "ENTER ENTER M G F");
    auto run = testing::runProgram(dir.path, "--no-backup --keys=keys.txt dados.dat");
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(readFileBytes(dir / "dados.dat"), readFileBytes(road + "expected-rewritten.dat"));
    EXPECT_FALSE(std::filesystem::exists(dir / "dados.dat.bak"));
}

} // namespace
} // namespace talvoren
