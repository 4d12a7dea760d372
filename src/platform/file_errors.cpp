/*
 * Turns errno values into the program's own error messages and stops the run with one, naming the
 * file concerned.
 */
#include "platform/file_errors.h"

#include <cerrno>

#include "platform/run_stop.h"

namespace talvoren {

std::string fileErrorMessage(int errnoValue)
{
    switch (errnoValue) {
    case ENOENT:
        return "File not found";
    case ENOTDIR:
    // Not only from system calls: resolvedFileName passes ELOOP itself after following 40 links.
    case ELOOP:
        return "Path not found";
    case ENAMETOOLONG:
        return "Path not found (a name too long)";
    case EACCES:
    case EPERM:
        return "Permission denied";
    case EROFS:
        return "Permission denied (read-only file system)";
    case ENOSPC:
    case EDQUOT:
        return "Disk full";
    case EISDIR:
        return "Path/File access error (a directory)";
    case EMFILE:
    case ENFILE:
        return "Too many files";
    case EIO:
        return "Device I/O error";
    case EPIPE:
        return "Device I/O error (the reading end was closed)";
    case EBADF:
        return "Bad file number (not open)";
    // Takes every value not listed, even 0; for example EEXIST, when nameUnnamedBeside finds no
    // free name in 100 attempts.
    default:
        return "Path/File access error";
    }
}

void stopOnFileError(int errnoValue, const std::string& fileName)
{
    // This call must not come back: callers such as resolvedFileName have no return value to give
    // after it.
    stopRun(fileErrorMessage(errnoValue), fileName);
}

} // namespace talvoren
