#pragma once
// The files a run's outputs must never be written over: the data file, the
// results store, the rewrite file and the backup. A screenshot, a snapshot,
// a table or a figure named like one of them (or through a link, or as a
// hard link to it) is refused before anything is written.

#include <string>
#include <vector>

#include <sys/types.h>

namespace talvoren {

// What a name stands for: the device and inode of the file when it exists,
// and the directory it is (or would be) made in with its name there. Two
// names stand for one file when they reach the same existing file (a hard
// link), or the same name in the same directory: a file not made yet (a
// backup, a rewrite file) is recognised all the same, and so is one that the
// run itself makes after the check (the results store).
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool exists = false;
    dev_t directoryDevice = 0;
    ino_t directoryInode = 0;
    std::string name;   // the last part of the name, links followed
    bool known = false; // false: neither the file nor its directory exists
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

// How an output is written: into the file its name stands for (a PNG, a
// text snapshot), as a new file beside it that is renamed over it (a table,
// a figure), which needs its directory writable too, or as the files of a
// directory that is made when missing (the figures).
enum class OutputWriting { InPlace, Beside, Directory };
// Stops the run with exit status 2 when output cannot be written where it
// is named: a directory that does not exist or may not be written, a name
// that is a directory, a file that may not be written (read-only, immutable,
// on a read-only disk). Checked before the run starts, so that an output
// never fails after the data file has been rewritten. A device or a named
// pipe is written into and needs only to be writable itself.
void refuseUnwritableOutput(const std::string& output, OutputWriting writing);

} // namespace talvoren
