// The numbers of SIT and MED records, and a MED record's sample list, are
// mostly read where they stand, a run of items at a time. Whatever the bytes
// in and around the items, and wherever a block of the file ends, the
// readings of the first pass and the rewrite must give what the plain route
// gives item by item: the
// values to the bit, the items noted as not plain, the sample list, the same
// stops, and the scanner left at the same place, line and line-end state.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "datafile/field_scanner.h"
#include "datafile/record_layouts.h"
#include "platform/run_stop.h"
#include "test_support.h"

namespace talvoren {
namespace {

using namespace std::string_literals;

std::string bitsOf(float x) { return std::to_string(std::bit_cast<std::uint32_t>(x)) + " "; }

std::string notPlainText(const NotPlainItems& notPlain)
{
    return "not plain " + std::to_string(notPlain.count) + " from " + std::to_string(notPlain.firstItem) + " ";
}

// Where the scanner stands: its line, whether the last byte was a CR, and
// the rest of the line it is in.
std::string stateOf(FieldScanner& scanner)
{
    std::string state = "| line " + std::to_string(scanner.line) + (lastWasCr(scanner) ? " cr |" : " |");
    if (!atEnd(scanner))
        state += readRestOfLine(scanner);
    return state;
}

std::string stopText(const RunStop& stop)
{
    return "stop " + stop.message + " @" + stop.fileName + ":" + std::to_string(stop.line);
}

std::string siteReading(FieldScanner scanner)
{
    try {
        const SitePlaceItems items = readSitePlaceItems(scanner);
        return bitsOf(items.siteNumber) + bitsOf(siteCoordinate(items.latDegrees, items.latMinutes, items.latSeconds)) +
               bitsOf(siteCoordinate(items.lonDegrees, items.lonMinutes, items.lonSeconds)) + bitsOf(items.latMinutes) +
               bitsOf(items.lonSeconds) + bitsOf(items.further1) + bitsOf(items.further2) +
               notPlainText(items.notPlain) + stateOf(scanner);
    } catch (const RunStop& stop) {
        return stopText(stop);
    }
}

// The rewrite's reading of the same records: every item, the degrees as texts.
std::string siteItemsReading(FieldScanner scanner)
{
    try {
        const SiteItems items = readSiteItems(scanner);
        return bitsOf(items.siteNumber) + bitsOf(items.day) + bitsOf(items.month) + bitsOf(items.year) + "[" +
               items.latDegreesText + "] " + bitsOf(items.latMinutes) + bitsOf(items.latSeconds) + "[" +
               items.lonDegreesText + "] " + bitsOf(items.lonMinutes) + bitsOf(items.lonSeconds) +
               bitsOf(items.further1) + bitsOf(items.further2) + stateOf(scanner);
    } catch (const RunStop& stop) {
        return stopText(stop);
    }
}

std::string siteMeanReading(FieldScanner scanner)
{
    try {
        SiteMeanItems items;
        items.sampleList = "a list left from another record";
        readSiteMeanItemsInto(scanner, items);
        return bitsOf(items.declination) + bitsOf(items.inclination) + bitsOf(items.alpha95) + "[" +
               items.sampleList + "] " + notPlainText(items.notPlain) + stateOf(scanner);
    } catch (const RunStop& stop) {
        return stopText(stop);
    }
}

using Reading = std::string (*)(FieldScanner);

FieldScanner scannerWithRoute(const std::string& text, bool plainRoutes)
{
    FieldScanner scanner = scannerOverText(text, "d.dat");
    scanner.plainRoutes = plainRoutes;
    return scanner;
}

// The reading of text by the plain route and by the quick routes;
// also with room after the text, as the blocks of a file have it.
void expectSameReadings(Reading reading, const std::string& text)
{
    for (const std::string& bytes : {text, text + std::string(80, 'X')})
        ASSERT_EQ(reading(scannerWithRoute(bytes, false)), reading(scannerWithRoute(bytes, true)))
            << ::testing::PrintToString(bytes);
}

// SIT records after their tag: both forms, blanks and tails between the
// items, line ends between and inside them, items that are not plain digits
// (exponents, no digits, too many digits, the degrees followed by a blank),
// values beyond the single range, and records that the data ends inside.
const std::vector<std::string> siteRecords = {
    " 1203 12,5,1987 -23,30,15 -47,10,5 12.5,3.4\r\nNEXT",
    "1203,12,5,1987,-23,30,15,-47,10,5,12.5,3.4\r\nNEXT",
    " 1203  12 , 5,1987  -23,30 ,15 -47,10,  5 12.5 ,3.4 \r\nNEXT",
    " 1203\r\n12,5,1987\r-23,30,15\r\n-47,10,5\r\n\r\n12.5,3.4\r\nNEXT",
    " 1203 12,5,1987 -23,30,15 -47,10,5 12.5 3.4 NEXT",
    " 1203 12,5,1987 -23,30,15 -47,10,5 12.5,3.4,NEXT",
    " 1203 12,5,1987 -23,30,15 -47,10,5 12.5,3.4\rNEXT",
    " 1203 12,5,1987 -23,30,15 -47,10,5 12.5,3.4\r",
    " 1203 1E1,5,1987 -23,30,15 -47,10,5 12.5,3.4\r\n",
    " 1203 12,5,- -23,30,15 -47,10,. 12.5,+\r\n",
    " 1203 12,5,1987 -23,30,15 -47,10,5 12.5,1E39\r\n",
    " 1203 12,5,1987 -23,30,15 -47,10,5 12.5",
    " 1203 12,5,1987 -23,30,15 -47",
    " 1203 12,5,1987 -23.50000000000001,30,15 -47.0000000000000001,10,5 0,0\r\n",
    " 1203 12,5,1987 -23 ,30,15 +47\t,10,5 0,0\r\n",
    " 1203 12,5,1987 -0,30,15 -0.0,10,5 -0,-0.0\r\n",
    " 1203 12,5,1987 .5,30,15 5.,10,5 0,0\r\n",
    " 12345678901234567890 12,5,1987 0,0,0 0,0,0 123456789012345678,0.123456789012345678\r\n",
    " 1203 12\n,5,1987 -23,30,15 -47,10,5 12.5,3.4\r\n",
    " 1203 12,5\0,1987 -23,30,15 -47,10,5 12.5,3.4\r\n"s,
    " 1203 12,5,1987 -23,30,15 -47,10,5 12.5,3.4\x1a\r\nNEXT",
    " 1203 12,5,1987 -23,30,1\x1a" "5 -47,10,5 12.5,3.4\r\nNEXT",
};

// MED records after their tag, in the same kinds of form, and sample lists
// with line ends, NULs, no closing quote, no quotes, and items after them.
const std::vector<std::string> siteMeanRecords = {
    " 8.1, 77.5, 9.4, \"1001A,1001B\"\r\nNEXT",
    "4.3,64.5,9.8,\"1002A\"\r\nNEXT",
    " 12.3,83.9 9.4 \"01\",\r\nNEXT",
    " 4.3 ,64.5  ,9.8 \"A\"  \r\nNEXT",
    " 4.3 ,64.5  ,9.8 \"A\"  \rNEXT",
    " 4.3,64.5,9.8\r\n\"A\"\r\nNEXT",
    " 4.3\r64.5\r\n9.8\r\"A\"\rNEXT",
    " 4.3,64.5,9.8,\"A\r\nB\"\r\nNEXT",
    " 4.3,64.5,9.8,\"A\0B\"\r\n"s,
    " 4.3,64.5,9.8,\"unclosed",
    " 4.3,64.5,9.8,unquoted list\r\n",
    " 4.3,64.5,9.8,\"A\" B\r\n",
    " 4.3,64.5,9.8,\"A\",\"B\"\r\n",
    " 4.3,64.5,9.8,\"A\"",
    " 4.3,64.5,9.8,\"A\" ",
    " 1E1,-.5,5.,\"A\"\r\n",
    " -,.,+,\"A\"\r\n",
    " 1234567890123456789,0.1234567890123456789,123456789012345678,\"A\"\r\n",
    " 1E39,0,0,\"A\"\r\n",
    " 4.3,64.5",
    " 4.3,64.5,9.8,",
    " 4.3\n,64.5,9.8,\"A\"\r\n",
    " 4.3\t,64.5,9.8,\"A\"\r\n",
    " 4.3,64.5,9.8,\"A\"\x1a\r\n",
    " 4.3,64.5,9.8,\"A\x1a\"\r\n",
};

TEST(RecordNumberRuns, SiteRecordsReadAsThePlainRouteReadsThem)
{
    for (const std::string& record : siteRecords) {
        expectSameReadings(siteReading, record);
        expectSameReadings(siteItemsReading, record);
    }
}

TEST(RecordNumberRuns, SiteMeanRecordsReadAsThePlainRouteReadsThem)
{
    for (const std::string& record : siteMeanRecords)
        expectSameReadings(siteMeanReading, record);
}

// Every text of up to four characters from the bytes that the items and
// their tails treat apart, in the place of a number at the start, inside and
// at the end of a run, before the degrees, and around a sample list.
TEST(RecordNumberRuns, EveryShortTextInAnItemsPlaceReadsAsThePlainRouteReadsIt)
{
    const std::string alphabet{"1-. ,\r\n\0E\"", 10};
    for (const std::string& t : testing::everyTextOf(alphabet, 4)) {
        for (const Reading reading : {siteReading, siteItemsReading}) {
            expectSameReadings(reading, " " + t + " 1,1,1990 -23,30,15 -47,10,5 12.5,3.4\r\nNEXT");
            expectSameReadings(reading, " 7 1,1," + t + " -23,30,15 -47,10,5 12.5,3.4\r\nNEXT");
            expectSameReadings(reading, " 7 1,1,1990 -23,30," + t + "-47,10,5 12.5,3.4\r\nNEXT");
            expectSameReadings(reading, " 7 1,1,1990 -23,30,15 -47,10,5 12.5," + t + "\r\nNEXT");
        }
        expectSameReadings(siteMeanReading, " 8.1," + t + ",9.4,\"A\"\r\nNEXT");
        expectSameReadings(siteMeanReading, " 8.1,77.5,9.4" + t + "\"A\"\r\nNEXT");
        expectSameReadings(siteMeanReading, " 8.1,77.5,9.4,\"A" + t + "\r\nNEXT");
    }
}

// The file is read in blocks of 64 KiB: each byte of a record in turn is the
// last of the first block, so that every item and tail meets a refill.
TEST(RecordNumberRuns, RecordsReadAsThePlainRouteReadsThemWhereverTheFileBlockEnds)
{
    constexpr std::size_t blockBytes = 64 * 1024;
    const testing::TempDir dir;
    const std::string file = (dir / "blocks.dat").string();
    const auto readAt = [&](Reading reading, const std::string& record) {
        for (std::size_t before = 0; before <= record.size(); ++before) {
            std::string bytes(blockBytes - record.size() + before - 2, 'L');
            bytes += "\r\n" + record;
            testing::writeFileBytes(file, bytes);
            const auto viaRoute = [&](bool plainRoutes) {
                FieldScanner scanner = openScanner(file);
                scanner.plainRoutes = plainRoutes;
                skipLine(scanner);
                return reading(std::move(scanner));
            };
            ASSERT_EQ(viaRoute(false), viaRoute(true)) << record << " from " << before;
        }
    };
    for (const std::string& record : {siteRecords[0], siteRecords[1], siteRecords[2], siteRecords[3]}) {
        readAt(siteReading, record + "\r\nMORE");
        readAt(siteItemsReading, record + "\r\nMORE");
    }
    for (const std::string& record : {siteMeanRecords[0], siteMeanRecords[3], siteMeanRecords[5]})
        readAt(siteMeanReading, record + "\r\nMORE");
}

// The readings compared above must read these plainly written records as
// the numbers they are, with every item plain.
TEST(RecordNumberRuns, PlainRecordsGiveTheirNumbers)
{
    FieldScanner site = scannerOverText(" 1203 12,5,1987 -23,30,0 -47,15,0 12.5,3.4\r\n");
    const SitePlaceItems place = readSitePlaceItems(site);
    EXPECT_EQ(place.siteNumber, 1203.0f);
    EXPECT_EQ(siteCoordinate(place.latDegrees, place.latMinutes, place.latSeconds), -23.5f);
    EXPECT_EQ(siteCoordinate(place.lonDegrees, place.lonMinutes, place.lonSeconds), -47.25f);
    EXPECT_EQ(place.further1, 12.5f);
    EXPECT_EQ(place.further2, 3.4f);
    EXPECT_EQ(place.notPlain.count, 0);
    EXPECT_EQ(site.line, 2);

    FieldScanner mean = scannerOverText("4.3,-64.5,9.8,\"1002A,1002B\"\r\n");
    SiteMeanItems items;
    readSiteMeanItemsInto(mean, items);
    EXPECT_EQ(items.declination, 4.3f);
    EXPECT_EQ(items.inclination, -64.5f);
    EXPECT_EQ(items.alpha95, 9.8f);
    EXPECT_EQ(items.sampleList, "1002A,1002B");
    EXPECT_EQ(items.notPlain.count, 0);
    EXPECT_EQ(mean.line, 2);
}

} // namespace
} // namespace talvoren
