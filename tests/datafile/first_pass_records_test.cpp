// The records of the first pass read from small texts: site positions and
// their sign rules, records over several lines, and the entry table with the
// polarity filter and its limit.

#include <gtest/gtest.h>

#include <cmath>

#include "datafile/field_scanner.h"
#include "datafile/first_pass_records.h"
#include "datafile/record_kind.h"
#include "datafile/record_layouts.h"
#include "datafile/records.h"
#include "platform/run_stop.h"
#include "test_support.h"

namespace talvoren {
namespace {

// The site of a SIT record whose first field has already been read.
SiteContext siteOf(const std::string& items)
{
    FieldScanner scanner = scannerOverText(items);
    SiteContext site;
    readSiteRecord(scanner, site);
    return site;
}

struct CoordinateCase {
    const char* items;
    float lat;
    float lon;
};

TEST(SiteRecord, SignsComeFromTheFirstCharacterOfTheDegreesText)
{
    const CoordinateCase cases[] = {
        // minus zero degrees with 30 minutes is south of the equator
        {" 1 1,1,1990 -0,30,0 -0,15,0 0,0\r\n", -0.5f, -0.25f},
        {" 1 1,1,1990 0,30,0 0,15,0 0,0\r\n", 0.5f, 0.25f},
        {" 1 1,1,1990 -23,30,0 -46,36,0 0,0\r\n", -23.5f, -static_cast<float>(46.0 + 36.0 / 60.0)},
        // blanks, tabs and line ends before the sign leave it the sign
        {" 1 1,1,1990, \t-23,30,0 -46,36,0 0,0\r\n", -23.5f, -static_cast<float>(46.0 + 36.0 / 60.0)},
        {" 1 1,1,1990,\r\n-23,30,0,\r\n-46,36,0 0,0\r\n", -23.5f, -static_cast<float>(46.0 + 36.0 / 60.0)},
        // degrees in quotes read as 0 with a positive sign
        {" 1 1,1,1990 \"-23\",30,0 10,0,36 0,0\r\n", 0.5f, 10.01f},
        // minutes and seconds keep their own signs
        {" 1 1,1,1990 -10,-30,0 5,0,-36 0,0\r\n", -9.5f, static_cast<float>(5.0 - 0.01)},
        // degrees on a new line after an item ended without a comma
        {" 1 1,1,1990\r\n-10,0,0\r\n-20,0,0\r\n0,0\r\n", -10.0f, -20.0f},
    };
    for (const CoordinateCase& c : cases) {
        SiteContext site = siteOf(c.items);
        EXPECT_EQ(site.siteLat, c.lat) << c.items;
        EXPECT_EQ(site.siteLon, c.lon) << c.items;
    }
}

TEST(SiteRecord, TheSumIsRoundedOnceFromTheDegreesAsADouble)
{
    // 10.00000047 rounds to 10 in single precision; with the 0.0000001
    // degrees of the seconds added first the sum rounds to the next value up.
    SiteContext site = siteOf(" 1 1,1,1990 10.00000047,0,0.00036 0,0,0 0,0\r\n");
    EXPECT_EQ(site.siteLat, static_cast<float>(10.00000047 + static_cast<double>(0.00036f) / 3600.0));
    EXPECT_GT(site.siteLat, 10.0f);
}

TEST(SiteRecord, AnEmptyDegreesFieldSwallowsTheMinutes)
{
    // The degrees text runs from the comma through the next one ("," then
    // "30,"), so the seconds item reads the longitude degrees, and so on.
    FieldScanner scanner = scannerOverText(" 1 1,1,1990,,30,15 -47,10,5 12.5,3.4,9\r\n");
    SiteItems items = readSiteItems(scanner);
    EXPECT_EQ(items.latDegreesText, ",30,");
    EXPECT_EQ(items.latMinutes, 15.0f);
    EXPECT_EQ(items.latSeconds, -47.0f);
    EXPECT_EQ(items.lonDegreesText, "10,");
    EXPECT_EQ(items.further2, 9.0f);
}

TEST(SiteRecord, ReadsTheSameWhereverTheFileBlockEnds)
{
    // The file is read in blocks of 64 KiB; the record is placed so that
    // each of its bytes in turn is the last of the first block.
    constexpr std::size_t blockBytes = 64 * 1024;
    const std::string record = " 1203 12,5,1987 -23,30,15 -47,10,5 12.5,3.4\r\nNEXT";
    FieldScanner reference = scannerOverText(record);
    const SiteItems expected = readSiteItems(reference);
    const testing::TempDir dir;
    const std::string file = (dir / "blocks.dat").string();
    for (std::size_t before = 0; before <= record.size(); ++before) {
        std::string bytes(blockBytes - record.size() + before - 2, 'L');
        bytes += "\r\n" + record;
        testing::writeFileBytes(file, bytes);
        FieldScanner scanner = openScanner(file);
        skipLine(scanner);
        const SiteItems items = readSiteItems(scanner);
        EXPECT_EQ(items.latDegreesText, expected.latDegreesText) << before;
        EXPECT_EQ(items.lonDegreesText, expected.lonDegreesText) << before;
        EXPECT_EQ(items.lonSeconds, expected.lonSeconds) << before;
        EXPECT_EQ(items.further2, expected.further2) << before;
        EXPECT_EQ(readText(scanner), "NEXT") << before;
        closeScanner(scanner);
    }
}

TEST(SiteRecord, NameIsTheNumberAsText)
{
    SiteContext site = siteOf(" 12.5 1,1,1990 0,0,0 0,0,0 0,0\r\n");
    EXPECT_EQ(site.siteNumber, 12.5f);
    EXPECT_EQ(site.siteName, "12.5");
    EXPECT_EQ(siteOf(" 12345678 1,1,1990 0,0,0 0,0,0 0,0\r\n").siteName, "1.234568E+07");
}

TEST(SiteRecord, ADegreesTextWithoutItsCommaRunsIntoTheEndOfTheData)
{
    FieldScanner scanner = scannerOverText(" 1 1,1,1990 -23");
    SiteContext site;
    try {
        readSiteRecord(scanner, site);
        FAIL() << "the record should have stopped the run";
    } catch (const RunStop& stop) {
        EXPECT_EQ(stop.message, "Input past end of file");
    }
}

TEST(RecordTags, FirstThreeCharactersInCapitals)
{
    EXPECT_EQ(recordTagOf("sit"), "SIT");
    EXPECT_EQ(recordTagOf("Sitio"), "SIT");
    EXPECT_EQ(recordTagOf("CO"), "CO");
    EXPECT_EQ(recordTagOf("med ia"), "MED");
    EXPECT_EQ(recordKindOf("BPC"), RecordKind::Block);
    EXPECT_EQ(recordKindOf("AMO"), RecordKind::Sample);
    EXPECT_EQ(recordKindOf(""), RecordKind::Empty);
    EXPECT_EQ(recordKindOf("REM"), RecordKind::Other);
    EXPECT_EQ(recordKindOf("sit"), RecordKind::Other); // tags are compared after capitals
}

TEST(Records, ARecordMayRunOverSeveralLines)
{
    FieldScanner scanner = scannerOverText("\"AMO\" \"1203A\"\r\n12.5\r\n3.2 \"X\"\r\n\"Y\",4.5,6.7,Z,8.9\r\n1.2\r\n");
    EXPECT_EQ(readRecordStart(scanner).kind, RecordKind::Sample);
    SampleItems items;
    readSampleItems(scanner, items);
    EXPECT_EQ(items.name, "1203A");
    EXPECT_EQ(items.value3, 3.2f);
    EXPECT_EQ(items.text5, "Y");
    EXPECT_EQ(items.text8, "Z");
    EXPECT_EQ(items.value10, 1.2f);
    EXPECT_TRUE(atEnd(scanner));
}

TEST(Records, AnUnquotedSampleListKeepsOnlyItsFirstName)
{
    FieldScanner scanner = scannerOverText(" 10 20 3.5 A1,A2\r\n");
    SiteMeanItems items = readSiteMeanItems(scanner);
    EXPECT_EQ(items.sampleList, "A1");
    EXPECT_EQ(readText(scanner), "A2"); // the first field of a record with another tag
}

// The sample list is read into the storage of the table's next slot, and
// a full table leaves the items their own.
TEST(SiteMeanRecord, ReadsTheItemsIntoTheNextSlotsStorage)
{
    EntryTable table;
    table.entries[1].sampleList.reserve(200);
    const char* const room = table.entries[1].sampleList.data();
    FieldScanner scanner = scannerOverText(" 10 20 3.5 \"A1,A2\"\r\n\"SIT\"");
    const SiteMeanItems items = readSiteMeanRecord(scanner, table);
    EXPECT_EQ(items.declination, 10.0f);
    EXPECT_EQ(items.inclination, 20.0f);
    EXPECT_EQ(items.alpha95, 3.5f);
    EXPECT_EQ(items.sampleList, "A1,A2");
    EXPECT_EQ(items.sampleList.data(), room);
    EXPECT_EQ(readText(scanner), "SIT");
}

} // namespace
} // namespace talvoren
