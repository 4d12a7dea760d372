/*
 * Checks output names before a run writes anything, and stops the run with the usage status when
 * one is unfit. guardFile records the identity of each file to protect; the refuseGuarded
 * functions compare an output, or standard output, with that list, so the list must be filled
 * first. refuseUnwritableOutput is independent of the list: it asks the file system whether the
 * output's file or directory would accept the write.
 */
#include "platform/output_guard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_errors.h"

#include "platform/file_system.h"
#include "platform/run_stop.h"

namespace talvoren {

FileIdentity identityOf(const std::string& fileName)
{
    FileIdentity identity;
    std::string file;
    try {
        file = resolvedFileName(fileName);
    } catch (const RunStop&) {
        return identity; // a chain of links that ends nowhere: nothing can be written through it
    }
    struct stat status {};
    if (::stat(file.c_str(), &status) == 0) {
        identity.device = status.st_dev;
        identity.inode = status.st_ino;
        identity.exists = true;
        identity.known = true;
    }
    // Taken even when the file exists: a rename over it brings a new inode, while its directory
    // and name stay the same.
    if (::stat(directoryOf(file).c_str(), &status) == 0) {
        identity.directoryDevice = status.st_dev;
        identity.directoryInode = status.st_ino;
        identity.name = baseNameOf(file);
        identity.known = true;
    }
    return identity;
}

bool sameFile(const FileIdentity& a, const FileIdentity& b)
{
    if (!a.known || !b.known)
        return false;
    // Inode numbers are unique only within one device, so both must match.
    if (a.exists && b.exists && a.device == b.device && a.inode == b.inode)
        return true;
    // An identity without a name, as standard output has, can match only by inode; two empty names
    // must not count as equal.
    return !a.name.empty() && a.name == b.name && a.directoryDevice == b.directoryDevice &&
           a.directoryInode == b.directoryInode;
}

void guardFile(GuardedFiles& guarded, const std::string& fileName, std::string role)
{
    guarded.push_back({fileName, std::move(role), identityOf(fileName)});
}

namespace {

void refuseIfGuarded(const GuardedFiles& guarded, const FileIdentity& identity, const std::string& output)
{
    for (const GuardedFile& file : guarded) {
        if (!sameFile(identity, file.identity))
            continue;
        // A link copia.dat to dados.dat gives "copia.dat é o arquivo de dados dados.dat"; the
        // guarded name is left out when the user typed it exactly.
        const std::string what = output == file.name ? file.role : file.role + " " + file.name;
        stopRunWithStatus("Saída recusada: " + output + " é " + what +
                              ", que o programa não pode sobrescrever; escolha outro nome.",
                          static_cast<int>(ExitStatus::Usage));
    }
}

[[noreturn]] void refuseOutputPlace(const std::string& output, int error, const std::string& what)
{
    stopRunWithStatus("Saída recusada: " + output + " não pode ser escrito (" + fileErrorMessage(error) + what +
                          "); nada foi feito.",
                      static_cast<int>(ExitStatus::Usage));
}

// Whoever runs the program may write name (and, for a directory, make
// files in it); the errno of the refusal otherwise.
int writeRefusal(const std::string& name, int mode)
{
    // AT_EACCESS asks for the effective user and group, which an open is checked against, not the
    // real ones.
    return ::faccessat(AT_FDCWD, name.c_str(), mode, AT_EACCESS) == 0 ? 0 : errno;
}

void refuseUnwritableDirectoryOf(const std::string& output, const std::string& file)
{
    const std::string directory = directoryOf(file);
    struct stat status {};
    if (::stat(directory.c_str(), &status) != 0)
        refuseOutputPlace(output, errno == ENOENT ? ENOTDIR : errno, ", a pasta " + directory + " não existe");
    if (!S_ISDIR(status.st_mode))
        refuseOutputPlace(output, ENOTDIR, ", " + directory + " não é uma pasta");
    if (int error = writeRefusal(directory, W_OK | X_OK); error != 0)
        refuseOutputPlace(output, error, ", na pasta " + directory);
}

} // namespace

void refuseUnwritableOutput(const std::string& output, OutputWriting writing)
{
    std::string name = output;
    // "figuras//" becomes "figuras", but "/" alone is kept.
    while (writing == OutputWriting::Directory && name.size() > 1 && name.ends_with('/'))
        name.pop_back();
    std::string file;
    try {
        file = resolvedFileName(name);
    } catch (const RunStop& stop) {
        // The caught stop may carry another status; it is raised again as a usage error, since
        // nothing has been done yet.
        stopRunWithStatus("Saída recusada: " + describeStop(stop) + "; nada foi feito.",
                          static_cast<int>(ExitStatus::Usage));
    }
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) {
        // Only ENOENT means a file still to be made, which its directory decides; other errors are
        // refused here.
        if (errno != ENOENT)
            refuseOutputPlace(output, errno, "");
        refuseUnwritableDirectoryOf(output, file);
        return;
    }
    const bool directory = S_ISDIR(status.st_mode);
    if (writing == OutputWriting::Directory && !directory)
        refuseOutputPlace(output, ENOTDIR, ", não é uma pasta");
    if (writing != OutputWriting::Directory && directory)
        refuseOutputPlace(output, EISDIR, "");
    if (int error = writeRefusal(file, directory ? W_OK | X_OK : W_OK); error != 0)
        refuseOutputPlace(output, error, "");
    // Permission to write does not settle this: a file that takes only appended data is refused
    // too.
    if (S_ISREG(status.st_mode) && replacementRefused(file))
        refuseOutputPlace(output, EPERM, ", só aceita acréscimos");
    // The rename changes the directory, not the old file, so write permission on the file alone is
    // not enough.
    if (S_ISREG(status.st_mode) && writing == OutputWriting::Beside)
        refuseUnwritableDirectoryOf(output, file);
}

void refuseGuardedOutput(const GuardedFiles& guarded, const std::string& output)
{
    refuseIfGuarded(guarded, identityOf(output), output);
}

void refuseGuardedStandardOutput(const GuardedFiles& guarded, const std::string& shownAs)
{
    struct stat status {};
    // Standard output has no name here, so the open descriptor gives the device and inode,
    // whatever path the shell used.
    if (::fstat(STDOUT_FILENO, &status) != 0)
        return; // not open: the writing says so
    FileIdentity identity;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    identity.exists = true;
    identity.known = true;
    refuseIfGuarded(guarded, identity, shownAs);
}

} // namespace talvoren
