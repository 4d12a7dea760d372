// Numbers made only of a sign, digits and a point are read where they stand
// in the scanner's buffer: the value must be that of the general conversion
// of the same text, and the terminator and its tail taken as for any number.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datafile/field_scanner.h"
#include "datafile/number_conversion.h"
#include "platform/run_stop.h"
#include "test_support.h"

namespace talvoren {
namespace {

// The value of the general conversion, or the stop it makes.
std::string convertedText(const std::string& text)
{
    try {
        const float value = singleFromNumber(numberFromText(text));
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return std::to_string(bits);
    } catch (const RunStop& stop) {
        return "stop:" + stop.message;
    }
}

// One item read from bytes, then what follows it: the value's bits (or the
// stop), the line reached and the next item.
std::string readThenNext(const std::string& bytes, bool keep)
{
    FieldScanner scanner = scannerOverText(bytes, "data.txt");
    std::string result;
    try {
        if (keep) {
            const float value = readNumber(scanner);
            std::uint32_t bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            result = std::to_string(bits);
        } else {
            skipNumber(scanner);
        }
    } catch (const RunStop& stop) {
        return "stop:" + stop.message + "@" + std::to_string(stop.line);
    }
    result += "|" + std::to_string(scanner.line) + "|" + readText(scanner);
    return result;
}

const std::vector<std::string> plainNumbers = {
    "0",    "-0",  "-0.0", "7",  "+7",  "61",  "-19.5", "255.5", "0.05", ".5",  "5.",  "-",  ".",
    "-.",   "+",   "00012.500",  "123456789012345", "1234567890123.45", "1234567890123456",
    "-12345678901234.567",       "123456789012345678", "1234567890123456789", "0.1234567890123456789",
    "3.4028235", "1.2.3", "1-2", "+-3",
    std::string(38, '9'), std::string(39, '9'), "-" + std::string(38, '9'), "1" + std::string(39, '0'),
    std::string(40, '0') + "1",
};

const std::vector<std::string> terminators = {",", " ,", "  \r\n", "\r\n", "\r", " "};

TEST(PlainNumberItems, ValueIsThatOfTheGeneralConversion)
{
    for (const std::string& number : plainNumbers) {
        for (const std::string& end : terminators) {
            const std::string got = readThenNext(number + end + "next,", true);
            const std::string converted = convertedText(number);
            const long line = end.find('\r') != std::string::npos ? 2 : 1;
            if (converted.rfind("stop:", 0) == 0)
                EXPECT_EQ(got, converted + "@1") << number << " then " << end.size() << " bytes";
            else
                EXPECT_EQ(got, converted + "|" + std::to_string(line) + "|next") << number;
        }
    }
}

TEST(PlainNumberItems, SkippingStopsExactlyWhereReadingStops)
{
    for (const std::string& number : plainNumbers) {
        for (const std::string& end : terminators) {
            const std::string bytes = number + end + "next,";
            std::string read = readThenNext(bytes, true);
            if (read.rfind("stop:", 0) != 0)
                read.erase(0, read.find('|'));
            EXPECT_EQ(readThenNext(bytes, false), read) << number;
        }
    }
}

// The item runs to the end of the data, or is cut by a Ctrl-Z: the walk in
// place must not read past what the data holds.
TEST(PlainNumberItems, ItemAtTheEndOfTheData)
{
    for (const std::string& tail : {std::string{}, std::string("\x1A") + "99,"}) {
        FieldScanner scanner = scannerOverText("1,25.5" + tail);
        EXPECT_EQ(readNumber(scanner), 1.0f);
        EXPECT_EQ(readNumber(scanner), 25.5f);
        EXPECT_TRUE(atEnd(scanner));
        FieldScanner skipping = scannerOverText("1,25.5" + tail);
        skipNumber(skipping);
        skipNumber(skipping);
        EXPECT_TRUE(atEnd(skipping));
    }
}

// A CR ending a number as the last byte of a block: its LF comes with the
// next block and still belongs to the same line end.
TEST(PlainNumberItemsFile, LineEndSplitByTheBlock)
{
    constexpr std::size_t block = 64 * 1024;
    std::string bytes;
    while (bytes.size() < block - 8)
        bytes += "1,";
    bytes.resize(block - 8, ',');
    bytes += "1234567\r\n89\r\n";
    ASSERT_EQ(bytes[block - 1], '\r');
    for (const bool keep : {true, false}) {
        testing::TempDir dir;
        testing::writeFileBytes(dir / "split.dat", bytes);
        FieldScanner scanner = openScanner((dir / "split.dat").string());
        while (scanner.line == 1 && !atEnd(scanner)) {
            if (keep)
                readNumber(scanner);
            else
                skipNumber(scanner);
        }
        EXPECT_EQ(scanner.line, 2);
        EXPECT_EQ(readNumber(scanner), 89.0f);
        EXPECT_EQ(scanner.line, 3);
        EXPECT_TRUE(atEnd(scanner));
        closeScanner(scanner);
    }
}

} // namespace
} // namespace talvoren
