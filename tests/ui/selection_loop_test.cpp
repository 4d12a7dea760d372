// The keys that close the mean report act like keys read by the loop, seen
// through the built program on the fixture of the road test: collection A
// has entries 1201 (pole 0.0, 120.0, alpha95 3.5) and 1202 (0.0, 140.0).

#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.h"

namespace talvoren {
namespace {

using testing::readFileBytes;
using testing::TempDir;

struct LoopRun {
    TempDir dir;
    testing::ProgramRun result;
    explicit LoopRun(const std::string& keys)
    {
        std::filesystem::copy_file(testing::testDataPath("e2e/data/road/dados.dat"), dir / "dados.dat");
        testing::writeFileBytes(dir / "keys.txt", keys);
        result = testing::runProgram(dir.path, "--keys=keys.txt dados.dat");
    }
    std::string file(const std::string& name) const { return readFileBytes(dir / name); }
};

TEST(SelectionLoop, EnterClosingTheReportTogglesTheEntryUnderTheCursor)
{
    // ENTER marks 1201; the next pass moves to 1202 before M shows the mean
    // of 1201 alone; the ENTER that closes the report marks 1202, so the
    // mean shown is no longer that of the marks and G saves nothing. The
    // next M shows the mean of both, which G saves with both in its list.
    LoopRun run("ENTER M SNAPTEXT shown.txt ENTER G M G");
    ASSERT_EQ(run.result.exitStatus, 3) << run.result.standardError;
    EXPECT_NE(run.file("shown.txt").find("Polo medio: 120.0   0.0\n"), std::string::npos)
        << run.file("shown.txt");
    EXPECT_EQ(run.file("TALVOREN.$$1"), readFileBytes(testing::testDataPath("e2e/data/road/expected-store.txt")));
    EXPECT_NE(run.result.standardError.find("G não salvou nada uma vez"), std::string::npos)
        << run.result.standardError;
}

TEST(SelectionLoop, MClosingTheReportShowsItAgain)
{
    LoopRun run("ENTER ENTER M SNAPTEXT first.txt M SNAPTEXT second.txt G");
    ASSERT_EQ(run.result.exitStatus, 3) << run.result.standardError;
    const std::string first = run.file("first.txt");
    EXPECT_NE(first.find("Polo medio: 130.0   0.0\nAlfa 95=  45.0\n"), std::string::npos) << first;
    EXPECT_EQ(run.file("second.txt"), first);
    EXPECT_EQ(run.file("TALVOREN.$$1"), readFileBytes(testing::testDataPath("e2e/data/road/expected-store.txt")));
}

TEST(SelectionLoop, KeysThatDoNothingLeaveTheScreenAsItWas)
{
    LoopRun quiet("ENTER SNAP before.png ESC 7 HOME PGDN X SNAP after.png G");
    ASSERT_EQ(quiet.result.exitStatus, 3) << quiet.result.standardError;
    EXPECT_EQ(quiet.file("before.png"), quiet.file("after.png"));
}

} // namespace
} // namespace talvoren
