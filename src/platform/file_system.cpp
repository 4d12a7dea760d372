#include "platform/file_system.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>
#include <vector>

#include "platform/descriptor.h"
#include "platform/file_errors.h"
#include "platform/interruption.h"
#include "platform/run_stop.h"

namespace talvoren {

namespace {

constexpr int maxLinkHops = 40;
constexpr std::size_t linkTextCapacity = 4097; // a link's text is shorter than PATH_MAX
constexpr std::size_t copyBlockSize = std::size_t{1} << 20;
constexpr const char* openFileLinks = "/proc/self/fd"; // a name for every open file
constexpr int maxNamingAttempts = 100;
// The new content of a replaced file is handed to the disk in pieces of this
// size while it is written.
constexpr std::uint64_t diskHandOverSize = std::uint64_t{8} << 20;

void flushBuffer(TextFileWriter& writer)
{
    if (writer.fd < 0 || writer.buffer.empty())
        return;
    int error = writeAll(writer.fd, writer.buffer);
    writer.buffer.clear();
    if (error != 0)
        stopOnFileError(error, writer.fileName);
}

TextFileWriter openTextFile(const std::string& fileName, int flags)
{
    TextFileWriter writer;
    writer.fileName = fileName;
    writer.owner = Descriptor(::open(fileName.c_str(), O_WRONLY | O_CLOEXEC | flags, 0666));
    writer.fd = writer.owner.fd;
    if (writer.fd < 0)
        stopOnFileError(errno, fileName);
    writer.buffer.reserve(textWriterBufferSize);
    return writer;
}

// A failure to make, name or rename a file in the directory of `file`: when
// it is the directory that may not be written, the message names the
// directory (in full, as "." tells nothing) and not the file, which may be
// writable itself.
[[noreturn]] void stopInDirectoryOf(int error, const std::string& file, const std::string& targetName)
{
    if (error != EACCES && error != EPERM && error != EROFS)
        stopOnFileError(error, targetName);
    const std::string directory = directoryOf(file);
    char* full = ::realpath(directory.c_str(), nullptr);
    std::string shown = full != nullptr ? std::string(full) : directory;
    std::free(full);
    if (!shown.ends_with('/'))
        shown += '/';
    stopOnFileError(error, shown + " (the directory of " + targetName + ")");
}

// The temporary files beside a file have short hidden names of their own,
// not the file's name with something added: every name the file system
// allows for a data file leaves room for them.
std::string temporaryStemBeside(const std::string& beside)
{
    return directoryOf(beside) + "/.talvoren-";
}

// A temporary file beside `beside`, open for writing; its name is filled in.
int createTemporaryBeside(const std::string& beside, std::string& name)
{
    std::string pattern = temporaryStemBeside(beside) + "XXXXXX";
    std::vector<char> text(pattern.begin(), pattern.end());
    text.push_back('\0');
    int fd = ::mkostemp(text.data(), O_CLOEXEC);
    name.assign(text.data());
    return fd;
}

// An unnamed file in the directory of `beside`, open for writing, where the
// file system can make one and give it a name later; -1 otherwise. A run
// that is killed while it writes such a file leaves nothing behind.
int createUnnamedBeside(const std::string& beside)
{
#ifdef O_TMPFILE
    if (::access(openFileLinks, X_OK) != 0)
        return -1; // no way to give the file a name later
    return ::open(directoryOf(beside).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
#else
    (void)beside;
    return -1;
#endif
}

// Gives the unnamed open file fd a new name beside `beside`, filled in.
// Returns the errno of a failure.
int nameUnnamedBeside(int fd, const std::string& beside, std::string& name)
{
    const std::string stem = temporaryStemBeside(beside);
    const std::string fdPath = std::string(openFileLinks) + "/" + std::to_string(fd);
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    auto seed = static_cast<unsigned long long>(now.tv_nsec) ^ (static_cast<unsigned long long>(::getpid()) << 32);
    for (int attempt = 0; attempt < maxNamingAttempts; ++attempt) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        char suffix[17] = {};
        std::snprintf(suffix, sizeof suffix, "%016llx", seed);
        name = stem + suffix;
        if (::linkat(AT_FDCWD, fdPath.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return 0;
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

// Copies everything from one open file to another; returns the errno of a
// failure and sets readFailed when it was the reading that failed.
int copyAll(int from, int to, bool& readFailed)
{
    std::vector<char> block(copyBlockSize);
    int writeError = 0;
    const int readError = readAll(from, atReadPosition, block, [&](std::string_view piece) {
        writeError = writeAll(to, piece);
        return writeError == 0;
    });
    readFailed = readError != 0;
    return readFailed ? readError : writeError;
}

int closeChecked(int fd)
{
    return ::close(fd) == 0 ? 0 : errno;
}

// A new file beside `target` holding the content of the open file `from`,
// with the given permission bits, flushed to disk and closed. Returns the
// errno of a failure (the half-made file is removed again).
int writeCopyBeside(int from, const std::string& target, mode_t permissions, std::string& tempName,
                    bool& readFailed)
{
    int fd = createTemporaryBeside(target, tempName);
    if (fd < 0)
        return errno;
    int error = 0;
    if (::fchmod(fd, permissions) != 0)
        error = errno;
    if (error == 0)
        error = copyAll(from, fd, readFailed);
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    int closeError = closeChecked(fd);
    if (error == 0)
        error = closeError;
    if (error != 0)
        ::unlink(tempName.c_str());
    return error;
}

// Keeps the current content of `file` under a temporary name beside it,
// filled in, for the backup: a second name of the old file when the file
// system allows it, a copy otherwise. It becomes the backup only once the
// new content is in place, so that a finish that fails leaves the previous
// backup as it was.
int makeBackupBeside(const std::string& file, mode_t permissions, const std::string& tempName,
                     std::string& backupTemp)
{
    backupTemp = tempName + ".bak";
    if (::link(file.c_str(), backupTemp.c_str()) == 0)
        return 0;
    const int linkError = errno;
    backupTemp.clear();
    if (linkError != EPERM && linkError != EMLINK && linkError != ENOTSUP && linkError != EXDEV)
        return linkError;
    const Descriptor from(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!from.isOpen())
        return errno;
    bool readFailed = false;
    int error = writeCopyBeside(from.fd, file, permissions, backupTemp, readFailed);
    if (error != 0)
        backupTemp.clear();
    return error;
}

// The errno with which the file system would refuse to put another file in
// place of name whoever asks (an immutable or append-only file, a directory
// where a file is to go, a name too long for it); 0 when it would not.
int replacementRefusalOf(const std::string& name)
{
    struct stat status {};
    if (::lstat(name.c_str(), &status) != 0)
        return errno == ENOENT ? 0 : errno;
    if (S_ISDIR(status.st_mode))
        return EISDIR;
    if (!S_ISREG(status.st_mode))
        return 0;
    const Descriptor file(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!file.isOpen())
        return 0;
    int flags = 0;
    const bool known = ::ioctl(file.fd, FS_IOC_GETFLAGS, &flags) == 0;
    return known && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0 ? EPERM : 0;
}

// Makes a rename survive a crash; a file system that cannot sync a
// directory has nothing more to do.
void syncDirectoryOf(const std::string& file)
{
    const Descriptor directory(::open(directoryOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.isOpen())
        ::fsync(directory.fd);
}

// What a file that is not a regular one is, for messages; empty for a
// regular file.
std::string nonRegularKind(unsigned mode)
{
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return S_ISREG(mode) ? "" : "not a file";
}

mode_t defaultPermissions()
{
    mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

} // namespace

std::string directoryOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string baseNameOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

TextFileWriter::TextFileWriter(TextFileWriter&& other) noexcept
    : fileName(std::move(other.fileName)), fd(std::exchange(other.fd, -1)), owner(std::move(other.owner)),
      buffer(std::move(other.buffer))
{
}

TextFileWriter& TextFileWriter::operator=(TextFileWriter&& other) noexcept
{
    if (this != &other) {
        fileName = std::move(other.fileName);
        fd = std::exchange(other.fd, -1);
        owner = std::move(other.owner);
        buffer = std::move(other.buffer);
    }
    return *this;
}

TextFileWriter createTextFile(const std::string& fileName)
{
    return openTextFile(fileName, O_CREAT | O_TRUNC);
}

TextFileWriter appendTextFile(const std::string& fileName)
{
    return openTextFile(fileName, O_CREAT | O_APPEND);
}

TextFileWriter writeIntoFile(const std::string& fileName)
{
    return openTextFile(fileName, 0);
}

TextFileWriter standardOutputWriter()
{
    TextFileWriter writer;
    writer.fileName = standardOutputDescription;
    if (::fcntl(STDOUT_FILENO, F_GETFD) < 0)
        stopOnFileError(errno, writer.fileName);
    writer.fd = STDOUT_FILENO;
    writer.buffer.reserve(textWriterBufferSize);
    return writer;
}

TextFileWriter memoryTextWriter()
{
    return TextFileWriter{};
}

void writeText(TextFileWriter& writer, std::string_view text)
{
    // A text as long as a whole buffer goes to the file as it is, without
    // being copied into the buffer first.
    if (writer.fd >= 0 && text.size() >= textWriterBufferSize) {
        flushBuffer(writer);
        if (int error = writeAll(writer.fd, text); error != 0)
            stopOnFileError(error, writer.fileName);
        return;
    }
    writer.buffer.append(text);
    flushIfFull(writer);
}

void flushIfFull(TextFileWriter& writer)
{
    if (writer.buffer.size() >= textWriterBufferSize)
        flushBuffer(writer);
}

void closeTextFile(TextFileWriter& writer)
{
    if (writer.fd < 0)
        return;
    flushBuffer(writer);
    writer.owner.release(); // closed here, standard output too, so that its failure shows
    int error = closeChecked(std::exchange(writer.fd, -1));
    if (error != 0)
        stopOnFileError(error, writer.fileName);
}

namespace {

// The status of the file the name opens now, with the given open flags;
// stops the run naming the file when it cannot be opened or looked at.
struct stat statusOfOpened(const std::string& fileName, int flags)
{
    const Descriptor file(::open(fileName.c_str(), flags | O_CLOEXEC));
    if (!file.isOpen())
        stopOnFileError(errno, fileName);
    struct stat status {};
    if (::fstat(file.fd, &status) != 0)
        stopOnFileError(errno, fileName);
    return status;
}

} // namespace

void requireReadableRegularFile(const std::string& fileName, PipesAllowed pipesAllowed)
{
    // Without waiting: a named pipe would hold the open until a writer came.
    const struct stat status = statusOfOpened(fileName, O_RDONLY | O_NONBLOCK);
    const std::string kind = nonRegularKind(status.st_mode);
    const bool pipe = S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode);
    struct stat input {};
    const bool standardInput = ::fstat(STDIN_FILENO, &input) == 0 && input.st_dev == status.st_dev &&
                               input.st_ino == status.st_ino;
    if (!kind.empty() && !(pipe && standardInput && pipesAllowed == PipesAllowed::StandardInput))
        stopRun("Path/File access error (" + kind + ", not a regular file)", fileName);
}

void removeFile(const std::string& fileName)
{
    if (::unlink(fileName.c_str()) != 0)
        stopOnFileError(errno, fileName);
}

std::string resolvedFileName(const std::string& fileName)
{
    std::string path = fileName;
    for (int hop = 0; hop < maxLinkHops; ++hop) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0) {
            if (errno == ENOENT)
                return path;
            stopOnFileError(errno, fileName);
        }
        if (!S_ISLNK(status.st_mode))
            return path;
        std::vector<char> link(linkTextCapacity);
        ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
        if (length < 0)
            stopOnFileError(errno, fileName);
        if (static_cast<std::size_t>(length) >= link.size())
            stopOnFileError(ENAMETOOLONG, fileName);
        std::string next(link.data(), static_cast<std::size_t>(length));
        path = next.starts_with('/') ? next : directoryOf(path) + "/" + next;
    }
    stopOnFileError(ELOOP, fileName);
}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : targetName(std::move(other.targetName)),
      file(std::move(other.file)),
      tempName(std::move(other.tempName)),
      fd(std::exchange(other.fd, -1)),
      owner(std::move(other.owner)),
      unnamed(other.unnamed),
      targetExists(other.targetExists),
      permissions(other.permissions),
      written(other.written),
      handedToDisk(other.handedToDisk),
      alias(std::move(other.alias)),
      holdInterruptionsAtRename(other.holdInterruptionsAtRename),
      mustBeNew(other.mustBeNew)
{
}

FileReplacement::~FileReplacement()
{
    // The owner closes the file afterwards.
    if (fd >= 0 && !unnamed)
        ::unlink(tempName.c_str());
}

FileReplacement beginReplacement(const std::string& target)
{
    FileReplacement replacement;
    replacement.targetName = target;
    replacement.file = resolvedFileName(target);
    struct stat status {};
    replacement.targetExists = ::stat(replacement.file.c_str(), &status) == 0;
    if (!replacement.targetExists && errno != ENOENT)
        stopOnFileError(errno, target);
    if (replacement.targetExists && S_ISDIR(status.st_mode))
        stopOnFileError(EISDIR, target);
    const mode_t permissions =
        replacement.targetExists ? static_cast<mode_t>(status.st_mode & 07777) : defaultPermissions();
    replacement.permissions = permissions;

    // Renaming over a file needs only the directory's permission; a file
    // its user may not write is not replaced behind their back.
    if (replacement.targetExists && ::faccessat(AT_FDCWD, replacement.file.c_str(), W_OK, AT_EACCESS) != 0)
        stopOnFileError(errno, target);
    // An append-only file may be written, but not replaced: said before
    // anything is written, naming the file and not its directory.
    if (replacement.targetExists)
        if (int refusal = replacementRefusalOf(replacement.file); refusal != 0)
            stopRun(fileErrorMessage(refusal) + " (append-only or immutable)", target);

    int fd = createUnnamedBeside(replacement.file);
    replacement.unnamed = fd >= 0;
    if (!replacement.unnamed)
        fd = createTemporaryBeside(replacement.file, replacement.tempName);
    if (fd < 0)
        stopInDirectoryOf(errno, replacement.file, target);
    replacement.owner = Descriptor(fd);
    replacement.fd = fd;
    // The file keeps its owner where the user may give it back; otherwise it
    // belongs to whoever ran the program, as after any editor's save.
    if (replacement.targetExists && (status.st_uid != ::geteuid() || status.st_gid != ::getegid()))
        if (::fchown(fd, status.st_uid, status.st_gid) != 0) {
            // not the user's to give: the copy stays the runner's
        }
    if (::fchmod(fd, permissions) != 0)
        stopOnFileError(errno, target);
    return replacement;
}

void writeReplacement(FileReplacement& replacement, std::string_view bytes)
{
    if (int error = writeAll(replacement.fd, bytes); error != 0)
        stopOnFileError(error, replacement.targetName);
    replacement.written += bytes.size();
    if (replacement.written - replacement.handedToDisk >= diskHandOverSize) {
        // Only a start: failures of the writing show, and stop the run, at
        // the flush of the commit.
        ::sync_file_range(replacement.fd, static_cast<off_t>(replacement.handedToDisk),
                          static_cast<off_t>(replacement.written - replacement.handedToDisk),
                          SYNC_FILE_RANGE_WRITE);
        replacement.handedToDisk = replacement.written;
    }
}

bool nameReplacementAlso(FileReplacement& replacement, const std::string& alias)
{
    const std::string source = replacement.unnamed
                                   ? std::string(openFileLinks) + "/" + std::to_string(replacement.fd)
                                   : replacement.tempName;
    const int follow = replacement.unnamed ? AT_SYMLINK_FOLLOW : 0;
    int result = ::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, alias.c_str(), follow);
    if (result != 0 && errno == EEXIST && ::unlink(alias.c_str()) == 0)
        result = ::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, alias.c_str(), follow);
    if (result != 0)
        return false;
    replacement.alias = alias;
    return true;
}

namespace {

// Gives the complete temporary file its name only where nothing has that
// name yet: EEXIST when something took it after the replacement began. A
// file system without the no-replace rename takes a second name and drops
// the first, which fails alike on a name that stands.
int renameToNewName(const std::string& tempName, const std::string& file)
{
    if (::renameat2(AT_FDCWD, tempName.c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (::link(tempName.c_str(), file.c_str()) != 0)
        return errno;
    ::unlink(tempName.c_str());
    return 0;
}

} // namespace

std::string commitReplacement(FileReplacement& replacement, bool keepBackup)
{
    const std::string& tempName = replacement.tempName;
    const std::string& file = replacement.file;
    int error = ::fsync(replacement.fd) != 0 ? errno : 0;
    bool namingFailed = false;
    if (error == 0 && replacement.unnamed) {
        error = nameUnnamedBeside(replacement.fd, replacement.file, replacement.tempName);
        namingFailed = error != 0;
    }
    const bool named = !replacement.unnamed || error == 0;
    replacement.owner.release(); // closed here, where its failure shows
    int closeError = closeChecked(std::exchange(replacement.fd, -1));
    if (error == 0)
        error = closeError;
    if (error != 0) {
        if (named)
            ::unlink(tempName.c_str());
        // An unnamed file that was given its second name can be named again
        // only while that name stands: it is the second name that is gone.
        if (namingFailed && error == ENOENT && !replacement.alias.empty())
            stopOnFileError(error, replacement.alias);
        if (namingFailed)
            stopInDirectoryOf(error, file, replacement.targetName);
        stopOnFileError(error, replacement.targetName);
    }
    const auto permissions = static_cast<mode_t>(replacement.permissions);
    const std::string backupName = file + ".bak";
    std::string backupTemp;
    if (replacement.targetExists && keepBackup) {
        error = replacementRefusalOf(backupName);
        if (error == 0)
            error = makeBackupBeside(file, permissions, tempName, backupTemp);
        if (error != 0) {
            ::unlink(tempName.c_str());
            stopOnFileError(error, backupName);
        }
    }
    if (replacement.holdInterruptionsAtRename)
        holdInterruptions();
    if (!replacement.alias.empty())
        ::unlink(replacement.alias.c_str()); // should this fail, the finish removes it as a temporary file
    if (replacement.mustBeNew)
        error = renameToNewName(tempName, file);
    else
        error = ::rename(tempName.c_str(), file.c_str()) == 0 ? 0 : errno;
    if (error != 0) {
        ::unlink(tempName.c_str());
        if (!backupTemp.empty())
            ::unlink(backupTemp.c_str());
        if (replacementRefusalOf(file) != 0 || (replacement.mustBeNew && error == EEXIST))
            stopOnFileError(error, replacement.targetName);
        stopInDirectoryOf(error, file, replacement.targetName);
    }
    // The new content is in place: what befalls the backup from here on is
    // told, but cannot undo the replacement.
    std::string backupTrouble;
    if (!backupTemp.empty() && ::rename(backupTemp.c_str(), backupName.c_str()) != 0) {
        backupTrouble = "Aviso: a cópia de segurança " + backupName + " não pôde ser trocada (" +
                        fileErrorMessage(errno) + "); o conteúdo anterior de " + replacement.targetName +
                        " ficou em " + backupTemp + ".";
    }
    syncDirectoryOf(file);
    return backupTrouble;
}

bool replacementRefused(const std::string& name)
{
    return replacementRefusalOf(name) == EPERM;
}

} // namespace talvoren
