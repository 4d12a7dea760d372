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
    case ENAMETOOLONG:
    case ELOOP:
        return "Path not found";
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
    default:
        return "Path/File access error";
    }
}

void stopOnFileError(int errnoValue, const std::string& fileName)
{
    stopRun(fileErrorMessage(errnoValue), fileName);
}

} // namespace talvoren
