// A file's new content written while it is made (FileReplacement), and long
// texts handed to a text writer past its buffer.

#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/run_stop.h"
#include "test_support.h"

namespace talvoren {
namespace {

namespace fs = std::filesystem;
using testing::readFileBytes;
using testing::namesIn;
using testing::TempDir;
using testing::variedLetters;
using testing::writeFileBytes;

TEST(FileReplacement, PiecesBecomeTheTargetOnlyAtTheCommit)
{
    TempDir dir;
    const std::string target = (dir / "data.txt").string();
    writeFileBytes(target, "old\r\n");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    // More than one piece handed to the disk on the way, and a rest.
    const std::string content = variedLetters((std::size_t{9} << 20) + 12345);
    {
        FileReplacement replacement = beginReplacement(target);
        const std::size_t pieces[] = {1, 4093, std::size_t{1} << 20};
        std::size_t at = 0;
        for (std::size_t k = 0; at < content.size(); ++k) {
            const std::size_t piece = std::min(pieces[k % 3], content.size() - at);
            writeReplacement(replacement, std::string_view(content).substr(at, piece));
            at += piece;
        }
        EXPECT_EQ(readFileBytes(target), "old\r\n");
        commitReplacement(replacement, true);
    }
    EXPECT_EQ(readFileBytes(target), content);
    EXPECT_EQ(readFileBytes(target + ".bak"), "old\r\n");
    struct stat status {};
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(namesIn(dir.path), (std::vector<std::string>{"data.txt", "data.txt.bak"}));
}

TEST(FileReplacement, NotCommittedLeavesTargetAndDirectoryAsTheyWere)
{
    TempDir dir;
    const std::string target = (dir / "data.txt").string();
    writeFileBytes(target, "old\r\n");
    {
        FileReplacement replacement = beginReplacement(target);
        writeReplacement(replacement, "new\r\n");
    }
    EXPECT_EQ(readFileBytes(target), "old\r\n");
    EXPECT_EQ(namesIn(dir.path), (std::vector<std::string>{"data.txt"}));
}

// A run killed while it writes cannot remove anything; an unnamed file goes
// with the process.
TEST(FileReplacement, NoNewNameWhileTheContentIsWritten)
{
    TempDir dir;
    const std::string target = (dir / "data.txt").string();
    writeFileBytes(target, "old\r\n");
    FileReplacement replacement = beginReplacement(target);
    if (!replacement.unnamed)
        GTEST_SKIP() << "the file system of " << dir.path << " makes no unnamed files";
    writeReplacement(replacement, "new\r\n");
    EXPECT_EQ(namesIn(dir.path), (std::vector<std::string>{"data.txt"}));
    commitReplacement(replacement, false);
    EXPECT_EQ(readFileBytes(target), "new\r\n");
    EXPECT_EQ(namesIn(dir.path), (std::vector<std::string>{"data.txt"}));
}

// A file that must be new: one that takes its name while the content is
// written stays as it is, and no part of the new content is left beside it.
TEST(FileReplacement, ANewFileDoesNotReplaceOneMadeMeanwhile)
{
    TempDir dir;
    const std::string target = (dir / "new.dat").string();
    {
        FileReplacement replacement = beginReplacement(target);
        replacement.mustBeNew = true;
        writeReplacement(replacement, "new\r\n");
        writeFileBytes(target, "made meanwhile\r\n");
        const RunStop stop = testing::stopOf([&] { commitReplacement(replacement, false); });
        EXPECT_EQ(stop.fileName, target);
    }
    EXPECT_EQ(readFileBytes(target), "made meanwhile\r\n");
    EXPECT_EQ(namesIn(dir.path), (std::vector<std::string>{"new.dat"}));

    const std::string other = (dir / "other.dat").string();
    FileReplacement replacement = beginReplacement(other);
    replacement.mustBeNew = true;
    writeReplacement(replacement, "new\r\n");
    commitReplacement(replacement, false);
    EXPECT_EQ(readFileBytes(other), "new\r\n");
    EXPECT_EQ(namesIn(dir.path), (std::vector<std::string>{"new.dat", "other.dat"}));
}

// A text longer than the buffer goes to the file directly; what was buffered
// before it must still come first, in a file as in memory.
TEST(TextFileWriter, LongTextKeepsItsPlaceAmongShortOnes)
{
    TempDir dir;
    const std::string longText = variedLetters(textWriterBufferSize + 5);
    const std::string expected = "first " + longText + "last\r\n";
    for (bool inFile : {true, false}) {
        const std::string file = (dir / "out.txt").string();
        TextFileWriter writer = inFile ? createTextFile(file) : memoryTextWriter();
        writeText(writer, "first ");
        writeText(writer, longText);
        writeLine(writer, "last");
        closeTextFile(writer);
        EXPECT_EQ(inFile ? readFileBytes(file) : writer.buffer, expected) << (inFile ? "file" : "memory");
    }
}

} // namespace
} // namespace talvoren
