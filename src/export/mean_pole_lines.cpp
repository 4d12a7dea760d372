#include "export/mean_pole_lines.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "datafile/field_scanner.h"
#include "datafile/mean_pole_line.h"
#include "platform/file_errors.h"

namespace talvoren {

namespace {

constexpr char ctrlZ = 26;
constexpr std::string_view meanPoleStart = "\"MED\"";

// Splits the bytes into lines as they come, block by block, keeping only
// the lines that may be mean-pole lines.
struct LineSplitter {
    std::vector<FoundMeanPoleLine> found;
    long line = 1;
    std::string current;       // the line so far, while it may be a mean-pole line
    std::size_t currentLength = 0;
    bool afterCr = false;      // a LF now ends no further line
    bool ended = false;        // a Ctrl-Z ends the data

    void endLine()
    {
        if (currentLength == current.size() && parseMeanPoleLine(current))
            found.push_back({line, current});
        current.clear();
        currentLength = 0;
        ++line;
    }

    void take(std::string_view block)
    {
        for (std::size_t at = 0; at < block.size() && !ended; ++at) {
            const char c = block[at];
            if (c == ctrlZ) {
                ended = true;
                break;
            }
            if (c == '\n' && afterCr) {
                afterCr = false;
                continue;
            }
            afterCr = c == '\r';
            if (c == '\r' || c == '\n') {
                endLine();
                continue;
            }
            // Only a line that begins as a mean-pole line is kept whole.
            if (currentLength == current.size() &&
                (currentLength >= meanPoleStart.size() || c == meanPoleStart[currentLength]))
                current += c;
            ++currentLength;
        }
    }

    // A last line without a line end cannot be a mean-pole line of the
    // rewrite, which ends every line; nor can the scanner read it as one.
    std::vector<FoundMeanPoleLine> result() { return std::move(found); }
};

} // namespace

std::vector<FoundMeanPoleLine> findMeanPoleLinesIn(std::string_view data)
{
    LineSplitter splitter;
    splitter.take(data);
    return splitter.result();
}

std::vector<FoundMeanPoleLine> findMeanPoleLines(const FieldScanner& scanner)
{
    if (scanner.fd < 0)
        return findMeanPoleLinesIn(std::string_view(scanner.buffer).substr(0, scanner.bufferEnd));
    const int fd = ::open(scanner.fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        stopOnFileError(errno, scanner.fileName);
    LineSplitter splitter;
    std::string block(64 * 1024, '\0');
    for (;;) {
        const ssize_t got = ::read(fd, block.data(), block.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            stopOnFileError(error, scanner.fileName);
        }
        if (got == 0 || splitter.ended)
            break;
        splitter.take(std::string_view(block.data(), static_cast<std::size_t>(got)));
    }
    ::close(fd);
    return splitter.result();
}

} // namespace talvoren
