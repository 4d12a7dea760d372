// The reads that keep nothing (skipText, skipNumber, readTextStart) and the
// in-place number reading: each must take exactly the characters, and make
// exactly the stops, of the full reads.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datafile/field_scanner.h"
#include "datafile/number_conversion.h"
#include "platform/run_stop.h"

namespace talvoren {
namespace {

// What is left after one item: the rest of the line read raw, the line
// number, or the stop that the item made.
std::string afterOneItem(const std::string& bytes, void (*read)(FieldScanner&))
{
    FieldScanner scanner = scannerOverText(bytes, "data.txt");
    try {
        read(scanner);
    } catch (const RunStop& stop) {
        return "stop:" + stop.message + "@" + std::to_string(stop.line);
    }
    const long line = scanner.line;
    std::string rest;
    while (!atEnd(scanner))
        rest += readChars(scanner, 1);
    return std::to_string(line) + "|" + rest;
}

// Items of every shape the rules tell apart, each followed by more text.
const std::vector<std::string> itemShapes = {
    "12.5,next",         "  -0.25 , next",    "7\r\nnext",        "7 \r\nnext",
    "1.15E-3,next",      "1E999,next",        "9E38 next",        "3\n4,next",
    "\"12\",next",       "5\r\n\r7,next",     "1\t2,next",        "&H1F,next",
    ",next",             "\r\nnext",          "1.2.3,next",       "12345678901234567890123,next",
    "name text ,next",   "\"quoted, text\"  ,next", "\"x\" y,next",  " \t\"inner\" rest,next",
    "ab\ncd,next",       "ab\n\rcd\r\nnext",  "a\0b,next",        "\"open",
    "last",              "",                  "   ",              "-\r\n",
};

TEST(SkipText, TakesWhatReadTextTakes)
{
    for (const std::string& shape : itemShapes) {
        EXPECT_EQ(afterOneItem(shape, [](FieldScanner& s) { skipText(s); }),
                  afterOneItem(shape, [](FieldScanner& s) { readText(s); }))
            << "item " << shape;
    }
}

TEST(SkipNumber, TakesAndStopsAsReadNumberDoes)
{
    for (const std::string& shape : itemShapes) {
        EXPECT_EQ(afterOneItem(shape, [](FieldScanner& s) { skipNumber(s); }),
                  afterOneItem(shape, [](FieldScanner& s) { readNumber(s); }))
            << "item " << shape;
    }
}

TEST(ReadTextStart, IsTheStartOfTheText)
{
    for (const std::string& shape : itemShapes) {
        std::string full, start, error;
        try {
            FieldScanner a = scannerOverText(shape);
            full = readText(a);
            FieldScanner b = scannerOverText(shape);
            start = readTextStart(b, 3);
        } catch (const RunStop& stop) {
            error = stop.message;
        }
        EXPECT_EQ(start, full.substr(0, 3)) << "item " << shape << " " << error;
    }
}

// Long enough for the eight-byte reading of short numbers, which the plain
// texts below are too short for: both must give the same.
TEST(NumberFromText, ShortFormsReadInPlaceAsCharacterByCharacter)
{
    const std::vector<std::string> numbers = {
        "0",        "-0",        "+7",       "1986",     "0.05",      "-71.2",    "168.9",     "1234567.7654321",
        "12345678", "1.12345678", ".5",      "5.",       "-.",        "1.15E-3",  "2E+5",      "3d2",
        "4e",       "4E-",       "1E99999",  "1E123456", "1.5E-45",   "7E-46",    "0.000E5",   "-1e-400",
        "9.9E38",   "3.4028235E38", "00001.1000", "1..2",  "1.2.3",     "+-3",      "12x",       "1E5x",
    };
    for (const std::string& number : numbers) {
        const std::string padded = number + std::string(32, '~');
        double shortRead = 0;
        double inPlace = 0;
        std::string shortStop, inPlaceStop;
        try {
            shortRead = numberFromText(number);
        } catch (const RunStop& stop) {
            shortStop = stop.message;
        }
        try {
            inPlace = numberFromText(padded);
        } catch (const RunStop& stop) {
            inPlaceStop = stop.message;
        }
        EXPECT_EQ(inPlaceStop, shortStop) << number;
        EXPECT_EQ(std::memcmp(&inPlace, &shortRead, sizeof inPlace), 0) << number;

        ScannedNumber scanned, passed;
        const char* end = padded.data() + padded.size();
        EXPECT_EQ(passPlainNumber(padded.data(), end, passed), scanPlainNumber(padded.data(), end, scanned))
            << number;
        EXPECT_EQ(scanPlainNumber(padded.data(), end, scanned), scanPlainNumberByCharacter(padded.data(), end, passed))
            << number;
    }
}

} // namespace
} // namespace talvoren
