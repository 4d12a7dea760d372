/*
 * Draws the program's screen in a terminal and hands back typed keys, using file descriptors given
 * by the caller. Construction saves the terminal's settings, switches to raw input and the
 * alternate screen, then asks whether the terminal draws sixel images. After that pollKey drives
 * everything: it reads bytes into the decoder and key queue, draws a frame when the pacer says one
 * is due, and otherwise sleeps in poll until a key or the next frame. Drawing compares with what
 * was last written, so that unchanged screens send nothing. restore undoes the take-over once,
 * whether called directly or by the destructor.
 */
#include "platform/terminal_presenter.h"

#include <cerrno>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/descriptor.h"
#include "platform/interruption.h"
#include "platform/live_frame.h"
#include "platform/presenter.h"
#include "platform/run_stop.h"
#include "platform/terminal_keys.h"
#include "platform/terminal_picture.h"

namespace talvoren {

namespace {

// Alternate screen, cursor hidden, no wrap at the right margin, cleared.
constexpr std::string_view takeOverSequence = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J";
// Ends a picture cut short by a signal first, then undoes the take-over.
constexpr std::string_view resetSequence = "\x1b\\\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";
constexpr std::string_view deviceAttributesQuery = "\x1b[c";
// The limit for the whole exchange, not for each read.
constexpr int deviceAttributesWaitMs = 300;
// A sequence cut off by the end of a read is complete within this time, or
// it was a lone Esc key.
constexpr auto escapeWait = std::chrono::milliseconds(30);
// 128 plus 1, the number of SIGHUP, as shells report a process ended by that signal.
constexpr int exitStatusHangUp = 129;

struct TerminalSize {
    int columns = 0;
    int rows = 0;
    int widthPx = 0;  // 0 when the terminal does not tell
    int heightPx = 0;
    bool operator==(const TerminalSize&) const = default;
};

// A terminal that is gone is noticed by the read side.
void writeToTerminal(int fd, std::string_view bytes) { writeAll(fd, bytes); }

// Waits up to timeoutMs for input, then reads what is there. nullopt: the
// terminal hung up.
std::optional<std::string> readInput(int fd, int timeoutMs)
{
    pollfd waiting{fd, POLLIN, 0};
    const int ready = ::poll(&waiting, 1, timeoutMs);
    // A timeout and a failed poll, such as one cut short by a signal, both count as no input; the
    // caller simply polls again later.
    if (ready <= 0)
        return std::string();
    // Poll woke for a hang-up or error alone. When unread bytes come along with a hang-up, POLLIN
    // is set too and they are read first.
    if ((waiting.revents & POLLIN) == 0)
        return std::nullopt;
    char buffer[256];
    const ssize_t got = readOnce(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EAGAIN)
        return std::string();
    if (got <= 0)
        return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(got));
}

struct TerminalPresenter final : Presenter {
    int inputFd = 0;
    int outputFd = 1;
    termios userSettings{};
    bool active = false;
    bool sixel = false;
    TerminalKeyDecoder decoder;
    // When bytes last arrived that left a sequence unfinished; escapeWait counts from here.
    FrameClock::time_point pendingSince{};
    std::deque<std::string> keys;
    FramePacer pacer;
    std::optional<FramePicture> shown;
    TerminalSize shownSize;
    BrailleScale scale = BrailleScale::Full;
    // The text last written for each character row, empty for a row that must be written again.
    std::vector<std::string> shownRows;
    bool showingTooSmall = false;

    TerminalPresenter(int input, int output) : inputFd(input), outputFd(output)
    {
        if (::tcgetattr(inputFd, &userSettings) != 0)
            stopRunWithStatus("A entrada padrão não é um terminal", static_cast<int>(ExitStatus::Usage));
        termios raw = userSettings;
        // With ICRNL, INLCR and IGNCR off, Enter arrives as the byte the terminal sent; with IXON
        // off, Ctrl-S and Ctrl-Q are keys instead of stopping the output.
        raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
        raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
        // Ctrl-C keeps raising SIGINT, so that it interrupts the run even
        // while the program reads the data file and polls no key; the other
        // signal keys are plain keys.
        raw.c_lflag |= ISIG;
        raw.c_cc[VQUIT] = _POSIX_VDISABLE;
        raw.c_cc[VSUSP] = _POSIX_VDISABLE;
        // Reads return at once even with nothing there; all waiting is done by poll in readInput.
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        installInterruptionHandlers();
        // The settings are remembered before the first change, so that there is something to put
        // back from the moment the terminal differs.
        rememberTerminal(inputFd, userSettings, outputFd, resetSequence);
        active = true;
        ::tcsetattr(inputFd, TCSANOW, &raw);
        writeToTerminal(outputFd, takeOverSequence);
        // Asked only in raw mode: otherwise the reply would be echoed and held back until a line
        // end.
        sixel = askForSixel();
    }

    ~TerminalPresenter() override { restore(); }

    bool askForSixel()
    {
        writeToTerminal(outputFd, deviceAttributesQuery);
        std::string received;
        const auto deadline = FrameClock::now() + std::chrono::milliseconds(deviceAttributesWaitMs);
        for (;;) {
            // Rounded up, so that 0.4 ms left still waits 1 ms and the loop ends only at the
            // deadline.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - FrameClock::now()).count();
            if (left <= 0)
                break;
            auto bytes = readInput(inputFd, static_cast<int>(left));
            if (!bytes)
                break;
            received += *bytes;
            // Searches everything received so far, since the reply may be split over several
            // reads.
            DeviceAttributes reply = findDeviceAttributes(received);
            if (reply.answered) {
                takeBytes(reply.otherBytes);
                return reply.sixel;
            }
        }
        takeBytes(received); // no reply: what came was typed
        return false;
    }

    void takeBytes(std::string_view bytes)
    {
        DecodedKeys decoded = decodeTerminalBytes(decoder, bytes);
        // Each new piece restarts the wait: ESC at 0 ms and "[" at 20 ms are given until 50 ms.
        if (!decoder.pending.empty() && !bytes.empty())
            pendingSince = FrameClock::now();
        keys.insert(keys.end(), decoded.keys.begin(), decoded.keys.end());
        if (decoded.interrupt)
            stopInterruptedByUser();
    }

    void readKeys(int timeoutMs)
    {
        auto bytes = readInput(inputFd, timeoutMs);
        if (!bytes)
            stopRunWithStatus("Interrompido (o terminal foi fechado)", exitStatusHangUp);
        if (!bytes->empty()) {
            takeBytes(*bytes);
            return;
        }
        // Reached only when the read brought nothing, so bytes already waiting can still complete
        // the sequence, however late this call comes.
        if (!decoder.pending.empty() && FrameClock::now() - pendingSince >= escapeWait) {
            DecodedKeys flushed = flushPendingKeys(decoder);
            keys.insert(keys.end(), flushed.keys.begin(), flushed.keys.end());
            if (flushed.interrupt)
                stopInterruptedByUser();
        }
    }

    TerminalSize currentSize() const
    {
        winsize size{};
        // The fallback leaves the pixel size at 0, which tooSmall takes as unknown.
        if (::ioctl(outputFd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0)
            return {80, 24};
        return {size.ws_col, size.ws_row, size.ws_xpixel, size.ws_ypixel};
    }

    // The lines to show instead of the picture, or none when it fits.
    std::vector<std::string> tooSmall(const TerminalSize& size) const
    {
        if (sixel) {
            // An unknown pixel size counts as large enough. A window of 800 by 180 pixels does not
            // fit, as the image is 200 high.
            if (size.widthPx == 0 || size.heightPx == 0 ||
                (size.widthPx >= screenWidthPx && size.heightPx >= screenHeightPx))
                return {};
            return tooSmallLines(screenWidthPx, screenHeightPx, size.widthPx, size.heightPx, "pixels");
        }
        if (brailleFits(size.columns, size.rows))
            return {};
        return tooSmallLines(brailleLeastColumns, brailleRows, size.columns, size.rows, "caracteres");
    }

    void show(const FramePicture& picture)
    {
        const TerminalSize size = currentSize();
        const bool resized = !(size == shownSize);
        // The message depends on the size alone, so a new picture does not redraw it.
        if (!resized && (showingTooSmall || (shown && *shown == picture)))
            return;
        std::string out;
        if (resized)
            out += "\x1b[0m\x1b[2J";
        const std::vector<std::string> message = tooSmall(size);
        showingTooSmall = !message.empty();
        if (showingTooSmall) {
            for (std::size_t line = 0; line < message.size(); ++line)
                out += "\x1b[" + std::to_string(line + 1) + ";1H" + message[line];
            shown.reset();
        } else if (sixel) {
            out += "\x1b[H";
            out += sixelImage(picture);
            shown = picture;
        } else {
            const BrailleScale wanted = brailleScaleFor(size.columns, size.rows);
            // The first call always comes through here, since shownSize starts at 0 columns and
            // currentSize never returns that; shownRows thus has its entries before the loop
            // indexes them.
            if (resized || wanted != scale)
                shownRows.assign(brailleRows, std::string());
            scale = wanted;
            for (int row = 0; row < brailleRows && row < size.rows; ++row) {
                std::string text = brailleRowText(picture, scale, row);
                std::string& before = shownRows[static_cast<std::size_t>(row)];
                if (text == before)
                    continue;
                out += "\x1b[" + std::to_string(row + 1) + ";1H";
                out += text;
                before = std::move(text);
            }
            shown = picture;
        }
        writeToTerminal(outputFd, out);
        shownSize = size;
    }

    std::string nextKey()
    {
        std::string key = std::move(keys.front());
        keys.pop_front();
        return key;
    }

    std::string pollKey(Display& display) override
    {
        readKeys(0);
        const auto now = FrameClock::now();
        // Frames come before queued keys, so that a long run of typed keys cannot hold up the
        // screen.
        if (frameDue(pacer, now)) {
            show(takeFrame(display));
            frameTaken(pacer, now);
        }
        if (!keys.empty())
            return nextKey();
        // The clock is read again because drawing may have used up part of the time to the next
        // frame.
        readKeys(millisecondsToNextFrame(pacer, FrameClock::now()));
        return keys.empty() ? std::string() : nextKey();
    }

    // The terminal's own bell: a BEL between frames draws nothing.
    void ringBell() override
    {
        // After restore the terminal belongs to the user again and gets no more output.
        if (active)
            writeToTerminal(outputFd, "\a");
    }

    void restore() override
    {
        if (!active)
            return;
        active = false;
        restoreRememberedTerminal();
    }
};

} // namespace

std::unique_ptr<Presenter> makeTerminalPresenter(int inputFd, int outputFd)
{
    return std::make_unique<TerminalPresenter>(inputFd, outputFd);
}

} // namespace talvoren
