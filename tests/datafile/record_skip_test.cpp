// skipItems reads past a whole record at once; it must take exactly the
// characters, count exactly the lines and make exactly the stops of the
// single-item skips, wherever the record lies in the buffer. And the reads
// into kept storage must give what the plain reads give.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datafile/field_scanner.h"
#include "platform/run_stop.h"
#include "test_support.h"

namespace talvoren {
namespace {

constexpr std::string_view sampleLayout = "tnnttnntnn";
constexpr std::string_view blockLayout = "tnnnnnnn";

void skipOneByOne(FieldScanner& scanner, std::string_view layout)
{
    for (const char item : layout) {
        if (item == 'n')
            skipNumber(scanner);
        else
            skipText(scanner);
    }
}

enum class Skip { OneByOne, ByLayout, ByCompiledLayout };

// The layouts the record readers skip with a layout fixed when compiling.
void skipCompiled(FieldScanner& scanner, std::string_view layout)
{
    if (layout == sampleLayout)
        skipItemsOf<'t', 'n', 'n', 't', 't', 'n', 'n', 't', 'n', 'n'>(scanner);
    else
        skipItemsOf<'t', 'n', 'n', 'n', 'n', 'n', 'n', 'n'>(scanner);
}

// What a scanner shows after the skip: the line, whether the last byte was a
// CR, and the next item read as raw text, or the stop the skip made.
std::string afterSkip(FieldScanner scanner, std::string_view layout, Skip how)
{
    try {
        if (how == Skip::ByLayout)
            skipItems(scanner, layout);
        else if (how == Skip::ByCompiledLayout)
            skipCompiled(scanner, layout);
        else
            skipOneByOne(scanner, layout);
    } catch (const RunStop& stop) {
        return "stop:" + stop.message + "@" + std::to_string(stop.line);
    }
    std::string state = std::to_string(scanner.line) + (lastWasCr(scanner) ? "cr|" : "|");
    if (!atEnd(scanner))
        state += readRestOfLine(scanner);
    return state;
}

// Records of both layouts, plain and with every case the item rules treat
// apart: quotes, blanks, exponents, overflow, LF, NUL, CR after LF, items
// over several lines, and records that end early.
const std::vector<std::string> records = {
    "1001A,4.40,1.15E-3,AF,45 mT,5.7,79.5,TH 300C,9.3,78.7\r\nNEXT,1",
    "1001A,4.40,1.15E-3,AF,45 mT,5.7,79.5,TH 300C,9.3,78.7\rNEXT,1",
    "1001A,4.40,1.15E-3,AF,45 mT,5.7,79.5,TH 300C,9.3,78.7,NEXT,1",
    "1001A,4.40,1.15E-3\r\nAF,45 mT,5.7,79.5\r\nTH 300C,9.3,78.7\r\nNEXT",
    "1002-I,2,121,5,38,261.2,-17.9,9\r\nNEXT,2",
    " 1002-I , 2 ,121 5,38,261.2 , -17.9,9 \r\nNEXT",
    "\"1001A\",4.40,1.15e-3,\"AF\" ,45 mT,5.7,79.5,TH 300C,9.3,78.7\r\nNEXT",
    "1001A,4.40,1.15E+30,AF,45 mT,5.7,79.5,TH 300C,9.3,78.7\r\nNEXT",
    "1001A,4.40,1E99,AF,45 mT,5.7,79.5,TH 300C,9.3,78.7\r\nNEXT",
    "1001A,4.40,1.15E-99,AF,45 mT,5.7,79.5,TH 300C,9.3,78.7\r\nNEXT",
    "1001A,4.40,9E38,AF,45 mT,5.7,79.5,TH 300C,9.3,1E39\r\nNEXT",
    "1001A,4.40,1.2.3E-3,AF,45 mT,5.7,79.5,TH 300C,-+9,78.7\r\nNEXT",
    "1001A,4.40,123456789012345678901234567890123456789,AF,x,5,7,T,9,7\r\nNEXT",
    "10\n01A,4.40,1.15E-3,A\0F,45 mT,5\n.7,79.5,TH\n\r 300C,9.3,78.7\r\nNEXT",
    "1001A,4.40,1.15E-3,AF,45 mT,5.7,79.5,TH 300C,9.3,78.7\r\n\r\nNEXT",
    "1001A,4.40,,,,,,,,\r\r\r\nNEXT",
    "1001A,&H1F,1.15D-3,AF,45 mT,5.7,79.5,TH 300C,9.3,78.7\r\nNEXT",
    "1001A,4.40,1.15E-3,AF,45 mT,5.7,79.5,TH 300C,9.3",
    "1001A,4.40,1.15E-3,AF,45 mT,5.7,79.5,TH 300C,9.3,78.7",
    "1001A,4.40,1.15E-3,AF,45 mT,5.7,79.5,TH 300C,9.3,78.7\r",
    "1001A,4.40,1.15E-3,AF,45 mT,5.7\x1a,79.5,TH 300C,9.3,78.7\r\nNEXT",
    "A very long name of a sample, well over sixty-four bytes in all of it,1,2,x,y,3,4,z,5,6\r\nNEXT",
    "  1001A \t ,  4.40,1.15E-3, \tAF ,45 mT  ,   ,-0,TH 300C \t,+9.,-.5\r\nNEXT",
    " B1 ,12,30, 5,-45,123.5,-12.3,-7\r\nNEXT",
    "B1,123456789012345678,1234567890123456789,.,-,+,0.000986,1E-45\r\nNEXT",
    "B1,12,30,5,-45,123.5,-12.3,-7 \r\nNEXT",
    "B1,12,30,5,-45,123.5,-12.3,-7\rNEXT,4",
    // The form the program writes: quoted texts, items separated by blanks
    // or single commas, and the shapes next to it that take another reading.
    "\"1001A\" 4.4 .00115 \"AF\" \"45 mT\",5.7,79.5 \"TH 300C\",9.3,78.7\r\n\"NEXT\" 1",
    "  \"1001A\" 4.4 .00115 \"AF\" \"45 mT\",5.7,79.5 \"TH 300C\",9.3,78.7 \r\nNEXT",
    "\"1001A\" 4.4 .00115 \"AF\" \"45 mT\",5.7,79.5 \"TH 300C\",9.3,78.7\rNEXT",
    "\"1001A\" 4.4 .00115 \"AF\" \"45 mT\",5.7,79.5 \"TH 300C\",9.3,78.7\r",
    "\"1001A\" 4.4 .00115 \"AF\" \"45 mT\",5.7,79.5 \"TH 300C\",9.3,78.7\r\n",
    "\"1001A\" 4.4 .00115 \"AF\" \"45 mT\",5.7,79.5 \"TH 300C\",9.3,78.7  \r\nNEXT",
    "\"1001A\" 4.4 .00115 \"AF\" \"45 mT\",5.7,79.5 \"TH 300C\",9.3,78.7 ,\r\nNEXT",
    "\"1001A\" 4.4 .00115 \"AF\" \"45 mT\",5.7,79.5 \"TH 300C\",9.3,78.7,\r\nNEXT",
    "\"1001A\" 4.4 .00115 \"AF\" \"45 mT\",5.7,79.5 \"TH 300C\",9.3,78.7 9 9\r\nNEXT",
    "\"1001A\" 4.4 .00115 \"AF\" \"45 mT\",5.7,79.5 \"TH 300C\",9.3\r\n78.7\r\nNEXT",
    "\"1001A\" 4.4 .00115 \"AF\"\r\n\"45 mT\",5.7,79.5 \"TH 300C\",9.3,78.7\r\nNEXT",
    "\"1001A\" 4.4 , .00115 \"AF\" \"45 mT\" ,5.7,,79.5 \"TH 300C\",9.3,78.7\r\nNEXT",
    "\"1001A\" 4.4 .00115 \"AF\"\"45 mT\",5.7,79.5 \"TH\t300C\",9.3,78.7\r\nNEXT",
    "\"1001A\" 4.4 .00115 \"A\nF\" \"45 mT\",5.7,79.5 \"TH 300C\",9.3,78.7\r\nNEXT",
    "\"1001A\" 4.4 .00115 \"AF\" \"45 mT\",5.7,79.5 \"TH 300C\",9.3,78.7\r\0\nNEXT",
    "\"1001A\" 4.4 .00115 AF \"45 mT\",5.7,79.5 \"TH 300C\",9.3,78.7\r\nNEXT",
    "\"1001A\" \"4.4\" .00115 \"AF\" \"45 mT\",5.7,79.5 \"TH 300C\",9.3,78.7\r\nNEXT",
    "\"1001A\" 4.4 1E39 \"AF\" \"45 mT\",5.7,-+.5/ \"TH 300C\",9.3,78.7\r\nNEXT",
    "\"1001A\" 4.4 123456789012345678901234567890123456789 \"AF\" \"\",5,79 \"T\",9,7\r\nNEXT",
    "\"1001A\" 4.4 12345678901234567890123456789012345678 \"AF\" \"\",5,79 \"T\",9,7\r\nNEXT",
    "\"A name of a sample that runs on and on, past one window of the walk and well past the next one\" 1 2 \"x\" "
    "\"y\" 3 4 \"z\" 5 6\r\nNEXT",
    "\"A name of a sample that runs on past one window\" 1 2 \"x\" \"y\" 3 4 \"z\" 5 6\r\nNEXT",
    "\"1002-I\" 2 121,5 38 261.2,-17.9 9 \r\n\"NEXT\"",
    "\"1002-I\" 2 121,5 38 261.2,-17.9 9\r\n\"NEXT\"",
};

TEST(SkipItems, TakesWhatTheSingleSkipsTake)
{
    for (const std::string_view layout : {sampleLayout, blockLayout}) {
        for (const std::string& record : records) {
            // Room after the text, as the blocks of a file have, and none.
            for (const std::string& text : {record, record + std::string(80, 'X')}) {
                const std::string single = afterSkip(scannerOverText(text, "d.dat"), layout, Skip::OneByOne);
                EXPECT_EQ(afterSkip(scannerOverText(text, "d.dat"), layout, Skip::ByLayout), single)
                    << layout << " over " << text;
                EXPECT_EQ(afterSkip(scannerOverText(text, "d.dat"), layout, Skip::ByCompiledLayout), single)
                    << layout << " compiled, over " << text;
            }
        }
    }
}

// A line of the form the program writes, of random items, then changed in
// up to three places by a byte that another reading takes apart (a quote,
// blank, comma, tab, LF, CR, NUL, exponent, slash, sign, point or digit),
// put in, put over another or taken out; now and then a number is made too
// long to be passed over unconverted. Most lines are still written ones,
// and the others lie just beside them.
std::string randomWrittenLine(std::mt19937& random, std::string_view layout)
{
    const auto below = [&random](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    static constexpr std::string_view texts[] = {"1001A", "AF", "45 mT", "TH 300C", "", "a,b", "E"};
    static constexpr std::string_view numbers[] = {"4.4", ".00115", "79.5", "-17.9", "9", "1986", "0", "+2.", "-.5"};
    static constexpr std::string_view oddBytes = std::string_view("\" ,\t\n\r\0E/-.9", 12);
    std::string line;
    for (std::size_t item = 0; item < layout.size(); ++item) {
        if (item > 0)
            line += below(2) == 0 ? ' ' : ',';
        if (layout[item] == 't')
            line += "\"" + std::string(texts[below(std::size(texts))]) + "\"";
        else
            line += below(20) == 0 ? std::string(36 + below(6), '9') : std::string(numbers[below(std::size(numbers))]);
    }
    line += below(4) == 0 ? " \r\n" : "\r\n";
    for (std::size_t change = below(4); change > 0; --change) {
        const std::size_t at = below(line.size());
        const char odd = oddBytes[below(oddBytes.size())];
        switch (below(3)) {
        case 0: line.insert(at, 1, odd); break;
        case 1: line[at] = odd; break;
        default: line.erase(at, 1); break;
        }
    }
    return line + "\"NEXT\" 1";
}

TEST(SkipItems, TakesWhatTheSingleSkipsTakeOnRandomWrittenLines)
{
    std::mt19937 random(20270103u);
    for (const std::string_view layout : {sampleLayout, blockLayout}) {
        for (int n = 0; n < 4000; ++n) {
            const std::string line = randomWrittenLine(random, layout);
            for (const std::string& text : {line, line + std::string(80, 'X')}) {
                const std::string single = afterSkip(scannerOverText(text, "d.dat"), layout, Skip::OneByOne);
                EXPECT_EQ(afterSkip(scannerOverText(text, "d.dat"), layout, Skip::ByCompiledLayout), single)
                    << layout << " compiled, over " << text;
            }
        }
    }
}

// The file is read in blocks of 64 KiB: a record is placed across the end
// of the first block at every offset, so that each of its bytes in turn is
// the last of the block. A line of filler comes before it; returns its length.
std::size_t placeAcrossBlockEnd(const std::string& file, const std::string& record, std::size_t before)
{
    constexpr std::size_t blockBytes = 64 * 1024;
    const std::size_t lead = blockBytes - record.size() + before - 2;
    std::string bytes(lead - 2, 'L');
    bytes += "\r\n";
    bytes += record;
    testing::writeFileBytes(file, bytes);
    return lead;
}

TEST(SkipItems, TakesWhatTheSingleSkipsTakeAcrossBlockEnds)
{
    const testing::TempDir dir;
    const std::string file = (dir / "blocks.dat").string();
    const std::string written = "\"1001A\" 4.4 .00115 \"AF\" \"45 mT\",5.7,79.5 \"TH 300C\",9.3,78.7\r\n\"NEXT\"";
    for (const std::string& record : {records[0], records[3], records[5], records[14], written}) {
        for (std::size_t before = 0; before <= record.size() + 1; ++before) {
            const std::size_t lead = placeAcrossBlockEnd(file, record, before);
            const auto after = [&](Skip how) {
                FieldScanner scanner = openScanner(file);
                skipLine(scanner);
                const std::string state = afterSkip(std::move(scanner), sampleLayout, how);
                return state;
            };
            const std::string single = after(Skip::OneByOne);
            EXPECT_EQ(after(Skip::ByLayout), single) << record << " from " << lead;
            EXPECT_EQ(after(Skip::ByCompiledLayout), single) << record << " compiled, from " << lead;
        }
    }
}

// What the reads of a record give, item by item or where the record
// stands: every text and number, then the scanner's state as afterSkip
// shows it, or the stop. readInPlace counts the records read in place.
template <char... items>
std::string afterRead(FieldScanner scanner, bool inPlace, std::size_t& readInPlace)
{
    static constexpr char layout[] = {items...};
    constexpr auto textCount = static_cast<std::size_t>(std::count(std::begin(layout), std::end(layout), 't'));
    std::array<std::string_view, textCount> views;
    std::array<float, sizeof layout - textCount> numbers{};
    std::vector<std::string> texts;
    try {
        if (inPlace && readPlainItemsOf<items...>(scanner, views.data(), numbers.data())) {
            ++readInPlace;
            texts.assign(views.begin(), views.end());
        } else {
            std::size_t n = 0;
            for (const char item : layout) {
                if (item == 't')
                    texts.push_back(readText(scanner));
                else
                    numbers[n++] = readNumber(scanner);
            }
        }
    } catch (const RunStop& stop) {
        return "stop:" + stop.message + "@" + std::to_string(stop.line);
    }
    std::string got;
    for (const std::string& text : texts)
        got += "[" + text + "]";
    for (const float number : numbers)
        got += std::to_string(std::bit_cast<std::uint32_t>(number)) + ";";
    got += std::to_string(scanner.line) + (lastWasCr(scanner) ? "cr|" : "|");
    if (!atEnd(scanner))
        got += readRestOfLine(scanner);
    return got;
}

TEST(ReadPlainItems, GivesWhatTheSingleReadsGive)
{
    std::size_t readInPlace = 0;
    std::size_t unused = 0;
    for (const std::string& record : records) {
        for (const std::string& text : {record, record + std::string(80, 'X')}) {
            EXPECT_EQ((afterRead<'t', 'n', 'n', 't', 't', 'n', 'n', 't', 'n', 'n'>(scannerOverText(text), true, readInPlace)),
                      (afterRead<'t', 'n', 'n', 't', 't', 'n', 'n', 't', 'n', 'n'>(scannerOverText(text), false, unused)))
                << "sample layout over " << text;
            EXPECT_EQ((afterRead<'t', 'n', 'n', 'n', 'n', 'n', 'n', 'n'>(scannerOverText(text), true, readInPlace)),
                      (afterRead<'t', 'n', 'n', 'n', 'n', 'n', 'n', 'n'>(scannerOverText(text), false, unused)))
                << "block layout over " << text;
        }
    }
    EXPECT_GT(readInPlace, 5u); // the plain records were read where they stand
}

// One scanner reads many records where they stand and remembers the values
// of their short numbers by their bytes: numbers that come back, numbers
// that differ in one byte or only in length, and numbers too long to be
// remembered must all read as the single reads read them.
TEST(ReadPlainItems, RemembersNumbersByTheirBytesWithoutMixingThemUp)
{
    const std::vector<std::string> numbers = {"4.40", "4.4",  "4.41", "-4.40", "+4.40", "04.40", "1.15E-3", "1.15E-30",
                                              "1.15e-3", "7",  "77",   "777",   "7777",  "77777", "777777", "7777777",
                                              "77777777", ".5", "-.5", "5.",    "-",     ".",     "",       "0",
                                              "-0",     "9.3", "93",   "3.9",   "123456789012345678"};
    std::string text;
    std::uint32_t mix = 12345;
    // Half of the numbers come from the list, half are fresh: more of them
    // than the memo has slots, so that slots are taken over.
    const auto pick = [&] {
        mix = mix * 1103515245u + 12345u;
        if ((mix >> 31) != 0)
            return numbers[(mix >> 16) % numbers.size()];
        std::string fresh = std::to_string((mix >> 8) % 100000);
        fresh.insert(fresh.size() - std::min<std::size_t>(fresh.size(), (mix >> 4) % 4), ".");
        return fresh;
    };
    for (int record = 0; record < 12000; ++record) {
        text += "S" + std::to_string(record) + "," + pick() + "," + pick() + ",AF,45 mT," + pick() + "," + pick() +
                ",TH," + pick() + "," + pick() + "\r\n";
        // Spread the records over the window so that numbers also stand
        // near its end, where they are not remembered.
        text += std::string(static_cast<std::size_t>(record % 7), ' ');
    }
    text += "END\r\n";
    FieldScanner inPlace = scannerOverText(text);
    FieldScanner single = scannerOverText(text);
    const auto readByItems = [](FieldScanner& scanner, std::array<float, 6>& values) {
        std::size_t n = 0;
        for (const char item : std::string_view("tnnttnntnn")) {
            if (item == 't')
                (void)readText(scanner);
            else
                values[n++] = readNumber(scanner);
        }
    };
    std::size_t readInPlace = 0;
    for (int record = 0; record < 12000; ++record) {
        std::array<std::string_view, 4> texts;
        std::array<float, 6> got{};
        if (readPlainItemsOf<'t', 'n', 'n', 't', 't', 'n', 'n', 't', 'n', 'n'>(inPlace, texts.data(), got.data()))
            ++readInPlace;
        else
            readByItems(inPlace, got);
        std::array<float, 6> expected{};
        readByItems(single, expected);
        for (std::size_t k = 0; k < 6; ++k)
            EXPECT_EQ(std::bit_cast<std::uint32_t>(got[k]), std::bit_cast<std::uint32_t>(expected[k]))
                << "record " << record << ", number " << k;
        ASSERT_EQ(inPlace.line, single.line);
        ASSERT_EQ(readPosition(inPlace), readPosition(single));
    }
    EXPECT_GT(readInPlace, 8000u);
}

// Placed across the end of the first block at every offset, as the skips are.
TEST(ReadPlainItems, GivesWhatTheSingleReadsGiveAcrossBlockEnds)
{
    const testing::TempDir dir;
    const std::string file = (dir / "blocks.dat").string();
    std::size_t readInPlace = 0;
    for (const std::string& record : {records[0], records[1], records[25]}) {
        for (std::size_t before = 0; before <= record.size() + 1; ++before) {
            const std::size_t lead = placeAcrossBlockEnd(file, record, before);
            const auto after = [&](bool inPlace) {
                FieldScanner scanner = openScanner(file);
                skipLine(scanner);
                return afterRead<'t', 'n', 'n', 't', 't', 'n', 'n', 't', 'n', 'n'>(std::move(scanner), inPlace,
                                                                                    readInPlace);
            };
            const std::string single = after(false);
            EXPECT_EQ(after(true), single) << record << " from " << lead;
        }
    }
    EXPECT_GT(readInPlace, 0u);
}

// Where readTextStart leaves the scanner, and what it read, or its stop.
std::string textStartReading(const std::string& text, bool intoStorage)
{
    std::string result;
    try {
        FieldScanner scanner = scannerOverText(text);
        if (intoStorage) {
            char out[3] = {};
            const std::size_t size = readTextStartInto(scanner, out, 3);
            result = std::string(out, size);
        } else {
            result = readTextStart(scanner, 3);
        }
        result += "|" + std::to_string(scanner.line) + (lastWasCr(scanner) ? "cr|" : "|");
        result += atEnd(scanner) ? "" : readRestOfLine(scanner);
    } catch (const RunStop& stop) {
        result = "stop:" + stop.message;
    }
    return result;
}

// Every text of up to four characters from letters, quotes, blanks, commas,
// line ends and NUL, alone and with more to read after it.
TEST(ReadTextStartInto, IsReadTextStartForEveryShortText)
{
    const std::string alphabet{"AMb\" ,\r\n\0", 9};
    const std::vector<std::string> texts = testing::everyTextOf(alphabet, 4);
    for (const std::string& text : texts) {
        for (const std::string& whole : {text, text + "\" ,1\r\nNEXT", text + "O,1" + std::string(80, 'X')})
            EXPECT_EQ(textStartReading(whole, true), textStartReading(whole, false)) << ::testing::PrintToString(whole);
    }
}

TEST(ReadTextStartInto, IsReadTextStart)
{
    const std::vector<std::string> starts = {
        "AMO,1",  "amo,1", "AMOS,1", "AM ,1",  " AMO,1", "AM\r\n1", "\"SIT\" 1", "A,1",
        ",1",     "",      "AB",     "AMO",    "AM\nO,1", "1AB,1",  "AMO\r\n",   "ÁMO,1",
        "\"SITIO\" 1", "\"SI\",1", "\"\",1", "\"SIT\"  ,1", "\"SIT\"\r\n1", "\"SIT\"x", "\"S\nIT\" 1", "\"SIT",
        "\"S\0IT\" 1", "\"SIT\"\r", " \"SIT\" \r\n",
    };
    for (const std::string& text : starts) {
        std::string expected, got;
        try {
            FieldScanner a = scannerOverText(text);
            expected = readTextStart(a, 3);
            expected += "|" + std::to_string(a.line) + "|";
            expected += atEnd(a) ? "" : readRestOfLine(a);
        } catch (const RunStop& stop) {
            expected = "stop:" + stop.message;
        }
        try {
            FieldScanner b = scannerOverText(text);
            char out[3] = {};
            const std::size_t size = readTextStartInto(b, out, 3);
            got = std::string(out, size);
            got += "|" + std::to_string(b.line) + "|";
            got += atEnd(b) ? "" : readRestOfLine(b);
        } catch (const RunStop& stop) {
            got = "stop:" + stop.message;
        }
        EXPECT_EQ(got, expected) << text;
    }
}

TEST(ReadTextInto, ReplacesWhatTheStringHeld)
{
    for (const std::string text : {"\"ab\nc\",x", "ab\ncd,x", "plain,x", "\"q\",x", ",x"}) {
        FieldScanner a = scannerOverText(text);
        FieldScanner b = scannerOverText(text);
        std::string kept = "an earlier and much longer sample list";
        readTextInto(b, kept);
        const std::string fresh = readText(a);
        EXPECT_EQ(kept, fresh) << text;
        EXPECT_EQ(readRestOfLine(b), readRestOfLine(a)) << text;
    }
}

} // namespace
} // namespace talvoren
