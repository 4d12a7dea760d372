#pragma once
// The files a run's outputs must never be written over: the data file, the
// results store, the rewrite file and the backup. A screenshot, a snapshot,
// a table or a figure named like one of them (or through a link, or as a
// hard link to it) is refused before anything is written.

#include <string>
#include <vector>

#include <sys/types.h>

namespace talvoren {

// What a name stands for: the device and inode of the file when it exists;
// otherwise the directory it would be made in and its name there, so that a
// file not made yet (a backup, a rewrite file) is recognised all the same.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    std::string missingName; // empty when the file exists
    bool known = false;      // false: neither the file nor its directory exists
};

// Symbolic links are followed; a name that cannot be resolved is not known.
FileIdentity identityOf(const std::string& fileName);
bool sameFile(const FileIdentity& a, const FileIdentity& b);

struct GuardedFile {
    std::string name;
    std::string role; // what it is, for the message ("o arquivo de dados")
    FileIdentity identity;
};

using GuardedFiles = std::vector<GuardedFile>;

void guardFile(GuardedFiles& guarded, const std::string& fileName, std::string role);

// Stops the run with exit status 2 when output is one of the guarded files.
void refuseGuardedOutput(const GuardedFiles& guarded, const std::string& output);
// The same for standard output, which the shell may have opened on one of
// them (talvoren --export=- dados.dat >> dados.dat).
void refuseGuardedStandardOutput(const GuardedFiles& guarded, const std::string& shownAs);

} // namespace talvoren
