// The descriptor owner and the reads and writes that every file goes through.

#include "platform/descriptor.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <string>
#include <vector>

#include "test_support.h"

namespace talvoren {
namespace {

using testing::TempDir;

// F_GETFD only reads the descriptor's flags, so asking changes nothing; it fails with -1 when the
// number is not open.
bool isOpenDescriptor(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(Descriptor, ClosesWhenItsLastOwnerGoesAndNotOnceReleased)
{
    TempDir dir;
    testing::writeFileBytes(dir / "f", "x");
    // Both numbers are kept outside the block, to be asked about after the owners in it are gone.
    int kept = -1;
    int moved = -1;
    {
        Descriptor first(::open((dir / "f").c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_TRUE(first.isOpen());
        moved = first.fd;
        Descriptor second(std::move(first));
        EXPECT_FALSE(first.isOpen());
        EXPECT_TRUE(isOpenDescriptor(moved));
        // Opened while second still holds the first descriptor, so the two numbers differ.
        Descriptor third(::open((dir / "f").c_str(), O_RDONLY | O_CLOEXEC));
        // After release the number belongs to the test, which has to close it itself.
        kept = third.release();
    }
    // Asked before anything else is opened, since the system may give a closed number out again.
    EXPECT_FALSE(isOpenDescriptor(moved));
    EXPECT_TRUE(isOpenDescriptor(kept));
    ::close(kept);
}

// Pieces smaller than the text, from an offset and from the read position,
// and a take that ends the reading early.
TEST(ReadAll, HandsOnEveryPieceFromWhereItStarts)
{
    TempDir dir;
    const std::string text = "0123456789abcdefghij";
    testing::writeFileBytes(dir / "f", text);
    const Descriptor file(::open((dir / "f").c_str(), O_RDONLY | O_CLOEXEC));
    // Three bytes against a text of twenty, so a full read takes several pieces.
    std::array<char, 3> block{};

    struct Case {
        off_t offset;
        std::size_t stopAfter; // pieces taken before take says no more
        std::string expected;
    };
    // A stop after 100 pieces is never reached with twenty bytes. Offset 20 is the end of the file
    // and gives no text and no error. The last case takes "456" and "789" and then stops.
    const Case cases[] = {
        {0, 100, text},
        {7, 100, text.substr(7)},
        {19, 100, "j"},
        {20, 100, ""},
        {4, 2, "456789"},
    };
    for (const Case& c : cases) {
        std::string read;
        std::size_t pieces = 0;
        // The result is 0 as well when take ends the reading early: that is no failure.
        EXPECT_EQ(readAll(file.fd, c.offset, block, [&](std::string_view piece) {
                      EXPECT_LE(piece.size(), block.size());
                      read.append(piece);
                      return ++pieces < c.stopAfter;
                  }),
                  0);
        EXPECT_EQ(read, c.expected) << c.offset;
    }

    // Byte 15 of the text is 'f', so reading from the position gives the last five bytes.
    ASSERT_EQ(::lseek(file.fd, 15, SEEK_SET), 15);
    std::string rest;
    EXPECT_EQ(readAll(file.fd, atReadPosition, block, [&](std::string_view piece) {
                  rest.append(piece);
                  return true;
              }),
              0);
    EXPECT_EQ(rest, "fghij");
}

TEST(ReadAll, GivesTheErrnoOfAReadThatFails)
{
    TempDir dir;
    // A directory can be opened for reading, but read on it fails, which gives an error without a
    // broken disk.
    const Descriptor directory(::open(dir.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::array<char, 8> block{};
    EXPECT_EQ(readAll(directory.fd, atReadPosition, block, [](std::string_view) { return true; }), EISDIR);
}

TEST(WriteAll, WritesAtTheOffsetOrThePositionAndReportsAFullDisk)
{
    TempDir dir;
    testing::writeFileBytes(dir / "f", "..........");
    {
        // Opened without O_TRUNC, so the dots not written over stay and show where each write
        // landed.
        const Descriptor file(::open((dir / "f").c_str(), O_RDWR | O_CLOEXEC));
        EXPECT_EQ(writeAll(file.fd, "ab", 3), 0);
        EXPECT_EQ(writeAll(file.fd, "XY"), 0); // the position is still 0
    }
    EXPECT_EQ(testing::readFileBytes(dir / "f"), "XY.ab.....");

    // Every write to /dev/full fails with ENOSPC. The test is skipped only here, after the checks
    // on the plain file have run.
    if (::access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "/dev/full is not available here";
    const Descriptor full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
    EXPECT_EQ(writeAll(full.fd, "abc"), ENOSPC);
}

} // namespace
} // namespace talvoren
