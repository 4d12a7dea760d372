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
    const auto next = static_cast<std::size_t>(stop + 1 - scanner.buffer.data());
    if (*stop == '\r')
        return takeCrInPlace(scanner, next);
    commitTo(scanner, next, 0, false);
    // Mostly the next item begins right after the blank: then the tail
    // has nothing to take.
    const char after = scanner.buffer[next];
    if (*stop == ' ' && (next >= scanner.bufferEnd || after == ' ' || after == ',' || after == '\r'))
        takeTail(scanner);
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
float readNumberItem(FieldScanner& scanner, bool keepValue, bool* plain)
{
    if (scanner.plainRoutes)
        return plainRoute::readNumber(scanner, keepValue, plain);
    startItem(scanner);
    // Most numbers stand whole and plain in the buffer: read there, and
    // converted before the terminator is taken (taking it may refill the
    // buffer). Anything else, a LF or NUL inside, another character, the
    // end of the buffer, or a value that might stop the run, is read from
    // its start by the general collection.
    const char* itemStart = scanner.buffer.data() + readPosition(scanner);
    const char* bufferEnd = scanner.buffer.data() + scanner.bufferEnd;
    float value = 0;
    const char* stop = keepValue ? valueInPlace(itemStart, bufferEnd, value, plain)
                                 : endOfSafeNumber(itemStart, bufferEnd);
    if (stop != nullptr) {
        // An item read past unconverted: its text is the bytes up to its terminator.
        if (!keepValue && plain != nullptr)
            *plain = isPlainNumberText(std::string_view(itemStart, static_cast<std::size_t>(stop - itemStart)));
        takeNumberTerminator(scanner, stop);
        return value;
    }

    // A value beyond the single range would become an infinity; it is no
    // more a number of the format than one beyond the double range, and
    // stops the run the same way. The stop names the line the item began on.
    const long itemLine = scanner.line;
    std::string text; // LFs kept for the conversion, which ignores them
    if (collectItem(scanner, numberStops, &text, true) == ' ')
        takeTail(scanner);
    if (plain != nullptr)
        *plain = isPlainNumberText(text);
    try {
        value = singleFromNumber(numberFromText(text));
    } catch (RunStop& overflow) {
        overflow.fileName = scanner.fileName;
        overflow.line = itemLine;
        throw;
    }
    return keepValue ? value : 0.0f;
}

} // namespace scannerDetail

// The items walked where they stand, with one commit for the run: each is
// what readNumberItem takes by its plain digits and takeNumberTerminator
// after them, the tail included, and a CR is taken with its LF only when
// that LF is in the buffer too.
bool readPlainNumbers(FieldScanner& scanner, float* values, int count)
{
    if (scanner.plainRoutes)
        return false;
    const char* data = scanner.buffer.data();
    const char* end = data + scanner.bufferEnd;
    const char* p = data + readPosition(scanner);
    long lineEnds = 0;
    // A CR at cr ends a line, and a LF after it goes with it.
    const auto takeCr = [&](const char* cr) {
        if (cr + 1 >= end)
            return false;
        ++lineEnds;
        p = cr + 1 + (cr[1] == '\n' ? 1 : 0);
        return true;
    };
    for (int i = 0; i < count; ++i) {
        while (*p == ' ') // the byte after the buffer's data is no blank
            ++p;
        PlainDigits digits;
        const char* stop = scanPlainDigits(p, digits);
        if (digits.digitCount == 0 || digits.digitCount > 18 || stop >= end)
            return false;
        values[i] = valueOfPlainDigits(digits);
        p = stop + 1;
        if (*stop == ',')
            continue;
        if (*stop == '\r') {
            if (!takeCr(stop))
                return false;
            continue;
        }
        if (*stop != ' ')
            return false;
        // The tail: blanks, then a comma or a CR is taken with them.
        const char* after = p;
        while (*after == ' ')
            ++after;
        if (after >= end)
            return false;
        p = after;
        if (*after == ',')
            ++p;
        else if (*after == '\r' && !takeCr(after))
            return false;
    }
    commitTo(scanner, static_cast<std::size_t>(p - data), lineEnds, p[-1] == '\r');
    return true;
}

float readNumber(FieldScanner& scanner) { return readNumberItem(scanner, true); }

float readNumber(FieldScanner& scanner, bool& plain) { return readNumberItem(scanner, true, &plain); }

void skipNumber(FieldScanner& scanner) { readNumberItem(scanner, false); }

} // namespace talvoren
