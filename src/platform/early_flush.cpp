#include "platform/early_flush.h"

#include <linux/aio_abi.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>

namespace talvoren {

// One context with room for one request; the request block stays where the
// kernel was told it is until its completion has been collected.
struct EarlyFlushState {
    aio_context_t context = 0;
    iocb request{};
    bool running = false;
};

namespace {

long setUpContext(aio_context_t* context) { return ::syscall(SYS_io_setup, 1, context); }
long destroyContext(aio_context_t context) { return ::syscall(SYS_io_destroy, context); }
long submit(aio_context_t context, iocb* request) { return ::syscall(SYS_io_submit, context, 1, &request); }
// Collects the completion: waiting for it, or only looking when a zero
// timeout is given. Returns how many completions were collected (0 or 1).
long collect(aio_context_t context, io_event& event, timespec* timeout)
{
    long got = 0;
    do
        got = ::syscall(SYS_io_getevents, context, 1, 1, &event, timeout);
    while (got < 0 && errno == EINTR);
    return got;
}

void noteCompletion(EarlyFlush& flush, const io_event& event)
{
    flush.state->running = false;
    if (event.res < 0 && flush.error == 0)
        flush.error = static_cast<int>(-event.res);
}

// Collects a finished flush without waiting; true when none is running.
bool settled(EarlyFlush& flush)
{
    if (!flush.state || !flush.state->running)
        return true;
    io_event event{};
    timespec none{};
    if (collect(flush.state->context, event, &none) == 1)
        noteCompletion(flush, event);
    return !flush.state->running;
}

} // namespace

EarlyFlush::EarlyFlush() = default;
EarlyFlush::EarlyFlush(EarlyFlush&&) noexcept = default;
EarlyFlush& EarlyFlush::operator=(EarlyFlush&&) noexcept = default;

EarlyFlush::~EarlyFlush()
{
    if (state) {
        finishEarlyFlushes(*this);
        destroyContext(state->context);
    }
}

void startEarlyFlush(EarlyFlush& flush, int fd)
{
    if (flush.unavailable || !settled(flush))
        return;
    if (!flush.state) {
        auto state = std::make_unique<EarlyFlushState>();
        if (setUpContext(&state->context) != 0) {
            flush.unavailable = true;
            return;
        }
        flush.state = std::move(state);
    }
    EarlyFlushState& state = *flush.state;
    state.request = iocb{};
    state.request.aio_fildes = static_cast<std::uint32_t>(fd);
    state.request.aio_lio_opcode = IOCB_CMD_FDSYNC;
    if (submit(state.context, &state.request) != 1) {
        // A kernel or file system without asynchronous flushes: the last
        // flush does it all.
        flush.unavailable = true;
        return;
    }
    state.running = true;
}

int finishEarlyFlushes(EarlyFlush& flush)
{
    if (flush.state && flush.state->running) {
        io_event event{};
        if (collect(flush.state->context, event, nullptr) == 1)
            noteCompletion(flush, event);
        else
            flush.state->running = false; // the context is gone with it; the last flush still runs
    }
    return flush.error;
}

} // namespace talvoren
