#pragma once
// The file operations the program writes through: buffered text files whose
// lines end with CR LF, the length and the removal of a file, and the safe
// replacement of a file's content. Every failure stops the run with the file
// system's message in the program's terms (file_errors.h), also when it only
// shows when the last buffer is flushed or the file is closed.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/descriptor.h"

namespace talvoren {

inline constexpr std::size_t textWriterBufferSize = std::size_t{1} << 20;

// A text file open for writing or appending. Writers may append to `buffer`
// directly and call flushIfFull; closeTextFile writes the rest.
struct TextFileWriter {
    std::string fileName; // for messages
    int fd = -1;          // -1: the text stays in `buffer` (a writer held in memory)
    // Closes fd when a writer left open because the run stopped goes, without
    // flushing; none for standard output, which stays open until
    // closeTextFile closes it.
    Descriptor owner;
    std::string buffer;   // written, not yet handed to the file

    TextFileWriter() = default;
    TextFileWriter(TextFileWriter&& other) noexcept;
    TextFileWriter& operator=(TextFileWriter&& other) noexcept;
};

// Opens for writing; an existing file of that name is replaced.
TextFileWriter createTextFile(const std::string& fileName);
// Opens for appending; a missing file is created, an existing one keeps its content.
TextFileWriter appendTextFile(const std::string& fileName);
// Opens an existing file for writing without replacing or emptying it: a
// device or a named pipe that is written into.
TextFileWriter writeIntoFile(const std::string& fileName);
// Standard output, closed by closeTextFile so that a failure of the last
// write shows; stops at once when standard output is closed.
inline constexpr const char* standardOutputDescription = "standard output";
TextFileWriter standardOutputWriter();
// A writer whose text is only collected in its buffer.
TextFileWriter memoryTextWriter();

void writeText(TextFileWriter& writer, std::string_view text);
// Hands the buffer to the file once it holds textWriterBufferSize bytes.
void flushIfFull(TextFileWriter& writer);
// Writes what is left and closes the file; a memory writer keeps its text.
void closeTextFile(TextFileWriter& writer);

void removeFile(const std::string& fileName);

// Stops the run with the file system's message when fileName cannot be
// opened for reading, and with what it is when it is not a regular file
// (a directory, a named pipe, a device, a socket): an interactive run reads
// the data file from its start several times, which only a regular file
// allows. With PipesAllowed::StandardInput a pipe or socket passes too when
// it is what standard input reads (/dev/stdin, a pipe into the program),
// for a run that reads the file once; a named pipe given by its own name
// is refused like the rest, as its opening would wait for a writer.
enum class PipesAllowed { No, StandardInput };
void requireReadableRegularFile(const std::string& fileName, PipesAllowed pipesAllowed = PipesAllowed::No);

// The directory part of a path ("." when it has none) and its last part.
std::string directoryOf(const std::string& path);
std::string baseNameOf(const std::string& path);

// The file a name finally stands for: symbolic links followed, link by link,
// relative ones against the directory of the link. A name that does not
// exist (or a link to nothing) gives the name the chain ends at.
std::string resolvedFileName(const std::string& fileName);

// A new content for a target file, written while it is made, so that at
// every moment the target is either wholly old or wholly new: the bytes go to
// a temporary file in the target's directory as they come, and the disk
// starts writing them at once, so that the flush before the rename has
// little left to wait for; the file is then renamed over the target, whose
// permission bits are kept. With keepBackup the old content is kept as the
// target's name with ".bak" appended (one generation; it shares the old file
// itself when the file system allows a hard link). A symbolic link stays a
// link: the file it points to is replaced. On any failure the run stops with
// the message, the target untouched and no temporary file left. Where the
// file system allows, the temporary file has no name until it is complete,
// so that not even a run that is killed leaves it behind. A replacement that
// is not committed removes its temporary file when it goes; the target is
// then untouched.
struct FileReplacement {
    std::string targetName; // as given, for messages
    std::string file;       // the file the name stands for (links followed)
    std::string tempName;   // empty while an unnamed file is written
    int fd = -1;            // the temporary file, while it is being written
    Descriptor owner;       // closes fd when the replacement goes uncommitted
    bool unnamed = false;   // the file gets its name only when it is complete
    bool targetExists = false;
    unsigned permissions = 0;
    std::uint64_t written = 0;
    std::uint64_t handedToDisk = 0; // bytes whose writing to disk has been started
    std::string alias;              // a second name of the new content, removed before the rename
    // Interruptions are held from just before the rename on; the caller
    // releases them once what goes with the new content is done.
    bool holdInterruptionsAtRename = false;
    // The target must not exist: a file that takes its name while the new
    // content is written is left as it is, and the commit stops.
    bool mustBeNew = false;

    FileReplacement() = default;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    FileReplacement(FileReplacement&& other) noexcept;
    FileReplacement& operator=(FileReplacement&& other) = delete;
    ~FileReplacement();
};

// Creates the temporary file beside target (with the target's permission
// bits and, where it may, its owner).
FileReplacement beginReplacement(const std::string& target);
void writeReplacement(FileReplacement& replacement, std::string_view bytes);
// Gives the new content a second name while it is written (the rewrite file
// beside the program), so that the same bytes need not be written twice; a
// file of that name is replaced. The second name is removed just before the
// new content is renamed over the target, so the two names never stand for
// one file once the target has changed. Returns false where the names
// cannot share a file (another file system, a name that cannot be removed);
// the caller then writes that file itself.
bool nameReplacementAlso(FileReplacement& replacement, const std::string& alias);
// Flushes the new content to disk, renames it over the target and, when
// asked to, keeps the old content as the ".bak" file. The previous backup is
// replaced only once the target is: a commit that stops leaves both as they
// were. A backup that cannot take its name after the target was replaced
// (the old content then stays under a temporary name beside it) is not a
// stop; the returned notice says so, empty when all went well.
std::string commitReplacement(FileReplacement& replacement, bool keepBackup);

// Whether the file system refuses to put another file in place of name for
// anyone, root included (it is immutable or append-only).
bool replacementRefused(const std::string& name);

} // namespace talvoren
