#include "datafile/record_layouts.h"

#include <cmath>

#include "datafile/field_scanner.h"
#include "datafile/number_conversion.h"
#include "datafile/plain_items.h"
#include "datafile/plain_numbers.h"
#include "datafile/scanner_bytes.h"

namespace talvoren {

CollectionItems readCollectionItems(FieldScanner& scanner)
{
    CollectionItems items;
    items.title1 = readText(scanner);
    items.number = readNumber(scanner);
    items.title2 = readText(scanner);
    return items;
}

namespace {

// The number items first to last of a record into numbers[first] on,
// their forms noted by item number: mostly the run stands plain in the
// buffer and is read there in one go, otherwise item by item.
void readNumberRun(FieldScanner& scanner, float* numbers, int first, int last, NotPlainItems& notPlain)
{
    if (readPlainNumbers(scanner, numbers + first, last - first + 1))
        return;
    for (int item = first; item <= last; ++item) {
        bool plain = false;
        numbers[item] = readNumber(scanner, plain);
        notPlain.note(plain, item);
    }
}

} // namespace

// A SIT record is read in four groups: number and date, latitude, longitude,
// two further values. The degrees items are raw texts because their sign is
// taken from their first character and the rewrite writes them as read.
SiteItems readSiteItems(FieldScanner& scanner)
{
    SiteItems items;
    float numbers[13] = {}; // items 1 to 12, the degrees' places unused
    NotPlainItems notPlain; // not asked for here
    readNumberRun(scanner, numbers, 1, 4, notPlain);
    items.latDegreesText = readDegreesText(scanner);
    readNumberRun(scanner, numbers, 6, 7, notPlain);
    items.lonDegreesText = readDegreesText(scanner);
    readNumberRun(scanner, numbers, 9, 12, notPlain);
    items.siteNumber = numbers[1];
    items.day = numbers[2];
    items.month = numbers[3];
    items.year = numbers[4];
    items.latMinutes = numbers[6];
    items.latSeconds = numbers[7];
    items.lonMinutes = numbers[9];
    items.lonSeconds = numbers[10];
    items.further1 = numbers[11];
    items.further2 = numbers[12];
    return items;
}

SitePlaceItems readSitePlaceItems(FieldScanner& scanner)
{
    SitePlaceItems items;
    // The numbers of items 1 to 12 (the degrees' places unused), read in
    // the runs between the degrees texts.
    float numbers[13] = {};
    const auto run = [&](int first, int last) { readNumberRun(scanner, numbers, first, last, items.notPlain); };
    const auto degrees = [&](int item, DegreesItem& degreesItem) {
        readDegreesItem(scanner, degreesItem);
        items.notPlain.note(degreesItem.plainNumber, item);
    };
    run(1, 4); // the site number, then the date, read for its form only
    degrees(5, items.latDegrees);
    run(6, 7);
    degrees(8, items.lonDegrees);
    run(9, 12);
    items.siteNumber = numbers[1];
    items.latMinutes = numbers[6];
    items.latSeconds = numbers[7];
    items.lonMinutes = numbers[9];
    items.lonSeconds = numbers[10];
    items.further1 = numbers[11];
    items.further2 = numbers[12];
    return items;
}

void readBlockItems(FieldScanner& scanner, BlockItems& items)
{
    items.plain = readPlainItemsOf<'t', 'n', 'n', 'n', 'n', 'n', 'n', 'n'>(scanner, &items.name, items.values.data());
    if (items.plain)
        return;
    items.storage = readText(scanner);
    items.name = items.storage;
    for (float& value : items.values)
        value = readNumber(scanner);
}

void readSampleItems(FieldScanner& scanner, SampleItems& items)
{
    std::array<std::string_view, 4> texts;
    std::array<float, 6> numbers{};
    items.plain = readPlainItemsOf<'t', 'n', 'n', 't', 't', 'n', 'n', 't', 'n', 'n'>(scanner, texts.data(), numbers.data());
    if (!items.plain) {
        const auto text = [&](std::size_t i) {
            items.storage[i] = readText(scanner);
            texts[i] = items.storage[i];
        };
        text(0);
        numbers[0] = readNumber(scanner);
        numbers[1] = readNumber(scanner);
        text(1);
        text(2);
        numbers[2] = readNumber(scanner);
        numbers[3] = readNumber(scanner);
        text(3);
        numbers[4] = readNumber(scanner);
        numbers[5] = readNumber(scanner);
    }
    items.name = texts[0];
    items.text4 = texts[1];
    items.text5 = texts[2];
    items.text8 = texts[3];
    items.value2 = numbers[0];
    items.value3 = numbers[1];
    items.value6 = numbers[2];
    items.value7 = numbers[3];
    items.value9 = numbers[4];
    items.value10 = numbers[5];
}

// The layouts as skipItems reads them: 't' a text, 'n' a number.
void skipBlockItems(FieldScanner& scanner) { skipItemsOf<'t', 'n', 'n', 'n', 'n', 'n', 'n', 'n'>(scanner); }

void skipSampleItems(FieldScanner& scanner) { skipItemsOf<'t', 'n', 'n', 't', 't', 'n', 'n', 't', 'n', 'n'>(scanner); }

namespace {

// A quoted text item that stands whole in the buffer with no NUL or line
// end in it, and its tail, read into text where it stands, as readTextInto
// reads it; false, with nothing taken, for any other item.
bool readQuotedTextInPlace(FieldScanner& scanner, std::string& text)
{
    if (scanner.plainRoutes)
        return false;
    const char* data = scanner.buffer.data();
    const char* end = data + scanner.bufferEnd;
    const char* p = data + readPosition(scanner);
    while (*p == ' ') // the byte after the buffer's data is no blank
        ++p;
    if (*p != '"')
        return false;
    const char* close = scannerDetail::endOfQuotedRun(p + 1, data + scanner.buffer.size());
    if (close >= end || *close != '"')
        return false;
    // The tail: blanks, then a comma, or a CR and the LF of a CR LF pair.
    const char* next = close + 1;
    while (*next == ' ')
        ++next;
    if (next >= end)
        return false;
    long lineEnds = 0;
    if (*next == ',') {
        ++next;
    } else if (*next == '\r') {
        if (next + 1 >= end)
            return false;
        lineEnds = 1;
        next += next[1] == '\n' ? 2 : 1;
    }
    text.assign(p + 1, close);
    scannerDetail::commitTo(scanner, static_cast<std::size_t>(next - data), lineEnds, next[-1] == '\r');
    return true;
}

} // namespace

void readSiteMeanItemsInto(FieldScanner& scanner, SiteMeanItems& items)
{
    items.notPlain = {};
    float numbers[4] = {};
    readNumberRun(scanner, numbers, 1, 3, items.notPlain);
    items.declination = numbers[1];
    items.inclination = numbers[2];
    items.alpha95 = numbers[3];
    if (!readQuotedTextInPlace(scanner, items.sampleList))
        readTextInto(scanner, items.sampleList);
}

// Blanks before the text are dropped; the first other character starts it
// whatever it is (even a comma or a line end), and the text then runs through
// the next comma. So an empty degrees field swallows the minutes after it.
std::string readDegreesText(FieldScanner& scanner)
{
    if (scanner.plainRoutes)
        return plainRoute::readDegreesText(scanner);
    // Most such texts stand in the buffer with no line end among them:
    // taken there at once, as the character walk below would take them.
    const char* data = scanner.buffer.data();
    std::size_t first = readPosition(scanner);
    while (first < scanner.bufferEnd && data[first] == ' ')
        ++first;
    if (first < scanner.bufferEnd && data[first] != '\r' && data[first] != '\n') {
        std::size_t last = first + 1;
        while (last < scanner.bufferEnd && data[last] != ',' && data[last] != '\r' && data[last] != '\n')
            ++last;
        if (last < scanner.bufferEnd && data[last] == ',') {
            scannerDetail::commitTo(scanner, last + 1, 0, false);
            return std::string(data + first, last + 1 - first);
        }
    }
    char c = readChar(scanner);
    while (c == ' ')
        c = readChar(scanner);
    std::string text(1, c);
    do {
        c = readChar(scanner);
        text += c;
    } while (c != ',');
    return text;
}

std::string_view degreesNumberPart(std::string_view degreesText)
{
    std::string_view part = degreesText.substr(0, degreesText.empty() ? 0 : degreesText.size() - 1);
    while (!part.empty() && ignoredInNumbers(part.front()))
        part.remove_prefix(1);
    while (!part.empty() && ignoredInNumbers(part.back()))
        part.remove_suffix(1);
    return part;
}

namespace {

// The sign and the form of a degrees text, from the part that holds its number.
void noteSignAndForm(DegreesItem& item, std::string_view degreesText)
{
    const std::string_view part = degreesNumberPart(degreesText);
    item.negative = !part.empty() && part.front() == '-';
    item.plainNumber = isPlainNumberText(part);
}

float coordinateOf(double degrees, bool southOrWest, float minutes, float seconds)
{
    auto magnitude = static_cast<float>(std::fabs(degrees) + static_cast<double>(minutes) / 60.0 +
                                        static_cast<double>(seconds) / 3600.0);
    return southOrWest ? -magnitude : magnitude;
}

} // namespace

void readDegreesItem(FieldScanner& scanner, DegreesItem& item)
{
    if (scanner.plainRoutes) {
        item.text = plainRoute::readDegreesText(scanner);
        noteSignAndForm(item, item.text);
        item.scanned = false;
        item.plain = true;
        return;
    }
    const char* data = scanner.buffer.data();
    const char* end = data + scanner.bufferEnd;
    const char* text = data + readPosition(scanner);
    while (text < end && *text == ' ')
        ++text;
    // Most such fields are a number and its comma: a reading of the number
    // as numberFromText reads a text that begins with neither an ampersand
    // nor a character it passes over, stopped by a comma after the first
    // character, has found the comma that ends the text; none of the
    // characters it passed is a line end. Nothing after the stop counts.
    // Kept scanned, the number needs no numberFromText with the coordinate:
    // that saves about 5 % of the first pass over the 100 MB file of the
    // benchmarks (medians of 380 against 400 ms).
    // Mostly, too, the number is plain digits, which need no second look
    // for their form; at most 15 of them are an exact double, so that the
    // scanned number made of them rounds once to what the scan's would.
    scannerDetail::PlainDigits digits;
    const char* digitsEnd = scannerDetail::scanPlainDigits(text, digits);
    if (digits.digitCount > 0 && digits.digitCount <= 15 && digitsEnd < end && *digitsEnd == ',') {
        item.negative = digits.negative;
        item.plainNumber = true;
        item.number = ScannedNumber{digits.negative, digits.digits, -digits.fractionCount};
        item.scanned = true;
        scannerDetail::commitTo(scanner, static_cast<std::size_t>(digitsEnd + 1 - data), 0, false);
        return;
    }
    if (text < end && *text != '&' && !ignoredInNumbers(*text)) {
        const char* stop = scanPlainNumber(text, end, item.number);
        if (stop > text && stop < end && *stop == ',') {
            // Mostly a plain number up to the comma, with nothing around it.
            if (isPlainNumberText(std::string_view(text, static_cast<std::size_t>(stop - text)))) {
                item.negative = *text == '-';
                item.plainNumber = true;
            } else {
                noteSignAndForm(item, std::string_view(text, static_cast<std::size_t>(stop + 1 - text)));
            }
            item.scanned = true;
            scannerDetail::commitTo(scanner, static_cast<std::size_t>(stop + 1 - data), 0, false);
            return;
        }
    }
    item.scanned = false;
    item.text = readDegreesText(scanner); // kept for numberFromText
    noteSignAndForm(item, item.text);
}

float siteCoordinate(const std::string& degreesText, float minutes, float seconds)
{
    const std::string_view part = degreesNumberPart(degreesText);
    const bool southOrWest = !part.empty() && part.front() == '-';
    return coordinateOf(numberFromText(degreesText), southOrWest, minutes, seconds);
}

float siteCoordinate(const DegreesItem& degrees, float minutes, float seconds)
{
    if (degrees.plain)
        return coordinateOf(plainRoute::numberFromText(degrees.text), degrees.negative, minutes, seconds);
    const double value = degrees.scanned ? valueOfScanned(degrees.number) : numberFromText(degrees.text);
    return coordinateOf(value, degrees.negative, minutes, seconds);
}

std::string recordTagOf(const std::string& firstField)
{
    std::string tag = firstField.substr(0, 3);
    for (char& c : tag) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return tag;
}

} // namespace talvoren
