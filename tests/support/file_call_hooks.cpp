// Preloaded into the program (LD_PRELOAD) by the tests that need something
// to happen at one exact moment of the finish, which no sleep could hit:
//
//   TALVOREN_HOOK_UNLINK_AT_FSYNC=NAME
//       the first fsync of the run removes the file NAME before it flushes;
//   TALVOREN_HOOK_PAUSE_AFTER_RENAME=NAME:READY_FD:GO_FD
//       once a rename onto a file whose last name part is NAME is done, one
//       byte is written to READY_FD and one is read from GO_FD (signals that
//       come meanwhile are let through) before the call returns;
//   TALVOREN_HOOK_FAIL_REMOVE=NAME
//       remove() of the file NAME fails with "permission denied" and removes
//       nothing.
//
// Nothing else of the program is changed.

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* lastPart(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

bool fsyncSeen = false;

} // namespace

extern "C" int fsync(int fd)
{
    using Fsync = int (*)(int);
    static auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    const char* name = std::getenv("TALVOREN_HOOK_UNLINK_AT_FSYNC");
    if (name != nullptr && !fsyncSeen) {
        fsyncSeen = true;
        ::unlink(name);
    }
    return real(fd);
}

extern "C" int rename(const char* from, const char* to)
{
    using Rename = int (*)(const char*, const char*);
    static auto real = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
    const int result = real(from, to);
    const int savedErrno = errno;
    const char* pause = std::getenv("TALVOREN_HOOK_PAUSE_AFTER_RENAME");
    char name[256] = {};
    int readyFd = -1;
    int goFd = -1;
    if (result == 0 && pause != nullptr && std::sscanf(pause, "%255[^:]:%d:%d", name, &readyFd, &goFd) == 3 &&
        std::strcmp(lastPart(to), name) == 0) {
        const char byte = '1';
        while (::write(readyFd, &byte, 1) < 0 && errno == EINTR) {
        }
        char answer = 0;
        while (::read(goFd, &answer, 1) < 0 && errno == EINTR) {
        }
    }
    errno = savedErrno;
    return result;
}

extern "C" int remove(const char* path)
{
    using Remove = int (*)(const char*);
    static auto real = reinterpret_cast<Remove>(::dlsym(RTLD_NEXT, "remove"));
    const char* name = std::getenv("TALVOREN_HOOK_FAIL_REMOVE");
    if (name != nullptr && std::strcmp(path, name) == 0) {
        errno = EACCES;
        return -1;
    }
    return real(path);
}
