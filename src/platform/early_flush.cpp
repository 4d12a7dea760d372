#include "platform/early_flush.h"

#include <linux/io_uring.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace talvoren {

// A submission and completion ring of the kernel with room for one flush
// at a time. A ring is let go of without waiting: the kernel takes it down
// after the program has moved on (a context of the older asynchronous I/O
// calls would hold the program up for tens of milliseconds as it goes).
struct EarlyFlushState {
    int ringFd = -1;
    void* rings = nullptr; // submission and completion rings, one mapping
    std::size_t ringsSize = 0;
    io_uring_sqe* requests = nullptr;
    std::size_t requestsSize = 0;
    unsigned* submitTail = nullptr;
    unsigned* submitMask = nullptr;
    unsigned* submitSlots = nullptr;
    unsigned* completeHead = nullptr;
    unsigned* completeTail = nullptr;
    unsigned* completeMask = nullptr;
    io_uring_cqe* completions = nullptr;
    bool running = false;

    EarlyFlushState() = default;
    EarlyFlushState(const EarlyFlushState&) = delete;
    EarlyFlushState& operator=(const EarlyFlushState&) = delete;
    ~EarlyFlushState()
    {
        if (requests != nullptr)
            ::munmap(requests, requestsSize);
        if (rings != nullptr)
            ::munmap(rings, ringsSize);
        if (ringFd >= 0)
            ::close(ringFd);
    }
};

namespace {

constexpr unsigned ringEntries = 2;

template <typename T>
T* at(void* base, std::uint32_t offset)
{
    return reinterpret_cast<T*>(static_cast<char*>(base) + offset);
}

// Sets up the ring; false where the kernel offers none (or not in one
// mapping, which every kernel that can flush through a ring does).
bool setUpRing(EarlyFlushState& ring)
{
    io_uring_params params{};
    const long fd = ::syscall(__NR_io_uring_setup, ringEntries, &params);
    if (fd < 0)
        return false;
    ring.ringFd = static_cast<int>(fd);
    if ((params.features & IORING_FEAT_SINGLE_MMAP) == 0)
        return false;
    const std::size_t submitSize = params.sq_off.array + params.sq_entries * sizeof(unsigned);
    const std::size_t completeSize = params.cq_off.cqes + params.cq_entries * sizeof(io_uring_cqe);
    ring.ringsSize = submitSize > completeSize ? submitSize : completeSize;
    void* rings = ::mmap(nullptr, ring.ringsSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, ring.ringFd,
                         IORING_OFF_SQ_RING);
    if (rings == MAP_FAILED)
        return false;
    ring.rings = rings;
    ring.requestsSize = params.sq_entries * sizeof(io_uring_sqe);
    void* requests = ::mmap(nullptr, ring.requestsSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE,
                            ring.ringFd, IORING_OFF_SQES);
    if (requests == MAP_FAILED)
        return false;
    ring.requests = static_cast<io_uring_sqe*>(requests);
    ring.submitTail = at<unsigned>(rings, params.sq_off.tail);
    ring.submitMask = at<unsigned>(rings, params.sq_off.ring_mask);
    ring.submitSlots = at<unsigned>(rings, params.sq_off.array);
    ring.completeHead = at<unsigned>(rings, params.cq_off.head);
    ring.completeTail = at<unsigned>(rings, params.cq_off.tail);
    ring.completeMask = at<unsigned>(rings, params.cq_off.ring_mask);
    ring.completions = at<io_uring_cqe>(rings, params.cq_off.cqes);
    return true;
}

long enter(int ringFd, unsigned toSubmit, unsigned toWaitFor)
{
    long result = 0;
    do
        result = ::syscall(__NR_io_uring_enter, ringFd, toSubmit, toWaitFor,
                           toWaitFor > 0 ? IORING_ENTER_GETEVENTS : 0u, nullptr, 0);
    while (result < 0 && errno == EINTR);
    return result;
}

// Collects the completion of the running flush when it is there.
void collect(EarlyFlush& flush)
{
    EarlyFlushState& ring = *flush.state;
    const unsigned head = *ring.completeHead;
    if (head == __atomic_load_n(ring.completeTail, __ATOMIC_ACQUIRE))
        return;
    const io_uring_cqe& completion = ring.completions[head & *ring.completeMask];
    if (completion.res < 0 && flush.error == 0)
        flush.error = -completion.res;
    __atomic_store_n(ring.completeHead, head + 1, __ATOMIC_RELEASE);
    ring.running = false;
}

} // namespace

EarlyFlush::EarlyFlush() = default;
EarlyFlush::EarlyFlush(EarlyFlush&&) noexcept = default;
EarlyFlush& EarlyFlush::operator=(EarlyFlush&&) noexcept = default;

EarlyFlush::~EarlyFlush()
{
    if (state)
        finishEarlyFlushes(*this);
}

void startEarlyFlush(EarlyFlush& flush, int fd)
{
    if (flush.unavailable)
        return;
    if (!flush.state) {
        auto ring = std::make_unique<EarlyFlushState>();
        if (!setUpRing(*ring)) {
            flush.unavailable = true;
            return;
        }
        flush.state = std::move(ring);
    }
    EarlyFlushState& ring = *flush.state;
    if (ring.running) {
        collect(flush);
        if (ring.running)
            return; // the one before still runs
    }
    const unsigned tail = *ring.submitTail;
    const unsigned slot = tail & *ring.submitMask;
    io_uring_sqe& request = ring.requests[slot];
    request = io_uring_sqe{};
    request.opcode = IORING_OP_FSYNC;
    request.fd = fd;
    request.fsync_flags = IORING_FSYNC_DATASYNC;
    ring.submitSlots[slot] = slot;
    __atomic_store_n(ring.submitTail, tail + 1, __ATOMIC_RELEASE);
    if (enter(ring.ringFd, 1, 0) != 1) {
        // A kernel that refuses the flush: the last flush does it all.
        flush.unavailable = true;
        return;
    }
    ring.running = true;
}

int finishEarlyFlushes(EarlyFlush& flush)
{
    if (!flush.state)
        return flush.error;
    collect(flush);
    while (flush.state->running) {
        if (enter(flush.state->ringFd, 0, 1) < 0) {
            flush.state->running = false; // nothing more to wait for; the last flush still runs
            break;
        }
        collect(flush);
    }
    return flush.error;
}

} // namespace talvoren
