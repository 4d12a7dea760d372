/*
 * Ownership of a descriptor moves by leaving -1 behind, so that a moved-from owner closes nothing.
 * The free functions keep no state and close nothing; each goes round again on EINTR and hands any
 * other failure back through its result.
 */
#include "platform/descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace talvoren {

Descriptor::Descriptor(Descriptor&& other) noexcept : fd(std::exchange(other.fd, -1)) {}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept
{
    // Without this test a self-move would close the descriptor and keep its dead number.
    if (this != &other) {
        if (fd >= 0)
            ::close(fd);
        fd = std::exchange(other.fd, -1);
    }
    return *this;
}

Descriptor::~Descriptor()
{
    if (fd >= 0)
        ::close(fd);
}

int Descriptor::release() { return std::exchange(fd, -1); }

ssize_t readOnce(int fd, char* into, std::size_t size, off_t offset)
{
    for (;;) {
        const ssize_t got = offset == atReadPosition ? ::read(fd, into, size) : ::pread(fd, into, size, offset);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

int openRetried(const char* name, int flags, mode_t mode)
{
    for (;;) {
        const int fd = ::open(name, flags, mode);
        if (fd >= 0 || errno != EINTR)
            return fd;
    }
}

int truncateTo(int fd, off_t length)
{
    while (::ftruncate(fd, length) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

int writeAll(int fd, std::string_view bytes, off_t offset)
{
    while (!bytes.empty()) {
        const ssize_t written = offset == atReadPosition ? ::write(fd, bytes.data(), bytes.size())
                                                         : ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        // Going round again on a count of 0 could loop for ever.
        if (written == 0)
            return ENOSPC;
        // A short write goes on with the rest: of 10 bytes at offset 100, 4 taken leave 6 for
        // offset 104. Plain write moves the descriptor's position itself.
        bytes.remove_prefix(static_cast<std::size_t>(written));
        if (offset != atReadPosition)
            offset += written;
    }
    return 0;
}

} // namespace talvoren
