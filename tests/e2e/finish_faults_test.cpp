// Failures of the file system during the finish, through the whole program:
// each leaves the data file wholly old, keeps the saved results, and says
// what happened.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "test_support.h"

namespace talvoren {
namespace {

using testing::readFileBytes;
using testing::SmallMount;
using testing::TempDir;
using testing::writeFileBytes;

// The leading 7 matches the "SIT" 7 record that dataOfSize writes, so the saved result belongs to
// a site in the data file.
const char* const storeLine = " 7    10.0  20.0   3.0  30.0  40.0   4.0  \"01\"\r\n";

// Appends whole lines until the size is reached, so the text may run past `bytes` but never ends
// mid-record: 200 gives the 37-byte site line plus eight 22-byte lines, 213 bytes.
std::string dataOfSize(std::size_t bytes)
{
    std::string text = "\"SIT\" 7 1,1,1990 -10,0,0 20,0,0 0,0\r\n";
    while (text.size() < bytes)
        text += "\"MED\" 10 -20 3 \"A,B\"\r\n";
    return text;
}

TEST(FinishFaults, AFullDiskDuringTheRewriteLeavesTheDataFileOld)
{
    TempDir dir;
    // Declared after dir, so it is destroyed before the directory that holds its mount point.
    SmallMount disk(dir / "disco", "size=96k");
    if (!disk.mounted)
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    // Just over 60 KiB of the 96 KiB is taken before the run, leaving under 36 KiB: the inputs
    // fit, but a second full copy cannot.
    const std::string data = dataOfSize(60 * 1024);
    writeFileBytes(disk.point / "dados.dat", data);
    writeFileBytes(disk.point / "TALVOREN.$$1", storeLine);
    writeFileBytes(disk.point / "keys.txt", "F");

    auto run = testing::runProgram(disk.point, "--keys=keys.txt dados.dat");
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.standardError.find("Disk full"), std::string::npos) << run.standardError;
    EXPECT_EQ(readFileBytes(disk.point / "dados.dat"), data);
    EXPECT_EQ(readFileBytes(disk.point / "TALVOREN.$$1"), storeLine);
}

TEST(FinishFaults, ARewriteFileThatCannotBeCreatedLeavesTheDataFileOld)
{
    TempDir dir;
    const std::string data = dataOfSize(200);
    writeFileBytes(dir / "dados.dat", data);
    writeFileBytes(dir / "TALVOREN.$$1", storeLine);
    writeFileBytes(dir / "keys.txt", "F");
    // A directory holding the name blocks creation of the file even for root, whom permission bits
    // would not stop.
    std::filesystem::create_directory(dir / "TALVOREN.$$2");

    auto run = testing::runProgram(dir.path, "--keys=keys.txt dados.dat");
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.standardError.find("TALVOREN.$$2"), std::string::npos) << run.standardError;
    EXPECT_EQ(readFileBytes(dir / "dados.dat"), data);
    EXPECT_EQ(readFileBytes(dir / "TALVOREN.$$1"), storeLine);
}

TEST(FinishFaults, AReadOnlyDirectoryStopsAtStartUpAndTouchesNothing)
{
    TempDir dir;
    SmallMount disk(dir / "ro", "size=64k");
    if (!disk.mounted)
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    const std::string data = dataOfSize(200);
    writeFileBytes(disk.point / "dados.dat", data);
    writeFileBytes(disk.point / "keys.txt", "G F");
    // The inputs must be written before this, since nothing can be created on the mount
    // afterwards.
    if (std::system(("mount -o remount,ro '" + disk.point.string() + "'").c_str()) != 0)
        GTEST_SKIP() << "cannot remount the tmpfs read-only";

    auto run = testing::runProgram(disk.point, "--keys=keys.txt dados.dat");
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.standardError.find("TALVOREN.$$1"), std::string::npos) << run.standardError;
    // A read-only mount fails with EROFS rather than EACCES, yet the message expected is the same
    // as for missing permission.
    EXPECT_NE(run.standardError.find("Permission denied"), std::string::npos) << run.standardError;
    EXPECT_EQ(readFileBytes(disk.point / "dados.dat"), data);
}

} // namespace
} // namespace talvoren
