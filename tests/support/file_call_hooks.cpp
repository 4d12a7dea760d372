// Preloaded into the program (LD_PRELOAD) by the tests that need something
// to happen at one exact moment of the finish, which no sleep could hit:
//
//   TALVOREN_HOOK_UNLINK_AT_FSYNC=NAME
//       the first fsync of the run removes the file NAME before it flushes;
//   TALVOREN_HOOK_PAUSE_AFTER_RENAME=NAME:READY_FD:GO_FD
//       once a rename onto a file whose last name part is NAME is done, one
//       byte is written to READY_FD and one is read from GO_FD (signals that
//       come meanwhile are let through) before the call returns;
//   TALVOREN_HOOK_PAUSE_AT_STEP=K:READY_FD:GO_FD
//       the calls that change a file (write to a regular file, ftruncate,
//       fsync, link, linkat, rename, unlink, remove) are counted from the
//       start of the run; before the K-th of them (from 1) runs, one byte is
//       written to READY_FD and one is read from GO_FD as above. A run with
//       fewer steps ends with READY_FD unwritten, which its reader sees as
//       the end of the file;
//   TALVOREN_HOOK_FAIL_REMOVE=NAME
//       remove() of the file NAME fails with "permission denied" and removes
//       nothing.
//
// Nothing else of the program is changed.

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

template <typename Function>
Function* realFunction(const char* name)
{
    return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

const char* lastPart(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

// Says on readyFd that the moment has come and waits for the word on goFd.
void pauseHere(int readyFd, int goFd)
{
    static auto realWrite = realFunction<ssize_t(int, const void*, size_t)>("write");
    const char byte = '1';
    while (realWrite(readyFd, &byte, 1) < 0 && errno == EINTR) {
    }
    char answer = 0;
    while (::read(goFd, &answer, 1) < 0 && errno == EINTR) {
    }
}

// Counts one step of the run, pausing before the one asked for; keeps errno
// as the program left it.
void step()
{
    static long steps = 0;
    const char* setting = std::getenv("TALVOREN_HOOK_PAUSE_AT_STEP");
    if (setting == nullptr)
        return;
    const int savedErrno = errno;
    long wanted = 0;
    int readyFd = -1;
    int goFd = -1;
    if (std::sscanf(setting, "%ld:%d:%d", &wanted, &readyFd, &goFd) == 3 && ++steps == wanted)
        pauseHere(readyFd, goFd);
    errno = savedErrno;
}

bool fsyncSeen = false;

} // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size)
{
    static auto real = realFunction<ssize_t(int, const void*, size_t)>("write");
    struct stat status {};
    const int savedErrno = errno;
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    errno = savedErrno;
    if (regular)
        step();
    return real(fd, data, size);
}

extern "C" int ftruncate(int fd, off_t length)
{
    static auto real = realFunction<int(int, off_t)>("ftruncate");
    step();
    return real(fd, length);
}

extern "C" int fsync(int fd)
{
    static auto real = realFunction<int(int)>("fsync");
    static auto realUnlink = realFunction<int(const char*)>("unlink");
    step();
    const char* name = std::getenv("TALVOREN_HOOK_UNLINK_AT_FSYNC");
    if (name != nullptr && !fsyncSeen) {
        fsyncSeen = true;
        realUnlink(name);
    }
    return real(fd);
}

extern "C" int link(const char* from, const char* to)
{
    static auto real = realFunction<int(const char*, const char*)>("link");
    step();
    return real(from, to);
}

extern "C" int linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    static auto real = realFunction<int(int, const char*, int, const char*, int)>("linkat");
    step();
    return real(fromDir, from, toDir, to, flags);
}

extern "C" int unlink(const char* path)
{
    static auto real = realFunction<int(const char*)>("unlink");
    step();
    return real(path);
}

extern "C" int rename(const char* from, const char* to)
{
    static auto real = realFunction<int(const char*, const char*)>("rename");
    step();
    const int result = real(from, to);
    const int savedErrno = errno;
    const char* pause = std::getenv("TALVOREN_HOOK_PAUSE_AFTER_RENAME");
    char name[256] = {};
    int readyFd = -1;
    int goFd = -1;
    if (result == 0 && pause != nullptr && std::sscanf(pause, "%255[^:]:%d:%d", name, &readyFd, &goFd) == 3 &&
        std::strcmp(lastPart(to), name) == 0)
        pauseHere(readyFd, goFd);
    errno = savedErrno;
    return result;
}

extern "C" int remove(const char* path)
{
    static auto real = realFunction<int(const char*)>("remove");
    step();
    const char* name = std::getenv("TALVOREN_HOOK_FAIL_REMOVE");
    if (name != nullptr && std::strcmp(path, name) == 0) {
        errno = EACCES;
        return -1;
    }
    return real(path);
}
