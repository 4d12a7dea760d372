/*
 * Refuses an output that would land on a guarded file. guardFile records what each name stands for
 * at the moment of the call, and the refusal functions compare the output with that list by device
 * and inode, so another spelling of the path does not get past.
 */
#include "platform/output_guard.h"

#include <sys/stat.h>
#include <unistd.h>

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
        identity = {status.st_dev, status.st_ino, {}, true};
    } else if (::stat(directoryOf(file).c_str(), &status) == 0) {
        // The file does not exist yet, so its directory and its own name stand for it; two paths
        // to the same missing file still compare equal.
        identity = {status.st_dev, status.st_ino, baseNameOf(file), true};
    }
    return identity;
}

bool sameFile(const FileIdentity& a, const FileIdentity& b)
{
    // An unknown identity matches nothing, not even another unknown one. Comparing missingName
    // keeps a directory apart from a missing file inside it.
    return a.known && b.known && a.device == b.device && a.inode == b.inode && a.missingName == b.missingName;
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
        // The guarded name is added only when the output reached the file under a different one.
        const std::string what = output == file.name ? file.role : file.role + " " + file.name;
        stopRunWithStatus("Saída recusada: " + output + " é " + what +
                              ", que o programa não pode sobrescrever; escolha outro nome.",
                          static_cast<int>(ExitStatus::Usage));
    }
}

} // namespace

void refuseGuardedOutput(const GuardedFiles& guarded, const std::string& output)
{
    refuseIfGuarded(guarded, identityOf(output), output);
}

void refuseGuardedStandardOutput(const GuardedFiles& guarded, const std::string& shownAs)
{
    struct stat status {};
    if (::fstat(STDOUT_FILENO, &status) != 0)
        return; // not open: the writing says so
    // An open descriptor already has its file, so the missing name stays empty.
    refuseIfGuarded(guarded, {status.st_dev, status.st_ino, {}, true}, shownAs);
}

} // namespace talvoren
