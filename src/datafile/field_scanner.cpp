#include "datafile/field_scanner.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "datafile/number_conversion.h"
#include "platform/file_errors.h"
#include "platform/run_stop.h"

// Every rule below looks at the next byte with peekByte and takes it with
// takeByte; a byte only looked at is what the rules call a character given
// back. Runs of bytes that no rule treats specially are moved over in bulk
// by takeRun, which keeps the per-byte cost of large files low.
//
// "Directly after a LF" is always judged within one operation: the line
// feed that ended the previous line belongs to the operation that read it,
// and a dropped NUL between a LF and a CR still separates them.

namespace talvoren {

namespace {

constexpr std::size_t blockSize = 64 * 1024;
constexpr char ctrlZ = 26;
constexpr int endOfDataByte = -1;

// The bytes at which a bulk run stops. CR and LF are in every set, since
// they must go through takeByte to be counted as line ends.
struct ByteSet {
    bool member[256] = {};
    constexpr ByteSet(std::string_view bytes)
    {
        for (const char c : bytes)
            member[static_cast<unsigned char>(c)] = true;
        member[static_cast<unsigned char>('\r')] = true;
        member[static_cast<unsigned char>('\n')] = true;
    }
};

constexpr ByteSet numberStops{std::string_view{" ,\0", 3}};
constexpr ByteSet unquotedStops{std::string_view{",\0", 2}};
constexpr ByteSet quotedStops{std::string_view{"\"\0", 2}};
constexpr ByteSet lineStops{std::string_view{"\0", 1}};

// Makes the end of the data the end of the buffer when the block holds a Ctrl-Z.
void cutAtCtrlZ(FieldScanner& scanner)
{
    const void* mark = std::memchr(scanner.buffer.data() + scanner.bufferPos, ctrlZ,
                                   scanner.bufferEnd - scanner.bufferPos);
    if (mark != nullptr) {
        scanner.bufferEnd = static_cast<std::size_t>(static_cast<const char*>(mark) - scanner.buffer.data());
        scanner.lastBlock = true;
    }
}

// True when an unread byte is in the buffer, reading the next block if needed.
bool fillBuffer(FieldScanner& scanner)
{
    if (scanner.bufferPos < scanner.bufferEnd)
        return true;
    if (scanner.endOfData)
        return false;
    if (scanner.lastBlock || scanner.fd < 0) {
        scanner.endOfData = true;
        return false;
    }
    ssize_t count = 0;
    do
        count = ::read(scanner.fd, scanner.buffer.data(), blockSize);
    while (count < 0 && errno == EINTR);
    if (count < 0)
        stopOnFileError(errno, scanner.fileName);
    scanner.bufferPos = 0;
    scanner.bufferEnd = static_cast<std::size_t>(count);
    scanner.buffer[scanner.bufferEnd] = '\0'; // the stop byte after the block
    if (count == 0)
        scanner.lastBlock = true;
    cutAtCtrlZ(scanner);
    return fillBuffer(scanner);
}

// The next byte (0 to 255) without taking it, or endOfDataByte.
inline int peekByte(FieldScanner& scanner)
{
    if (scanner.bufferPos < scanner.bufferEnd || fillBuffer(scanner))
        return static_cast<unsigned char>(scanner.buffer[scanner.bufferPos]);
    return endOfDataByte;
}

// Takes the byte that peekByte has just shown, counting line ends.
inline void takeByte(FieldScanner& scanner)
{
    const char c = scanner.buffer[scanner.bufferPos++];
    if (c == '\r') {
        ++scanner.line;
        scanner.previousWasCr = true;
        return;
    }
    if (c == '\n' && !scanner.previousWasCr)
        ++scanner.line;
    scanner.previousWasCr = false;
}

// Takes the bytes up to the next one in stops (appending them to out when out
// is given) and returns that byte, untaken, or endOfDataByte. moved tells
// whether anything was taken.
int takeRun(FieldScanner& scanner, const ByteSet& stops, std::string* out, bool& moved)
{
    moved = false;
    while (fillBuffer(scanner)) {
        const char* data = scanner.buffer.data();
        const std::size_t start = scanner.bufferPos;
        const std::size_t end = scanner.bufferEnd;
        std::size_t pos = start;
        while (pos < end && !stops.member[static_cast<unsigned char>(data[pos])])
            ++pos;
        if (pos > start) {
            if (out != nullptr)
                out->append(data + start, pos - start);
            scanner.bufferPos = pos;
            scanner.previousWasCr = false; // a run holds no CR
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

// Takes the blanks at the read position and returns the byte after them,
// untaken, or endOfDataByte. Blanks within the buffer are moved over at once.
inline int takeBlanks(FieldScanner& scanner)
{
    std::size_t pos = scanner.bufferPos;
    if (pos < scanner.bufferEnd && scanner.buffer[pos] == ' ') {
        const char* data = scanner.buffer.data();
        do
            ++pos;
        while (pos < scanner.bufferEnd && data[pos] == ' ');
        scanner.bufferPos = pos;
        scanner.previousWasCr = false;
    }
    int c = peekByte(scanner); // refills the buffer when it ran out
    while (c == ' ') {
        takeByte(scanner);
        c = peekByte(scanner);
    }
    return c;
}

// Blanks before an item; the end of the data there stops the run.
inline void startItem(FieldScanner& scanner)
{
    if (takeBlanks(scanner) == endOfDataByte)
        stopPastEnd(scanner);
}

// After a CR that ends a line: the LF of a CR LF pair goes with it.
void takeLineFeedAfterCr(FieldScanner& scanner)
{
    if (peekByte(scanner) == '\n')
        takeByte(scanner);
}

// A CR just taken where it stood in the buffer (bufferPos is past it): the
// line is counted, and a LF right after it is taken with it, from the
// buffer when it is there and through a refill when the CR ended a block.
void takeCrInPlace(FieldScanner& scanner)
{
    ++scanner.line;
    if (scanner.bufferPos < scanner.bufferEnd) {
        scanner.previousWasCr = scanner.buffer[scanner.bufferPos] != '\n';
        if (!scanner.previousWasCr)
            ++scanner.bufferPos;
    } else {
        scanner.previousWasCr = true;
        takeLineFeedAfterCr(scanner);
    }
}

// After a number ended by a blank and after a quoted text: blanks, then one
// separator (a comma, or a line end) is taken; anything else begins the next
// item and stays unread.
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

// A text item whose closing quote is not in the buffer, or which holds a
// line end or NUL: collected into out (when given) across buffer refills.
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

// The value of an unquoted text from what was collected.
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

// An unquoted text item that does not end within the buffer, or which holds
// a LF or NUL; its value into out when given.
void readUnquotedText(FieldScanner& scanner, std::string* out)
{
    std::string collected;
    std::string* collect = out != nullptr ? &collected : nullptr;
    bool afterLineFeed = false;
    bool moved = false;
    for (;;) {
        const int c = takeRun(scanner, unquotedStops, collect, moved);
        if (moved)
            afterLineFeed = false;
        if (c == endOfDataByte)
            break;
        takeByte(scanner);
        if (c == ',')
            break;
        if (c == '\r') {
            if (afterLineFeed) { // a CR after LFs is dropped and ends nothing
                afterLineFeed = false;
                continue;
            }
            takeLineFeedAfterCr(scanner);
            break;
        }
        afterLineFeed = c == '\n'; // a LF is dropped; a NUL is dropped too
    }
    if (out != nullptr)
        out->assign(unquotedValue(collected));
}

// The first bytes from p up to end that are not in stops; returns the
// position of the first one that is, or end.
inline const char* endOfRun(const char* p, const char* end, const ByteSet& stops)
{
    while (p < end && !stops.member[static_cast<unsigned char>(*p)])
        ++p;
    return p;
}

// Takes the comma or CR at stop, within the buffer, that ends an unquoted
// text read in place, and the LF of a CR LF pair.
inline void takeUnquotedEnd(FieldScanner& scanner, const char* stop)
{
    const char* data = scanner.buffer.data();
    scanner.bufferPos = static_cast<std::size_t>(stop + 1 - data);
    if (*stop == ',') {
        scanner.previousWasCr = false;
        return;
    }
    takeCrInPlace(scanner);
}

// Defined with the other walks a word at a time, below.
const char* endOfQuotedRun(const char* p, const char* limit);

// A text item, its value (the first limit characters of it) into out, or
// nowhere when out is null. Most items stand whole in the buffer with no line
// end or NUL inside: their value is taken where it stands, before the
// terminator is taken (taking it may refill the buffer). The others are
// collected across refills.
void readTextItem(FieldScanner& scanner, std::string* out, std::size_t limit)
{
    startItem(scanner);
    const char* data = scanner.buffer.data();
    const char* itemStart = data + scanner.bufferPos;
    const char* bufferEnd = data + scanner.bufferEnd;

    if (*itemStart == '"') {
        const char* close = endOfQuotedRun(itemStart + 1, data + scanner.buffer.size());
        if (close < bufferEnd && *close == '"') {
            if (out != nullptr)
                out->assign(std::string_view(itemStart + 1, static_cast<std::size_t>(close - itemStart - 1)).substr(0, limit));
            scanner.bufferPos = static_cast<std::size_t>(close + 1 - data);
            scanner.previousWasCr = false;
            takeTail(scanner);
            return;
        }
        readQuotedText(scanner, out);
    } else {
        // The byte after the buffer's data is a stop, so the walk needs no bound.
        const char* stop = itemStart;
        while (!unquotedStops.member[static_cast<unsigned char>(*stop)])
            ++stop;
        if (stop < bufferEnd && (*stop == ',' || *stop == '\r')) {
            if (out != nullptr)
                out->assign(unquotedValue(std::string_view(itemStart, static_cast<std::size_t>(stop - itemStart))).substr(0, limit));
            takeUnquotedEnd(scanner, stop);
            return;
        }
        readUnquotedText(scanner, out);
    }
    if (out != nullptr && out->size() > limit)
        out->resize(limit);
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
        if (c == endOfDataByte)
            return;
        takeByte(scanner);
        if (c == '\r' && !afterLineFeed) {
            takeLineFeedAfterCr(scanner);
            return;
        }
        if (c != '\0' && out != nullptr)
            *out += static_cast<char>(c);
        afterLineFeed = c == '\n';
    }
}

} // namespace

FieldScanner openScanner(const std::string& fileName)
{
    FieldScanner scanner;
    scanner.fileName = fileName;
    scanner.fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (scanner.fd < 0)
        stopOnFileError(errno, fileName);
    // A directory opens, and only its first read would fail; say so at once.
    struct stat status {};
    int error = 0;
    if (::fstat(scanner.fd, &status) != 0)
        error = errno;
    else if (S_ISDIR(status.st_mode))
        error = EISDIR;
    if (error != 0) {
        ::close(scanner.fd);
        stopOnFileError(error, fileName);
    }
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
    cutAtCtrlZ(scanner);
    return scanner;
}

void closeScanner(FieldScanner& scanner)
{
    if (scanner.fd >= 0)
        ::close(scanner.fd);
    scanner.fd = -1;
    scanner.buffer = std::string{};
    scanner.bufferPos = 0;
    scanner.bufferEnd = 0;
    scanner.lastBlock = true;
    scanner.endOfData = true;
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
    // A record tag: count letters and a comma, all within the buffer.
    const char* at = scanner.buffer.data() + scanner.bufferPos;
    if (scanner.bufferEnd - scanner.bufferPos > count) {
        std::size_t letters = 0;
        while (letters < count && ((at[letters] | 0x20) >= 'a' && (at[letters] | 0x20) <= 'z'))
            ++letters;
        if (letters == count && at[count] == ',') {
            std::copy(at, at + count, out);
            scanner.bufferPos += count + 1;
            scanner.previousWasCr = false;
            return count;
        }
    }
    // The text that ends within the buffer, quoted or not, as readTextItem
    // reads it in place, without a string on the way.
    startItem(scanner);
    const char* itemStart = scanner.buffer.data() + scanner.bufferPos;
    if (*itemStart == '"') {
        const char* close = endOfRun(itemStart + 1, scanner.buffer.data() + scanner.bufferEnd, quotedStops);
        if (close < scanner.buffer.data() + scanner.bufferEnd && *close == '"') {
            const std::size_t size = std::min(count, static_cast<std::size_t>(close - itemStart - 1));
            std::copy(itemStart + 1, itemStart + 1 + size, out);
            scanner.bufferPos = static_cast<std::size_t>(close + 1 - scanner.buffer.data());
            scanner.previousWasCr = false;
            takeTail(scanner);
            return size;
        }
    } else {
        const char* stop = itemStart;
        while (!unquotedStops.member[static_cast<unsigned char>(*stop)])
            ++stop;
        if (stop < scanner.buffer.data() + scanner.bufferEnd && (*stop == ',' || *stop == '\r')) {
            const std::string_view value =
                unquotedValue(std::string_view(itemStart, static_cast<std::size_t>(stop - itemStart))).substr(0, count);
            value.copy(out, value.size());
            takeUnquotedEnd(scanner, stop);
            return value.size();
        }
    }
    const std::string text = readTextStart(scanner, count);
    return text.copy(out, text.size());
}

void skipText(FieldScanner& scanner) { readTextItem(scanner, nullptr, 0); }

namespace {

// A value that cannot lie beyond the single-precision range: at most 2^53
// times at most 10^22, below 10^38.
bool certainlyInRange(const ScannedNumber& number)
{
    return number.digits <= (std::uint64_t{1} << 53) && number.powerOfTen >= -22 && number.powerOfTen <= 22;
}

// What a byte is to the walks over a plain number: the characters of a
// number without exponent, and its three terminators.
enum NumberByte : std::uint8_t { otherByte, digitByte, pointByte, signByte, blankByte, commaByte, crByte };

constexpr auto numberBytes = [] {
    std::array<std::uint8_t, 256> classes{};
    for (char c = '0'; c <= '9'; ++c)
        classes[static_cast<unsigned char>(c)] = digitByte;
    classes['.'] = pointByte;
    classes['+'] = signByte;
    classes['-'] = signByte;
    classes[' '] = blankByte;
    classes[','] = commaByte;
    classes['\r'] = crByte;
    return classes;
}();

inline std::uint8_t numberByteAt(const char* p) { return numberBytes[static_cast<unsigned char>(*p)]; }

// Takes the terminator of a number read in place, at stop within the
// buffer, and what goes with it: the tail after a blank, the LF after a CR.
inline void takeNumberTerminator(FieldScanner& scanner, const char* stop)
{
    const char* data = scanner.buffer.data();
    const char terminator = *stop;
    scanner.bufferPos = static_cast<std::size_t>(stop + 1 - data);
    if (terminator == '\r') {
        takeCrInPlace(scanner);
        return;
    }
    scanner.previousWasCr = false;
    if (terminator == ' ')
        takeTail(scanner);
}

// The longest run of digits, points and signs that a skipped number may
// have and still be read past unconverted: whatever the conversion makes of
// such a text, it stays below 10^38, inside the single range.
constexpr std::ptrdiff_t longestUncheckedRun = 38;

// A skipped number that stands whole in the buffer as digits, points and
// signs only, ended by a blank, comma or CR: nothing in it can stop the run,
// so only its end is looked for. The byte after the buffer's data ends every
// walk, so the walk needs no bound. False, with nothing taken, for any other
// item.
inline bool skipPlainNumberInPlace(FieldScanner& scanner)
{
    const char* start = scanner.buffer.data() + scanner.bufferPos;
    const char* p = start;
    std::uint8_t kind = numberByteAt(p);
    while (kind != otherByte && kind < blankByte)
        kind = numberByteAt(++p);
    if (kind == otherByte || p - start > longestUncheckedRun
        || p >= scanner.buffer.data() + scanner.bufferEnd)
        return false;
    takeNumberTerminator(scanner, p);
    return true;
}

// An optional sign and at most 18 digits with perhaps one point among them:
// all of them significant, so the value is the digits over the power of ten
// of the fraction, as the general conversion gives it.
struct PlainDigits {
    std::uint64_t digits = 0;
    std::ptrdiff_t digitCount = 0;
    std::ptrdiff_t fractionCount = 0;
    bool negative = false;
};

// Reads the sign, digits and point from p; returns where they end.
inline const char* scanPlainDigits(const char* p, PlainDigits& number)
{
    if (numberByteAt(p) == signByte) {
        number.negative = *p == '-';
        ++p;
    }
    const char* digitsStart = p;
    std::uint64_t digits = 0;
    while (numberByteAt(p) == digitByte)
        digits = digits * 10 + static_cast<std::uint64_t>(*p++ - '0');
    number.digitCount = p - digitsStart;
    if (*p == '.') {
        const char* fractionStart = ++p;
        while (numberByteAt(p) == digitByte)
            digits = digits * 10 + static_cast<std::uint64_t>(*p++ - '0');
        number.fractionCount = p - fractionStart;
        number.digitCount += number.fractionCount;
    }
    number.digits = digits;
    return p;
}

// The value of at most 18 plain digits.
inline float valueOfPlainDigits(const PlainDigits& number)
{
    if (number.digitCount <= 15) {
        // Below 2^53 the digits are an exact double, and one division by an
        // exact power of ten rounds correctly, as valueOfScanned does it.
        double magnitude = static_cast<double>(number.digits);
        if (number.fractionCount > 0)
            magnitude /= numberDetail::exactPowersOfTen[number.fractionCount];
        return singleFromNumber(number.negative ? -magnitude : magnitude); // a zero comes out +0
    }
    ScannedNumber scanned;
    scanned.negative = number.negative;
    scanned.digits = number.digits;
    scanned.powerOfTen = -number.fractionCount;
    return singleFromNumber(valueOfScanned(scanned)); // below 10^18: no stop
}

// A kept number that stands whole in the buffer as plain digits, ended by
// a blank, comma or CR. False, with nothing taken, for any other item.
inline bool readPlainNumberInPlace(FieldScanner& scanner, float& value)
{
    PlainDigits number;
    const char* p = scanPlainDigits(scanner.buffer.data() + scanner.bufferPos, number);
    if (numberByteAt(p) < blankByte || number.digitCount > 18 || p >= scanner.buffer.data() + scanner.bufferEnd)
        return false;
    value = valueOfPlainDigits(number);
    takeNumberTerminator(scanner, p);
    return true;
}

// A numeric item; its value when keepValue, otherwise 0 (but a value that
// would stop the run with "Overflow" stops it all the same).
float readNumberItem(FieldScanner& scanner, bool keepValue)
{
    startItem(scanner);
    if (keepValue) {
        float value = 0;
        if (readPlainNumberInPlace(scanner, value))
            return value;
    } else if (skipPlainNumberInPlace(scanner)) {
        return 0.0f;
    }
    const long itemLine = scanner.line;
    // A value beyond the single range would become an infinity; it is no
    // more a number of the format than one beyond the double range, and
    // stops the run the same way. The stop names the line the item began on.
    const auto named = [&](auto convert) {
        try {
            return convert();
        } catch (RunStop& stop) {
            stop.fileName = scanner.fileName;
            stop.line = itemLine;
            throw;
        }
    };

    // Most numbers stand whole in the buffer, made only of a sign, digits, a
    // point and an exponent, and end at their terminator: they are read in
    // one walk where they stand, and converted before the terminator is
    // taken (taking it may refill the buffer). Anything else, a LF or NUL
    // inside, another character, or the end of the buffer, is read again
    // from its start by the general collection below.
    const char* itemStart = scanner.buffer.data() + scanner.bufferPos;
    const char* bufferEnd = scanner.buffer.data() + scanner.bufferEnd;
    ScannedNumber scanned;
    const auto scan = [&] {
        return keepValue ? scanPlainNumber(itemStart, bufferEnd, scanned) : passPlainNumber(itemStart, bufferEnd, scanned);
    };
    const auto completeAt = [&](const char* stop, char terminator) {
        float value = 0;
        if (keepValue || !certainlyInRange(scanned))
            value = named([&] { return singleFromNumber(valueOfScanned(scanned)); });
        if (stop > itemStart)
            scanner.previousWasCr = false;
        scanner.bufferPos = static_cast<std::size_t>(stop - scanner.buffer.data());
        takeByte(scanner);
        if (terminator == ' ')
            takeTail(scanner);
        else if (terminator == '\r')
            takeLineFeedAfterCr(scanner);
        return keepValue ? value : 0.0f;
    };
    const auto isTerminator = [](char c) { return c == ' ' || c == ',' || c == '\r'; };

    const char* stop = scan();
    if (stop < bufferEnd && isTerminator(*stop))
        return completeAt(stop, *stop);

    std::string text;
    bool afterLineFeed = false;
    bool moved = false;
    for (;;) {
        const int c = takeRun(scanner, numberStops, &text, moved);
        if (moved)
            afterLineFeed = false;
        if (c == endOfDataByte)
            break;
        takeByte(scanner);
        if (c == ',')
            break;
        if (c == ' ') {
            takeTail(scanner);
            break;
        }
        if (c == '\r') {
            if (afterLineFeed) { // a CR after LFs is dropped and ends nothing
                afterLineFeed = false;
                continue;
            }
            takeLineFeedAfterCr(scanner);
            break;
        }
        if (c == '\n')
            text += '\n'; // kept for the conversion, which ignores it
        afterLineFeed = c == '\n';
    }
    const float value = named([&] { return singleFromNumber(numberFromText(text)); });
    return keepValue ? value : 0.0f;
}

// Walks eight bytes at a time: the first byte of a word that ends a run is
// found without a branch per byte. The flag of the lowest byte that matches
// is exact; flags above it may not be, and are never used.
constexpr std::uint64_t everyByteOf(unsigned char c) { return 0x0101010101010101u * c; }
constexpr std::uint64_t highBits = everyByteOf(0x80);

inline std::uint64_t zeroBytes(std::uint64_t word) { return (word - everyByteOf(1)) & ~word & highBits; }

inline std::uint64_t bytesEqualTo(std::uint64_t word, unsigned char c) { return zeroBytes(word ^ everyByteOf(c)); }

// The bytes of a word that are neither digits, points nor signs (every
// byte of 0x80 or more among them).
inline std::uint64_t nonNumberBytes(std::uint64_t word)
{
    const std::uint64_t low = word & everyByteOf(0x7F);
    const auto equalInLow = [low](unsigned char c) { return ~((low ^ everyByteOf(c)) + everyByteOf(0x7F)); };
    const std::uint64_t digits = (low + everyByteOf(0x50)) & ~(low + everyByteOf(0x46));
    const std::uint64_t numberBytesHere = (digits | equalInLow('.') | equalInLow('+') | equalInLow('-')) & ~word;
    return ~numberBytesHere & highBits;
}

// The first byte from p that ends a run as flagged by stopsIn, or, when the
// words run out (limit is the end of the buffer's storage), the first for
// which stopAt holds.
template <typename Word, typename Byte>
inline const char* endOfWordRun(const char* p, const char* limit, Word stopsIn, Byte stopAt)
{
    for (; p + 8 <= limit; p += 8) {
        const std::uint64_t stops = stopsIn(numberDetail::loadEight(p));
        if (stops != 0)
            return p + std::countr_zero(stops) / 8;
    }
    while (!stopAt(*p))
        ++p;
    return p;
}

inline const char* endOfNumberRun(const char* p, const char* limit)
{
    return endOfWordRun(p, limit, nonNumberBytes, [](char c) {
        const std::uint8_t kind = numberByteAt(&c);
        return kind == otherByte || kind >= blankByte;
    });
}

inline const char* endOfUnquotedRun(const char* p, const char* limit)
{
    return endOfWordRun(
        p, limit,
        [](std::uint64_t word) {
            return bytesEqualTo(word, ',') | bytesEqualTo(word, '\r') | bytesEqualTo(word, '\n') | zeroBytes(word);
        },
        [](char c) { return unquotedStops.member[static_cast<unsigned char>(c)]; });
}

// The first quote, NUL, CR or LF from p, where a quoted text held in place
// ends or is left to the collecting read.
const char* endOfQuotedRun(const char* p, const char* limit)
{
    return endOfWordRun(
        p, limit,
        [](std::uint64_t word) {
            return bytesEqualTo(word, '"') | bytesEqualTo(word, '\r') | bytesEqualTo(word, '\n') | zeroBytes(word);
        },
        [](char c) { return quotedStops.member[static_cast<unsigned char>(c)]; });
}

// The number rules of readNumberItem for an unkept number at p, within the
// buffer: the position of its terminator when nothing in it can stop the
// run, otherwise null (and the item is left to readNumberItem).
inline const char* endOfSafeNumber(const char* p, const char* end, const char* limit)
{
    const char* q = endOfNumberRun(p, limit);
    const std::uint8_t kind = numberByteAt(q);
    if (kind >= blankByte && q - p <= longestUncheckedRun && q < end)
        return q;
    ScannedNumber scanned;
    q = passPlainNumber(p, end, scanned);
    if (q < end && numberByteAt(q) >= blankByte && certainlyInRange(scanned))
        return q;
    return nullptr;
}

// True when the bytes from p to stop are a number with a short exponent
// whose reading certainly stays within the single range: a sign, 1 to 15
// digits with perhaps a point among them, E and a signed exponent of one or
// two digits, the whole a power of ten within 22 either way. Either way of
// scanning a number reads such a text to its end, with those digits and
// that power, so it needs no conversion when skipped.
inline bool isShortExponentNumber(const char* p, const char* stop)
{
    if (*p == '+' || *p == '-')
        ++p;
    int digits = 0;
    int fractionDigits = 0;
    while (p < stop && numberByteAt(p) == digitByte) {
        ++p;
        ++digits;
    }
    if (p < stop && *p == '.') {
        ++p;
        while (p < stop && numberByteAt(p) == digitByte) {
            ++p;
            ++fractionDigits;
        }
    }
    digits += fractionDigits;
    if (digits == 0 || digits > 15 || p == stop || (*p != 'E' && *p != 'e'))
        return false;
    ++p;
    const bool negative = p < stop && *p == '-';
    if (p < stop && (*p == '+' || *p == '-'))
        ++p;
    const std::ptrdiff_t exponentDigits = stop - p;
    if (exponentDigits < 1 || exponentDigits > 2)
        return false;
    int exponent = 0;
    for (; p < stop; ++p) {
        if (numberByteAt(p) != digitByte)
            return false;
        exponent = exponent * 10 + (*p - '0');
    }
    const int power = (negative ? -exponent : exponent) - fractionDigits;
    return power >= -22 && power <= 22;
}

#if defined(__SSE2__)

// One bit per byte of a 64-byte window, the lowest for its first byte.
struct WindowBytes {
    std::uint64_t separators = 0; // commas and CRs
    std::uint64_t crs = 0;
    std::uint64_t lineFeeds = 0;
    std::uint64_t unsettling = 0; // NULs, LFs and quotes: the cases the item rules treat apart
    std::uint64_t nonNumbers = 0; // neither digits, points nor signs
};

inline WindowBytes windowBytesAt(const char* p)
{
    WindowBytes bytes;
    const auto same = [](__m128i chunk, char c) { return _mm_cmpeq_epi8(chunk, _mm_set1_epi8(c)); };
    const auto bits = [](__m128i flags) { return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(flags))); };
    for (int part = 0; part < 4; ++part) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
        const int shift = 16 * part;
        const __m128i cr = same(chunk, '\r');
        const __m128i lineFeed = same(chunk, '\n');
        const __m128i comma = same(chunk, ',');
        // '+' to '9' are the signs, the point, the digits, and the comma
        // and '/' among them: the byte less '+' is at most 14.
        const __m128i fromPlus = _mm_sub_epi8(chunk, _mm_set1_epi8('+'));
        const __m128i plusToNine = _mm_cmpeq_epi8(_mm_min_epu8(fromPlus, _mm_set1_epi8(14)), fromPlus);
        const __m128i numberByte = _mm_andnot_si128(_mm_or_si128(comma, same(chunk, '/')), plusToNine);
        const __m128i unsettling = _mm_or_si128(_mm_or_si128(same(chunk, '\0'), lineFeed), same(chunk, '"'));
        bytes.separators |= bits(_mm_or_si128(comma, cr)) << shift;
        bytes.crs |= bits(cr) << shift;
        bytes.lineFeeds |= bits(lineFeed) << shift;
        bytes.unsettling |= bits(unsettling) << shift;
        bytes.nonNumbers |= (~bits(numberByte) & 0xFFFF) << shift;
    }
    return bytes;
}

// The bits of WindowBytes that a walk within one window needs: which of
// the separators are CRs, and whether a LF follows one, are read off the
// bytes themselves at the few places asked.
struct ItemBytes {
    std::uint64_t separators = 0;
    std::uint64_t unsettling = 0;
    std::uint64_t nonNumbers = 0;
};

[[gnu::always_inline]] inline ItemBytes itemBytesAt(const char* p)
{
    ItemBytes bytes;
    const auto same = [](__m128i chunk, char c) { return _mm_cmpeq_epi8(chunk, _mm_set1_epi8(c)); };
    const auto bits = [](__m128i flags) { return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(flags))); };
    for (int part = 0; part < 4; ++part) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
        const int shift = 16 * part;
        const __m128i comma = same(chunk, ',');
        // As in windowBytesAt: '+' to '9' less the comma and '/'.
        const __m128i fromPlus = _mm_sub_epi8(chunk, _mm_set1_epi8('+'));
        const __m128i plusToNine = _mm_cmpeq_epi8(_mm_min_epu8(fromPlus, _mm_set1_epi8(14)), fromPlus);
        const __m128i numberByte = _mm_andnot_si128(_mm_or_si128(comma, same(chunk, '/')), plusToNine);
        const __m128i unsettling =
            _mm_or_si128(_mm_or_si128(same(chunk, '\0'), same(chunk, '\n')), same(chunk, '"'));
        bytes.separators |= bits(_mm_or_si128(comma, same(chunk, '\r'))) << shift;
        bytes.unsettling |= bits(unsettling) << shift;
        bytes.nonNumbers |= (~bits(numberByte) & 0xFFFF) << shift;
    }
    return bytes;
}

// The value readNumber gives a number item that stands from p to its
// separator at stop, within the buffer: blanks, then a number that one of
// its readings in place takes whole. False for any other item.
inline bool valueOfNumberIn(const FieldScanner& scanner, const char* p, const char* stop, float& value)
{
    while (p < stop && *p == ' ')
        ++p;
    PlainDigits plain;
    if (scanPlainDigits(p, plain) == stop && plain.digitCount <= 18) {
        value = valueOfPlainDigits(plain);
        return true;
    }
    ScannedNumber scanned;
    if (scanPlainNumber(p, scanner.buffer.data() + scanner.bufferEnd, scanned) != stop || !certainlyInRange(scanned))
        return false;
    value = singleFromNumber(valueOfScanned(scanned));
    return true;
}

// A record that ends within its first window (the most common case), laid
// out as items fixed when compiling: the separators are taken one after
// another off their bits, with the items unrolled, so that each has its own
// branches and their outcomes are learnt item by item. Skipping, it only
// checks that no number can stop the run; reading, it gives the texts as views of the buffer and the numbers as
// values, exactly as readText and readNumber would one after another.
// False, with nothing taken, for a record that is not plain.
template <bool reading, char... items>
bool takePlainItemsInOneWindowOf(FieldScanner& scanner, std::string_view* texts, float* numbers)
{
    const char* data = scanner.buffer.data();
    const char* end = data + scanner.bufferEnd;
    const char* limit = data + scanner.buffer.size();
    const char* window = data + scanner.bufferPos;
    if (window + 64 > limit)
        return false;
    const ItemBytes bytes = itemBytesAt(window);
    std::uint64_t rest = bytes.separators;
    int start = 0;
    long lineEnds = 0;
    const auto takeItem = [&](char item) __attribute__((always_inline)) -> bool {
        if (rest == 0)
            return false;
        const int stop = std::countr_zero(rest);
        rest &= rest - 1;
        const std::uint64_t itemBits = ((std::uint64_t{1} << stop) - 1) >> start << start;
        if ((bytes.unsettling & itemBits) != 0)
            return false;
        if constexpr (reading) {
            if (item == 'n') {
                if (!valueOfNumberIn(scanner, window + start, window + stop, *numbers++))
                    return false;
            } else {
                // No quote in it: the text is unquoted.
                *texts++ = unquotedValue(std::string_view(window + start, static_cast<std::size_t>(stop - start)));
            }
        } else {
            if (item == 'n' && ((bytes.nonNumbers & itemBits) != 0 || stop - start > longestUncheckedRun)
                && !isShortExponentNumber(window + start, window + stop)
                && endOfSafeNumber(window + start, end, limit) != window + stop)
                return false;
        }
        start = stop + 1;
        if (window[stop] == '\r') {
            if (stop == 63)
                return false;
            ++lineEnds;
            start += window[start] == '\n' ? 1 : 0;
        }
        return true;
    };
    if (!(takeItem(items) && ...))
        return false;
    const char* next = window + start;
    if (next >= end) // the byte after the items decides nothing yet, but must be read
        return false;
    scanner.bufferPos = static_cast<std::size_t>(next - data);
    scanner.line += lineEnds;
    scanner.previousWasCr = next[-1] == '\r';
    return true;
}


// skipItems for the common record: every item plain (no quote, LF or NUL
// anywhere in it, no blank in a number, so each ends at its comma or CR,
// and blanks in a text change nothing of where it ends), no item longer
// than a window, all of it and the byte after it within the buffer. The
// items' ends then come from the bits of the windows, with no walk per
// byte. False, with nothing taken, for any other record.
bool skipPlainItems(FieldScanner& scanner, std::string_view layout)
{
    const char* data = scanner.buffer.data();
    const char* end = data + scanner.bufferEnd;
    const char* limit = data + scanner.buffer.size();
    const char* window = data + scanner.bufferPos;
    if (window + 64 > limit)
        return false;
    WindowBytes bytes = windowBytesAt(window);
    int pos = 0; // the next item's first byte, as a bit of the window
    long lineEnds = 0;
    const auto moveWindow = [&]() -> bool {
        window += pos;
        pos = 0;
        if (window + 64 > limit)
            return false;
        bytes = windowBytesAt(window);
        return true;
    };
    for (const char item : layout) {
        std::uint64_t ahead = pos == 64 ? 0 : bytes.separators >> pos;
        if (ahead == 0) {
            if (!moveWindow())
                return false;
            ahead = bytes.separators;
            if (ahead == 0)
                return false;
        }
        const int stop = pos + std::countr_zero(ahead);
        const std::uint64_t itemBits = (stop == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << stop) - 1) >> pos << pos;
        if ((bytes.unsettling & itemBits) != 0)
            return false;
        if (item == 'n' && ((bytes.nonNumbers & itemBits) != 0 || stop - pos > longestUncheckedRun)
            && !isShortExponentNumber(window + pos, window + stop)
            && endOfSafeNumber(window + pos, end, limit) != window + stop)
            return false;
        pos = stop + 1;
        if ((bytes.crs >> stop & 1) != 0) {
            ++lineEnds;
            if (pos == 64 && !moveWindow())
                return false;
            if ((bytes.lineFeeds >> pos & 1) != 0)
                ++pos;
        }
    }
    const char* next = window + pos;
    if (next >= end) // the byte after the items decides nothing yet, but must be read
        return false;
    scanner.bufferPos = static_cast<std::size_t>(next - data);
    scanner.line += lineEnds;
    scanner.previousWasCr = next[-1] == '\r';
    return true;
}

#endif

} // namespace

void skipItems(FieldScanner& scanner, std::string_view layout)
{
#if defined(__SSE2__)
    if (skipPlainItems(scanner, layout))
        return;
#endif
    // The walk keeps its own position and count of line ends, and hands them
    // to the scanner (settle) before any step it leaves to the item rules:
    // an item with a LF or NUL inside, one that runs to the end of the
    // buffer, a number that might overflow. The scanner may then have read
    // a new block, and the walk picks up from it (resume).
    const char* data = scanner.buffer.data();
    const char* p = data + scanner.bufferPos;
    const char* end = data + scanner.bufferEnd;
    const char* limit = data + scanner.buffer.size();
    const char* walkStart = p;
    long lineEnds = 0;
    const auto settle = [&] {
        scanner.bufferPos = static_cast<std::size_t>(p - data);
        scanner.line += lineEnds;
        lineEnds = 0;
        if (p > walkStart) // every byte taken sets the flag; the walk only takes CRs that end lines
            scanner.previousWasCr = p[-1] == '\r';
    };
    const auto resume = [&] {
        data = scanner.buffer.data();
        p = data + scanner.bufferPos;
        end = data + scanner.bufferEnd;
        limit = data + scanner.buffer.size();
        walkStart = p;
    };
    // p is just past a CR that ends a line: the LF of a CR LF pair goes with it.
    const auto takeLineEnd = [&] {
        ++lineEnds;
        if (p < end) {
            if (*p == '\n')
                ++p;
            return;
        }
        settle();
        takeLineFeedAfterCr(scanner);
        resume();
    };
    // After a quoted text or a number ended by a blank.
    const auto takeTailHere = [&] {
        while (*p == ' ')
            ++p;
        if (p >= end) {
            settle();
            takeTail(scanner);
            resume();
        } else if (*p == ',') {
            ++p;
        } else if (*p == '\r') {
            ++p;
            takeLineEnd();
        }
    };

    for (const char item : layout) {
        while (*p == ' ') // the byte after the buffer's data is no blank
            ++p;
        if (p < end) {
            if (item == 'n') {
                if (const char* stop = endOfSafeNumber(p, end, limit)) {
                    p = stop + 1;
                    if (*stop == ' ')
                        takeTailHere();
                    else if (*stop == '\r')
                        takeLineEnd();
                    continue;
                }
            } else if (*p == '"') {
                const char* close = endOfRun(p + 1, end, quotedStops);
                if (close < end && *close == '"') {
                    p = close + 1;
                    takeTailHere();
                    continue;
                }
            } else {
                const char* stop = endOfUnquotedRun(p, limit);
                if (stop < end && (*stop == ',' || *stop == '\r')) {
                    p = stop + 1;
                    if (*stop == '\r')
                        takeLineEnd();
                    continue;
                }
            }
        }
        settle();
        if (item == 'n')
            readNumberItem(scanner, false);
        else
            readTextItem(scanner, nullptr, 0);
        resume();
    }
    settle();
}

template <char... items>
void skipItemsOf(FieldScanner& scanner)
{
#if defined(__SSE2__)
    if (takePlainItemsInOneWindowOf<false, items...>(scanner, nullptr, nullptr))
        return;
#endif
    static constexpr char layout[] = {items...};
    skipItems(scanner, std::string_view(layout, sizeof layout));
}

template void skipItemsOf<'n', 'n'>(FieldScanner&);
template void skipItemsOf<'n', 'n', 'n'>(FieldScanner&);
template void skipItemsOf<'t', 'n', 'n', 'n', 'n', 'n', 'n', 'n'>(FieldScanner&);
template void skipItemsOf<'t', 'n', 'n', 't', 't', 'n', 'n', 't', 'n', 'n'>(FieldScanner&);

template <char... items>
bool readPlainItemsOf(FieldScanner& scanner, std::string_view* texts, float* numbers)
{
#if defined(__SSE2__)
    return takePlainItemsInOneWindowOf<true, items...>(scanner, texts, numbers);
#else
    (void)scanner;
    (void)texts;
    (void)numbers;
    return false;
#endif
}

template bool readPlainItemsOf<'t', 'n', 'n', 'n', 'n', 'n', 'n', 'n'>(FieldScanner&, std::string_view*, float*);
template bool readPlainItemsOf<'t', 'n', 'n', 't', 't', 'n', 'n', 't', 'n', 'n'>(FieldScanner&, std::string_view*,
                                                                                   float*);

float readNumber(FieldScanner& scanner) { return readNumberItem(scanner, true); }

void skipNumber(FieldScanner& scanner) { readNumberItem(scanner, false); }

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
