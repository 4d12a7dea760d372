// The scanner itself: opening and closing it, and the reads of texts, raw
// characters and lines. Numbers are read in number_items.cpp and whole
// records walked in record_walks.cpp; the steps all of them share are in
// scanner_bytes.h.
#include "datafile/field_scanner.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "datafile/data_file_shape.h"
#include "datafile/plain_items.h"
#include "datafile/scanner_bytes.h"
#include "platform/descriptor.h"
#include "platform/file_errors.h"
#include "platform/run_stop.h"

namespace talvoren {

using namespace scannerDetail;

namespace {

// A quoted text item, collected into out (when given) across buffer refills.
void readQuotedText(FieldScanner& scanner, std::string* out)
{
    takeByte(scanner); // the opening quote
    bool moved = false;
    for (;;) {
        const int c = takeRun(scanner, quotedStops, out, moved);
        if (c == endOfDataByte)
            return; // an unclosed quote runs to the end of the data
        takeByte(scanner);
        if (c == '"') {
            takeTail(scanner);
            return;
        }
        if (c != '\0' && out != nullptr)
            *out += static_cast<char>(c);
    }
}

// An unquoted text item; its value into out when given.
void readUnquotedText(FieldScanner& scanner, std::string* out)
{
    std::string collected;
    collectItem(scanner, unquotedStops, out != nullptr ? &collected : nullptr, false);
    if (out != nullptr)
        out->assign(unquotedValue(collected));
}

// skipLine and readRestOfLine: up to and including the first CR that does
// not directly follow a LF, and a LF right after that CR.
void readLine(FieldScanner& scanner, std::string* out)
{
    if (peekByte(scanner) == endOfDataByte)
        stopPastEnd(scanner);
    bool afterLineFeed = false;
    bool moved = false;
    for (;;) {
        const int c = takeRun(scanner, lineStops, out, moved);
        if (moved)
            afterLineFeed = false;
        if (c == endOfDataByte) {
            scanner.lastLineEndAt = readPosition(scanner) - scanner.keptFrom;
            return;
        }
        takeByte(scanner);
        if (c == '\r' && !afterLineFeed) {
            // Counted from keptFrom, which moves with the bytes when taking
            // the LF reads a new block (meaningless while nothing is kept).
            scanner.lastLineEndAt = readPosition(scanner) - 1 - scanner.keptFrom;
            takeLineFeedAfterCr(scanner);
            return;
        }
        if (c != '\0' && out != nullptr)
            *out += static_cast<char>(c);
        afterLineFeed = c == '\n';
    }
}

} // namespace

namespace scannerDetail {

// The shared steps of scanner_bytes.h that are not inline; what each does is
// said there.

namespace {

// Each LF of the count bytes at `from` becomes CR LF, written from `to` on.
// `to` may lie before `from` in one buffer, count bytes or more: then the
// writing never overtakes the reading. Returns the count of bytes written.
std::size_t putLineFeedsAsLineEnds(char* to, const char* from, std::size_t count)
{
    char* at = to;
    for (std::size_t i = 0; i < count; ++i) {
        if (from[i] == '\n')
            *at++ = '\r';
        *at++ = from[i];
    }
    return static_cast<std::size_t>(at - to);
}

// Reads the next block of the file behind the buffer's bytes from keepFrom
// on, which move to its front (every place in the buffer moves with them).
void readNextBlock(FieldScanner& scanner, std::size_t keepFrom)
{
    const std::size_t keep = scanner.bufferEnd - keepFrom;
    if (keep > 0 && keepFrom > 0)
        std::memmove(scanner.buffer.data(), scanner.buffer.data() + keepFrom, keep);
    commitTo(scanner, readPosition(scanner) - keepFrom, 0, lastWasCr(scanner));
    if (scanner.keptFrom != FieldScanner::notKept)
        scanner.keptFrom -= keepFrom;
    if (scanner.buffer.size() < keep + blockSize + 1)
        scanner.buffer.resize(keep + blockSize + 1); // room for the stop byte after a full block
    // A block of a LF file is read into the upper half of its room and
    // spread over the whole of it, each LF taking a CR before it.
    const std::size_t room = scanner.lineFeedEnds ? blockSize / 2 : blockSize;
    char* to = scanner.buffer.data() + keep;
    char* readInto = scanner.lineFeedEnds ? to + blockSize / 2 : to;
    const ssize_t count = readOnce(scanner.fd, readInto, room);
    if (count < 0)
        stopOnFileError(errno, scanner.fileName);
    auto size = static_cast<std::size_t>(count);
    if (scanner.shapeWalk != nullptr)
        walkShapeOver(*scanner.shapeWalk, readInto, size);
    if (scanner.lineFeedEnds)
        size = putLineFeedsAsLineEnds(to, readInto, size);
    scanner.bufferEnd = keep + size;
    scanner.buffer[scanner.bufferEnd] = '\0'; // the stop byte after the block
    if (count == 0)
        scanner.lastBlock = true;
    cutAtCtrlZ(scanner, keep);
}

} // namespace

void cutAtCtrlZ(FieldScanner& scanner, std::size_t from)
{
    const void* mark = std::memchr(scanner.buffer.data() + from, ctrlZ, scanner.bufferEnd - from);
    if (mark != nullptr) {
        scanner.bufferEnd = static_cast<std::size_t>(static_cast<const char*>(mark) - scanner.buffer.data());
        scanner.lastBlock = true;
    }
}

bool fillBuffer(FieldScanner& scanner)
{
    if (readPosition(scanner) < scanner.bufferEnd)
        return true;
    if (scanner.endOfData)
        return false;
    if (scanner.lastBlock || scanner.fd < 0) {
        scanner.endOfData = true;
        return false;
    }
    readNextBlock(scanner, scanner.keptFrom != FieldScanner::notKept ? scanner.keptFrom : scanner.bufferEnd);
    return fillBuffer(scanner);
}

int takeRun(FieldScanner& scanner, const ByteSet& stops, std::string* out, bool& moved)
{
    moved = false;
    while (fillBuffer(scanner)) {
        const char* data = scanner.buffer.data();
        const std::size_t start = readPosition(scanner);
        const std::size_t end = scanner.bufferEnd;
        std::size_t pos = start;
        while (pos < end && !stops.member[static_cast<unsigned char>(data[pos])])
            ++pos;
        if (pos > start) {
            if (out != nullptr)
                out->append(data + start, pos - start);
            commitTo(scanner, pos, 0, false); // a run holds no CR
            moved = true;
        }
        if (pos < end)
            return static_cast<unsigned char>(data[pos]);
    }
    return endOfDataByte;
}

[[noreturn]] void stopPastEnd(const FieldScanner& scanner)
{
    stopRun("Input past end of file", scanner.fileName, scanner.line);
}

void takeLineFeedAfterCr(FieldScanner& scanner)
{
    if (peekByte(scanner) == '\n')
        takeByte(scanner);
}

void takeCrInPlace(FieldScanner& scanner, std::size_t afterCr)
{
    if (afterCr < scanner.bufferEnd) {
        const bool lineFeed = scanner.buffer[afterCr] == '\n';
        commitTo(scanner, afterCr + (lineFeed ? 1 : 0), 1, !lineFeed);
    } else {
        commitTo(scanner, afterCr, 1, true);
        takeLineFeedAfterCr(scanner);
    }
}

int collectItem(FieldScanner& scanner, const ByteSet& stops, std::string* out, bool keepLineFeeds)
{
    bool afterLineFeed = false;
    bool moved = false;
    for (;;) {
        const int c = takeRun(scanner, stops, out, moved);
        if (moved)
            afterLineFeed = false;
        if (c == endOfDataByte)
            return c;
        takeByte(scanner);
        if (c == '\r') {
            if (!afterLineFeed) {
                takeLineFeedAfterCr(scanner);
                return c;
            }
            afterLineFeed = false; // a CR after LFs is dropped and ends nothing
            continue;
        }
        if (c != '\n' && c != '\0')
            return c;
        if (c == '\n' && keepLineFeeds && out != nullptr)
            *out += '\n';
        afterLineFeed = c == '\n';
    }
}

void takeTail(FieldScanner& scanner)
{
    const int c = takeBlanks(scanner);
    if (c == ',') {
        takeByte(scanner);
    } else if (c == '\r') {
        takeByte(scanner);
        takeLineFeedAfterCr(scanner);
    }
}

std::string_view unquotedValue(std::string_view collected)
{
    std::size_t first = 0;
    while (first < collected.size() && (collected[first] == ' ' || collected[first] == '\t'))
        ++first;
    if (first == collected.size())
        return {};
    if (collected[first] == '"') {
        const std::size_t close = collected.find('"', first + 1);
        const std::size_t stop = close == std::string_view::npos ? collected.size() : close;
        return collected.substr(first + 1, stop - first - 1);
    }
    std::size_t last = collected.size(); // the character at first is no blank
    while (collected[last - 1] == ' ')
        --last;
    return collected.substr(first, last - first);
}

// A text item, its value (the first limit characters of it) into out, or
// nowhere when out is null. Its value is collected a run at a time; taking
// the value where it stands in the buffer instead, when it stands there
// whole, saved the benchmark runs 0.1 % to 0.5 % of their
// instructions, too little for a second route.
void readTextItem(FieldScanner& scanner, std::string* out, std::size_t limit)
{
    if (scanner.plainRoutes)
        return plainRoute::readText(scanner, out, limit);
    startItem(scanner);
    if (peekByte(scanner) == '"')
        readQuotedText(scanner, out);
    else
        readUnquotedText(scanner, out);
    if (out != nullptr && out->size() > limit)
        out->resize(limit);
}

} // namespace scannerDetail

FieldScanner openScanner(const std::string& fileName)
{
    FieldScanner scanner;
    scanner.fileName = fileName;
    scanner.owner = Descriptor(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
    scanner.fd = scanner.owner.fd;
    if (scanner.fd < 0)
        stopOnFileError(errno, fileName);
    // A directory opens, and only its first read would fail; say so at once.
    struct stat status {};
    int error = 0;
    if (::fstat(scanner.fd, &status) != 0)
        error = errno;
    else if (S_ISDIR(status.st_mode))
        error = EISDIR;
    if (error != 0)
        stopOnFileError(error, fileName);
    scanner.buffer.resize(blockSize + 1); // room for the stop byte after a full block
    return scanner;
}

FieldScanner scannerOverText(std::string text, std::string fileName)
{
    FieldScanner scanner;
    scanner.fileName = std::move(fileName);
    scanner.buffer = std::move(text);
    scanner.bufferEnd = scanner.buffer.size();
    scanner.lastBlock = true;
    cutAtCtrlZ(scanner, 0);
    return scanner;
}

FieldScanner lineFeedScannerOverText(std::string text, std::string fileName)
{
    std::string spread(text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), '\0');
    spread.resize(putLineFeedsAsLineEnds(spread.data(), text.data(), text.size()));
    FieldScanner scanner = scannerOverText(std::move(spread), std::move(fileName));
    scanner.lineFeedEnds = true;
    return scanner;
}

std::string_view lineAhead(FieldScanner& scanner)
{
    std::size_t searched = readPosition(scanner);
    for (;;) {
        const char* data = scanner.buffer.data();
        const void* cr = std::memchr(data + searched, '\r', scanner.bufferEnd - searched);
        if (cr != nullptr)
            return std::string_view(data + readPosition(scanner),
                                    static_cast<std::size_t>(static_cast<const char*>(cr) - (data + readPosition(scanner))));
        if (scanner.lastBlock || scanner.fd < 0)
            return std::string_view(data + readPosition(scanner), scanner.bufferEnd - readPosition(scanner));
        const std::size_t keepFrom =
            scanner.keptFrom != FieldScanner::notKept ? scanner.keptFrom : readPosition(scanner);
        searched = scanner.bufferEnd - keepFrom;
        readNextBlock(scanner, keepFrom);
    }
}

void keepBytesFromHere(FieldScanner& scanner) { scanner.keptFrom = readPosition(scanner); }

void releaseBytes(FieldScanner& scanner) { scanner.keptFrom = FieldScanner::notKept; }

std::string_view skipLineKeepingBytes(FieldScanner& scanner)
{
    readLine(scanner, nullptr);
    return std::string_view(scanner.buffer.data() + scanner.keptFrom, scanner.lastLineEndAt);
}

void closeScanner(FieldScanner& scanner)
{
    scanner.owner = Descriptor();
    scanner.fd = -1;
    scanner.buffer = std::string{};
    commitTo(scanner, 0, 0, lastWasCr(scanner));
    scanner.bufferEnd = 0;
    scanner.lastBlock = true;
    scanner.endOfData = true;
    scanner.keptFrom = FieldScanner::notKept;
}

bool atEnd(FieldScanner& scanner) { return peekByte(scanner) == endOfDataByte; }

std::string readText(FieldScanner& scanner)
{
    std::string text;
    readTextItem(scanner, &text, std::string::npos);
    return text;
}

std::string readTextStart(FieldScanner& scanner, std::size_t count)
{
    std::string text;
    readTextItem(scanner, &text, count);
    return text;
}

void readTextInto(FieldScanner& scanner, std::string& text)
{
    text.clear(); // the collecting reads append
    readTextItem(scanner, &text, std::string::npos);
}

std::size_t readTextStartInto(FieldScanner& scanner, char* out, std::size_t count)
{
    const std::string text = readTextStart(scanner, count);
    return text.copy(out, text.size());
}

void skipText(FieldScanner& scanner) { readTextItem(scanner, nullptr, 0); }

std::string readChars(FieldScanner& scanner, int count)
{
    std::string chars;
    for (int i = 0; i < count; ++i) {
        const int c = peekByte(scanner);
        if (c == endOfDataByte)
            stopPastEnd(scanner);
        chars += static_cast<char>(c);
        takeByte(scanner);
    }
    return chars;
}

char readChar(FieldScanner& scanner)
{
    const int c = peekByte(scanner);
    if (c == endOfDataByte)
        stopPastEnd(scanner);
    takeByte(scanner);
    return static_cast<char>(c);
}

void skipLine(FieldScanner& scanner) { readLine(scanner, nullptr); }

std::string readRestOfLine(FieldScanner& scanner)
{
    std::string text;
    readLine(scanner, &text);
    return text;
}

} // namespace talvoren
