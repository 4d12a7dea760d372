// Reading number items one at a time: in place where a number stands
// plain and whole in the buffer, otherwise collected and converted by the
// general rules, which also make the stops for values out of range.
#include "datafile/field_scanner.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "datafile/number_conversion.h"
#include "datafile/plain_items.h"
#include "datafile/plain_numbers.h"
#include "datafile/scanner_bytes.h"
#include "platform/run_stop.h"

namespace talvoren {

using namespace scannerDetail;

namespace {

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

} // namespace

namespace scannerDetail {

// Shared with the walks through plain_numbers.h, which says what it tells.
bool certainlyInRange(const ScannedNumber& number)
{
    return number.digits <= (std::uint64_t{1} << 53) && number.powerOfTen >= -22 && number.powerOfTen <= 22;
}

// A numeric item; its value when keepValue, otherwise 0 (but a value that
// would stop the run with "Overflow" stops it all the same).
float readNumberItem(FieldScanner& scanner, bool keepValue)
{
    if (scanner.plainRoutes)
        return plainRoute::readNumber(scanner, keepValue);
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

} // namespace scannerDetail

float readNumber(FieldScanner& scanner) { return readNumberItem(scanner, true); }

void skipNumber(FieldScanner& scanner) { readNumberItem(scanner, false); }

} // namespace talvoren
