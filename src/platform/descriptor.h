#pragma once
// Open file descriptors: one owner that closes its descriptor when it goes,
// and the reads and writes every file of the program goes through, tried
// again when a signal cuts them short.

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace talvoren {

// One open descriptor (or none, -1), closed when its owner goes; moved,
// never copied. A close that reports a failure is the caller's to check:
// release the descriptor and close it by hand.
struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    explicit Descriptor(int opened) : fd(opened) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept;
    Descriptor& operator=(Descriptor&& other) noexcept;
    ~Descriptor();
    bool isOpen() const { return fd >= 0; }
    int release(); // the descriptor, no longer closed by this owner
};

// No offset: read from the descriptor's own position on.
inline constexpr off_t atReadPosition = -1;

// One read of at most size bytes into `into`, at offset (a pread) unless it
// is atReadPosition: the count read, 0 at the end, -1 with errno set.
ssize_t readOnce(int fd, char* into, std::size_t size, off_t offset = atReadPosition);

// open(2), tried again when a signal cuts it short: the descriptor, or -1
// with errno set.
int openRetried(const char* name, int flags, mode_t mode = 0);

// Cuts fd's file to length (ftruncate), tried again when a signal cuts it
// short: 0, or the errno of the failure.
int truncateTo(int fd, off_t length);

// Writes all of bytes, at offset (pwrite) unless it is atReadPosition.
// Returns 0, or the errno of the failure; a file system that takes nothing
// reports ENOSPC. Only write and pwrite are called: a signal handler may use it.
int writeAll(int fd, std::string_view bytes, off_t offset = atReadPosition);

// Reads fd from offset to its end, into block a piece at a time, handing
// each piece to take; a take that returns false ends the reading. Returns 0,
// or the errno of the read that failed.
template <typename Take>
int readAll(int fd, off_t offset, std::span<char> block, Take&& take)
{
    for (;;) {
        const ssize_t got = readOnce(fd, block.data(), block.size(), offset);
        if (got < 0)
            return errno;
        if (got == 0 || !take(std::string_view(block.data(), static_cast<std::size_t>(got))))
            return 0;
        if (offset != atReadPosition)
            offset += got;
    }
}

// readAll appending every piece to bytes, 64 KiB a read.
inline int readAllInto(int fd, off_t offset, std::string& bytes)
{
    std::vector<char> block(std::size_t{1} << 16);
    return readAll(fd, offset, block, [&bytes](std::string_view piece) {
        bytes.append(piece);
        return true;
    });
}

} // namespace talvoren
