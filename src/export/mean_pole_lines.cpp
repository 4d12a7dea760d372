#include "export/mean_pole_lines.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "datafile/field_scanner.h"
#include "datafile/mean_pole_line.h"
#include "platform/file_errors.h"

namespace talvoren {

namespace {

constexpr char ctrlZ = 26;
constexpr std::string_view meanPoleStart = "\"MED\" ";
constexpr std::string_view lineEnds = "\r\n";

// The rest of a line that runs past the buffer, read from the file where
// the buffer ends. False when the data ends first (the end of the file or
// a Ctrl-Z): such a line has no line end to be a mean-pole line.
bool readRestOfLine(const FieldScanner& scanner, std::string& line)
{
    off_t at = ::lseek(scanner.fd, 0, SEEK_CUR);
    if (at < 0)
        stopOnFileError(errno, scanner.fileName);
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::pread(scanner.fd, chunk, sizeof chunk, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            stopOnFileError(errno, scanner.fileName);
        if (got == 0)
            return false;
        const std::string_view bytes(chunk, static_cast<std::size_t>(got));
        const std::size_t end = bytes.find_first_of(lineEnds);
        const std::string_view part = bytes.substr(0, end);
        if (part.find(ctrlZ) != std::string_view::npos)
            return false;
        line.append(part);
        if (end != std::string_view::npos)
            return true;
        at += got;
    }
}

} // namespace

std::optional<std::string> meanPoleLineAhead(const FieldScanner& scanner)
{
    const std::string_view unread(scanner.buffer.data() + scanner.bufferPos, scanner.bufferEnd - scanner.bufferPos);
    // Every record is asked: nearly all are told apart by their first bytes.
    const std::size_t known = std::min(unread.size(), meanPoleStart.size());
    for (std::size_t k = 0; k < known; ++k) {
        if (unread[k] != meanPoleStart[k])
            return std::nullopt;
    }
    std::string line;
    const std::size_t end = unread.find_first_of(lineEnds);
    if (end != std::string_view::npos) {
        line.assign(unread.substr(0, end));
    } else {
        // The buffer ends inside the line; after the last block, or a
        // Ctrl-Z, nothing of the data follows it.
        if (scanner.fd < 0 || scanner.lastBlock)
            return std::nullopt;
        line.assign(unread);
        if (!readRestOfLine(scanner, line))
            return std::nullopt;
    }
    if (!parseMeanPoleLine(line))
        return std::nullopt;
    return line;
}

} // namespace talvoren
