/*
 * Runs the text writer, the plain file operations and the replacement of a file's content on real
 * files, and checks what is on disk afterwards. Each test makes its own temporary directory,
 * performs the operation and compares bytes, permission bits and often the full list of names, so
 * that a left-over temporary file shows up too. Expected failures arrive as a RunStop, which
 * stopOf hands back so that its message and file name can be compared. Tests that need a full or
 * read-only file system mount a small one and skip themselves where the process may not mount.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_errors.h"
#include "platform/run_stop.h"
#include "test_support.h"

namespace talvoren {
namespace {

namespace fs = std::filesystem;
using testing::stopOf;
using testing::namesIn;
using testing::TempDir;
using testing::readFileBytes;
using testing::writeFileBytes;



// Masks off the file type, so a regular file with mode 0100640 gives 0640. stat follows symbolic
// links, so a link yields the bits of the file it leads to. If stat fails the test is marked
// failed but goes on, and the zeroed status makes the result 0.
mode_t permissionsOf(const fs::path& file)
{
    struct stat status {};
    EXPECT_EQ(::stat(file.c_str(), &status), 0);
    return status.st_mode & 07777;
}

// A small tmpfs of its own, so that a test can fill it or make it read-only;
// as root, permission bits would not stop a write. Unmounted on destruction.
struct ScratchMount {
    // The destructor's body runs before members are destroyed, so the tmpfs is unmounted before
    // TempDir goes.
    TempDir dir;
    bool mounted = false;
    // Why the mount or the remount was refused; the tests pass it to GTEST_SKIP.
    std::string reason;

    // A refused mount does not throw: mounted stays false, and a test must look at it before using
    // the directory, or it would work on the ordinary file system beneath. The size goes into the
    // mount options as given, "64k" becoming "size=64k".
    explicit ScratchMount(const std::string& size)
    {
        std::string options = "size=" + size;
        if (::mount("tmpfs", dir.path.c_str(), "tmpfs", 0, options.c_str()) == 0)
            mounted = true;
        else
            reason = std::string("cannot mount a tmpfs for this test (needs root with mount rights): ") +
                     std::strerror(errno);
    }
    // Files the test needs must be written before this call. After a refusal the mount is still
    // there and writable, and the destructor still unmounts it.
    bool makeReadOnly()
    {
        if (::mount("tmpfs", dir.path.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0)
            return true;
        reason = std::string("cannot remount the tmpfs read-only: ") + std::strerror(errno);
        return false;
    }
    ~ScratchMount()
    {
        // MNT_DETACH takes the mount out of the tree at once, even if a descriptor on it is still
        // open; a plain unmount would fail as busy.
        if (mounted)
            ::umount2(dir.path.c_str(), MNT_DETACH);
    }
    fs::path operator/(const std::string& name) const { return dir.path / name; }
};

// writeText adds no line end, so "two, " and "three" share a line. The long line exceeds the
// buffer by 12345 bytes, and the empty line after it adds a bare CR LF, hence the two pairs at the
// end of the expected text.
TEST(TextFileWriter, LinesEndWithCrLfAndLargeTextArrivesWhole)
{
    TempDir dir;
    std::string file = (dir / "out.txt").string();
    std::string longLine(textWriterBufferSize + 12345, 'x'); // forces flushes on the way
    TextFileWriter writer = createTextFile(file);
    writeLine(writer, "one");
    writeText(writer, "two, ");
    writeLine(writer, "three");
    writeLine(writer, longLine);
    writeLine(writer, "");
    closeTextFile(writer);
    EXPECT_EQ(readFileBytes(file), "one\r\ntwo, three\r\n" + longLine + "\r\n\r\n");
}

TEST(TextFileWriter, CreateReplacesAndAppendKeeps)
{
    TempDir dir;
    std::string file = (dir / "out.txt").string();
    writeFileBytes(file, "old content\r\n");
    TextFileWriter writer = appendTextFile(file);
    writeLine(writer, "more");
    closeTextFile(writer);
    EXPECT_EQ(readFileBytes(file), "old content\r\nmore\r\n");

    // The writer was closed just above, so it can take a new file; the same path now loses both
    // earlier lines.
    writer = createTextFile(file);
    writeLine(writer, "new");
    closeTextFile(writer);
    EXPECT_EQ(readFileBytes(file), "new\r\n");
}

// /dev/full accepts an open but fails every write with ENOSPC. The short line stays in the buffer,
// so writeLine must succeed; the error first appears when closeTextFile empties the buffer, and
// only that call is wrapped in stopOf.
TEST(TextFileWriter, FullDiskShownWhenTheLastBufferIsWritten)
{
    if (::access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "/dev/full is not available here";
    TextFileWriter writer = createTextFile("/dev/full");
    writeLine(writer, "a line that only reaches the device at the close");
    RunStop stop = stopOf([&] { closeTextFile(writer); });
    EXPECT_EQ(stop.message, "Disk full");
    EXPECT_EQ(stop.fileName, "/dev/full");
}

// A writer that a stop leaves open closes its file as it goes, but standard
// output only at closeTextFile: the stop's own message still goes there.
TEST(TextFileWriter, LeftOpenItClosesItsFileButNotStandardOutput)
{
    TempDir dir;
    const std::string file = (dir / "out.txt").string();
    const int saved = ::dup(STDOUT_FILENO); // standard output as it is, put back below
    ASSERT_GE(saved, 0);
    int fileFd = -1;
    {
        TextFileWriter out = standardOutputWriter();
        TextFileWriter toFile = createTextFile(file);
        // Remembered as a bare number, because the move below sets toFile.fd to -1.
        fileFd = toFile.fd;
        TextFileWriter moved = std::move(toFile);
        EXPECT_EQ(toFile.fd, -1); // the moved-from writer closes nothing
    }
    // Both descriptors are probed before dup2, which would reopen standard output and hide that a
    // writer had closed it. F_GETFD fails on a closed descriptor. The expectations wait until
    // standard output is back, so that their messages can be seen.
    const bool outputOpen = ::fcntl(STDOUT_FILENO, F_GETFD) >= 0;
    const bool fileOpen = ::fcntl(fileFd, F_GETFD) >= 0;
    ASSERT_EQ(::dup2(saved, STDOUT_FILENO), STDOUT_FILENO);
    ::close(saved);
    EXPECT_TRUE(outputOpen);
    EXPECT_FALSE(fileOpen);
}

TEST(TextFileWriter, FileThatCannotBeCreatedStops)
{
    TempDir dir;
    // The parent directory does not exist, so the open fails with ENOENT; the writer is not
    // expected to create directories.
    std::string file = (dir / "missing-directory" / "out.txt").string();
    RunStop stop = stopOf([&] { createTextFile(file); });
    EXPECT_EQ(stop.message, fileErrorMessage(ENOENT));
    EXPECT_EQ(stop.fileName, file);
}

TEST(FileOperations, AppendAndRemove)
{
    TempDir dir;
    std::string file = (dir / "store").string();
    // Appending nothing still creates the file, empty.
    appendToFile(file, "");
    EXPECT_EQ(readFileBytes(file), "");
    appendToFile(file, "abc\r\n");
    appendToFile(file, "de");
    EXPECT_EQ(readFileBytes(file), "abc\r\nde");
    removeFile(file);
    EXPECT_FALSE(fs::exists(file));

    // A second removal is an error that stops, not a silent success.
    EXPECT_EQ(stopOf([&] { removeFile(file); }).message, "File not found");
}

// ---- replacing a file's content ----

struct Replacement {
    // Must stay the first member: the initializers of source and target run in order of
    // declaration and use it.
    TempDir dir;
    std::string source = (dir / "TALVOREN.$$2").string();
    std::string target = (dir / "data.txt").string();
    Replacement(const std::string& oldContent, const std::string& newContent)
    {
        writeFileBytes(target, oldContent);
        writeFileBytes(source, newContent);
    }
};

TEST(ReplaceFileContent, KeepsPermissionBitsAndMakesBackup)
{
    // Each mode gets a fresh directory, so no backup from the round before can satisfy the checks.
    // 0640 and 0604 differ only in which of group and others may read, so mixed-up bits would
    // show.
    for (mode_t mode : {mode_t{0640}, mode_t{0604}, mode_t{0755}}) {
        Replacement r("old\r\n", "new\r\n");
        ASSERT_EQ(::chmod(r.target.c_str(), mode), 0);
        replaceFileContent(r.source, r.target, true);
        EXPECT_EQ(readFileBytes(r.target), "new\r\n");
        EXPECT_EQ(permissionsOf(r.target), mode);
        EXPECT_EQ(readFileBytes(r.target + ".bak"), "old\r\n");
        EXPECT_EQ(readFileBytes(r.source), "new\r\n"); // the source stays for its owner to delete
        EXPECT_EQ(namesIn(r.dir.path), (std::vector<std::string>{"TALVOREN.$$2", "data.txt", "data.txt.bak"}));
    }
}

// After the first call the target holds "second" and the backup "first"; after the next they hold
// "third" and "second", and "first" is gone.
TEST(ReplaceFileContent, BackupIsOneGenerationReplacedEachTime)
{
    Replacement r("first\r\n", "second\r\n");
    replaceFileContent(r.source, r.target, true);
    writeFileBytes(r.source, "third\r\n");
    replaceFileContent(r.source, r.target, true);
    EXPECT_EQ(readFileBytes(r.target), "third\r\n");
    EXPECT_EQ(readFileBytes(r.target + ".bak"), "second\r\n");
}

TEST(ReplaceFileContent, NoBackupWhenNotWanted)
{
    Replacement r("old\r\n", "new\r\n");
    // With the backup switched off, an existing one must be neither refreshed nor deleted.
    writeFileBytes(r.target + ".bak", "an older backup\r\n");
    replaceFileContent(r.source, r.target, false);
    EXPECT_EQ(readFileBytes(r.target), "new\r\n");
    EXPECT_EQ(readFileBytes(r.target + ".bak"), "an older backup\r\n");
}

TEST(ReplaceFileContent, SymbolicLinkStaysAndItsFileIsReplaced)
{
    // A chain of two links, the second one relative to its own directory.
    Replacement r("old\r\n", "new\r\n");
    fs::create_directory(r.dir / "real");
    fs::rename(r.target, r.dir / "real" / "data.txt");
    ASSERT_EQ(::chmod((r.dir / "real" / "data.txt").c_str(), 0600), 0);
    fs::create_directory(r.dir / "links");
    // The path leads to the file only when resolved from links, where the link lies. Taken from
    // the directory of the outer link, ".." would leave the temporary directory.
    fs::create_symlink("../real/data.txt", r.dir / "links" / "inner");
    fs::create_symlink(r.dir / "links" / "inner", r.target);

    replaceFileContent(r.source, r.target, true);

    EXPECT_TRUE(fs::is_symlink(r.target));
    EXPECT_TRUE(fs::is_symlink(r.dir / "links" / "inner"));
    EXPECT_EQ(fs::read_symlink(r.dir / "links" / "inner"), "../real/data.txt");
    EXPECT_EQ(readFileBytes(r.dir / "real" / "data.txt"), "new\r\n");
    EXPECT_EQ(permissionsOf(r.dir / "real" / "data.txt"), 0600u);
    // The backup belongs beside the real file, not beside the link that was named in the call.
    EXPECT_EQ(readFileBytes(r.dir / "real" / "data.txt.bak"), "old\r\n");
    EXPECT_EQ(namesIn(r.dir / "real"), (std::vector<std::string>{"data.txt", "data.txt.bak"}));
}

TEST(ReplaceFileContent, MissingSourceLeavesTargetOld)
{
    Replacement r("old\r\n", "new\r\n");
    fs::remove(r.source);
    RunStop stop = stopOf([&] { replaceFileContent(r.source, r.target, true); });
    EXPECT_EQ(stop.message, "File not found");
    EXPECT_EQ(stop.fileName, r.source);
    EXPECT_EQ(readFileBytes(r.target), "old\r\n");
    // Neither a backup nor a temporary file may remain when the source cannot be read.
    EXPECT_EQ(namesIn(r.dir.path), (std::vector<std::string>{"data.txt"}));
}

TEST(ReplaceFileContent, BackupThatCannotBeMadeLeavesTargetOld)
{
    Replacement r("old\r\n", "new\r\n");
    fs::create_directory(r.target + ".bak");
    writeFileBytes(r.target + ".bak/keep", "x"); // a directory that no rename may replace
    RunStop stop = stopOf([&] { replaceFileContent(r.source, r.target, true); });
    // The stop names the backup, the file that could not be made, rather than the target.
    EXPECT_EQ(stop.fileName, r.target + ".bak");
    EXPECT_EQ(readFileBytes(r.target), "old\r\n");
    EXPECT_EQ(namesIn(r.dir.path), (std::vector<std::string>{"TALVOREN.$$2", "data.txt", "data.txt.bak"}));
}

TEST(ReplaceFileContent, ReadOnlyDirectoryLeavesTargetOld)
{
    ScratchMount mount("1m");
    if (!mount.mounted)
        GTEST_SKIP() << mount.reason;
    std::string target = (mount / "data.txt").string();
    writeFileBytes(target, "old\r\n");
    if (!mount.makeReadOnly())
        GTEST_SKIP() << mount.reason;
    // The source lies outside the read-only mount, where it can still be written, so the failure
    // can come only from the target's side.
    TempDir elsewhere;
    std::string source = (elsewhere / "TALVOREN.$$2").string();
    writeFileBytes(source, "new\r\n");

    RunStop stop = stopOf([&] { replaceFileContent(source, target, true); });
    EXPECT_EQ(stop.message, fileErrorMessage(EROFS));
    EXPECT_EQ(stop.fileName, target);
    EXPECT_EQ(readFileBytes(target), "old\r\n");
    EXPECT_EQ(namesIn(mount.dir.path), (std::vector<std::string>{"data.txt"}));
}

TEST(ReplaceFileContent, FullDiskLeavesTargetOld)
{
    ScratchMount mount("64k");
    if (!mount.mounted)
        GTEST_SKIP() << mount.reason;
    std::string target = (mount / "data.txt").string();
    writeFileBytes(target, "old\r\n");
    TempDir elsewhere;
    std::string source = (elsewhere / "TALVOREN.$$2").string();
    writeFileBytes(source, std::string(256 * 1024, 'n')); // four times the room there is

    RunStop stop = stopOf([&] { replaceFileContent(source, target, true); });
    EXPECT_EQ(stop.message, "Disk full");
    // The stop names the target, whose file system is full, although the bytes come from the
    // source.
    EXPECT_EQ(stop.fileName, target);
    EXPECT_EQ(readFileBytes(target), "old\r\n");
    EXPECT_EQ(namesIn(mount.dir.path), (std::vector<std::string>{"data.txt"}));
}

// ---- a replacement that also stands as the rewrite file ----

TEST(ReplacementAlias, TheSecondNameShowsTheBytesAsWrittenAndGoesAtTheCommit)
{
    TempDir dir;
    const std::string target = (dir / "data.txt").string();
    const std::string alias = (dir / "TALVOREN.$$2").string();
    writeFileBytes(target, "old\r\n");
    // If the alias were written in place without truncation, the tail of this longer text would
    // follow "new " in the check below.
    writeFileBytes(alias, "a stale rewrite file, longer than the new content\r\n");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);

    FileReplacement replacement = beginReplacement(target);
    ASSERT_TRUE(nameReplacementAlso(replacement, alias));
    writeReplacement(replacement, "new ");
    // Read before the commit: written bytes must already be visible through the second name, not
    // held back in a buffer.
    EXPECT_EQ(readFileBytes(alias), "new "); // the stale file was replaced, not overwritten in place
    writeReplacement(replacement, "text\r\n");
    commitReplacement(replacement, true);

    EXPECT_EQ(readFileBytes(target), "new text\r\n");
    EXPECT_EQ(permissionsOf(target), 0640);
    EXPECT_EQ(readFileBytes(target + ".bak"), "old\r\n");
    // The commit removes the second name, so only the target and its backup are left.
    EXPECT_EQ(namesIn(dir.path), (std::vector<std::string>{"data.txt", "data.txt.bak"}));
}

TEST(ReplacementAlias, AnUncommittedReplacementLeavesTheSecondNameAndTheTargetOld)
{
    TempDir dir;
    const std::string target = (dir / "data.txt").string();
    const std::string alias = (dir / "TALVOREN.$$2").string();
    writeFileBytes(target, "old\r\n");
    {
        FileReplacement replacement = beginReplacement(target);
        ASSERT_TRUE(nameReplacementAlso(replacement, alias));
        writeReplacement(replacement, "partly written");
    }
    EXPECT_EQ(readFileBytes(target), "old\r\n");
    // Without a commit the target is untouched and no backup appears, but the second name outlives
    // the replacement with whatever was written so far.
    EXPECT_EQ(readFileBytes(alias), "partly written");
    EXPECT_EQ(namesIn(dir.path), (std::vector<std::string>{"TALVOREN.$$2", "data.txt"}));
}

TEST(ReplacementAlias, RefusedWhereTheNamesCannotShareAFile)
{
    TempDir dir;
    const std::string target = (dir / "data.txt").string();
    writeFileBytes(target, "old\r\n");
    fs::create_directory(dir / "TALVOREN.$$2");
    FileReplacement replacement = beginReplacement(target);
    // A refusal is a false return, not a stop, and the directory in the way is left alone. The
    // same replacement is then tried with another name.
    EXPECT_FALSE(nameReplacementAlso(replacement, (dir / "TALVOREN.$$2").string()));
    EXPECT_TRUE(fs::is_directory(dir / "TALVOREN.$$2"));

    ScratchMount mount("64k");
    if (!mount.mounted)
        GTEST_SKIP() << mount.reason;
    // A hard link cannot cross file systems, and the tmpfs is a different one from the target's;
    // nothing may be left there after the attempt.
    EXPECT_FALSE(nameReplacementAlso(replacement, (mount / "TALVOREN.$$2").string()));
    EXPECT_EQ(namesIn(mount.dir.path), std::vector<std::string>{});
}

} // namespace
} // namespace talvoren
