// The first pass reads a SIT record keeping only the site number and its
// position: the degrees fields as values, not texts, and the site name
// written in place. It must give exactly what the full reading of the
// record gives (every item, the degrees as texts, the coordinates from those
// texts), with the same stops, and leave the scanner where that reading does.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "datafile/field_scanner.h"
#include "datafile/first_pass_records.h"
#include "datafile/record_layouts.h"
#include "datafile/records.h"
#include "platform/run_stop.h"
#include "text/number_text.h"
#include "test_support.h"

namespace talvoren {
namespace {

std::string bitsOf(float x)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08x", std::bit_cast<std::uint32_t>(x));
    return text;
}

// Where the scanner stands: its line, whether the last byte was a CR, and
// the rest of the line it is in.
std::string stateOf(FieldScanner& scanner)
{
    std::string state = std::to_string(scanner.line) + (lastWasCr(scanner) ? "cr|" : "|");
    if (!atEnd(scanner))
        state += readRestOfLine(scanner);
    return state;
}

std::string stopText(const RunStop& stop)
{
    return "stop:" + stop.message + "@" + stop.fileName + ":" + std::to_string(stop.line);
}

std::string siteText(float number, float lat, float lon, const std::string& name)
{
    return bitsOf(number) + " " + bitsOf(lat) + " " + bitsOf(lon) + " " + name + "|";
}

// The general reading: every item as the rewrite reads it.
std::string fullReading(FieldScanner scanner)
{
    try {
        const SiteItems items = readSiteItems(scanner);
        const float lat = siteCoordinate(items.latDegreesText, items.latMinutes, items.latSeconds);
        const float lon = siteCoordinate(items.lonDegreesText, items.lonMinutes, items.lonSeconds);
        return siteText(items.siteNumber, lat, lon, trimmedNumberText(items.siteNumber)) + stateOf(scanner);
    } catch (const RunStop& stop) {
        return stopText(stop);
    }
}

// The first pass's reading, into a site that already holds a longer name.
std::string firstPassReading(FieldScanner scanner)
{
    try {
        SiteContext site;
        site.siteName = "a name longer than any number text";
        readSiteRecord(scanner, site);
        return siteText(site.siteNumber, site.siteLat, site.siteLon, site.siteName) + stateOf(scanner);
    } catch (const RunStop& stop) {
        return stopText(stop);
    }
}

void expectSameReading(const std::string& text)
{
    EXPECT_EQ(firstPassReading(scannerOverText(text, "d.dat")), fullReading(scannerOverText(text, "d.dat")))
        << ::testing::PrintToString(text);
}

// Records with the degrees fields in every form the reading treats apart:
// signs and blanks before them, tabs, quotes, exponents, the integer forms,
// type marks, line ends before and inside them, NULs, an empty field, values
// beyond the double range, and records that end early (a stop at the end of
// the data comes before a conversion that would overflow).
const std::vector<std::string> siteRecords = {
    " 1203 12,5,1987 -23,30,15 -47,10,5 12.5,3.4\r\nNEXT",
    ",1203,12,5,1987,-23,30,15,-47,10,5,12.5,3.4\r\nNEXT",
    " 1203 12,5,1987 -0,30,0 -0,15,0 0,0\r\n",
    " 1 1,1,1990, \t-23,30,0 -46,36,0 0,0\r\n",
    " 1 1,1,1990,\r\n-23,30,0,\r\n-46,36,0 0,0\r\n",
    " 1 1,1,1990\r\n-10,0,0\r\n-20,0,0\r\n0,0\r\nNEXT",
    " 1 1,1,1990 \"-23\",30,0 10,0,36 0,0\r\n",
    " 1 1,1,1990 - 23,30,0 1 0,0,36 0,0\r\n",
    " 1 1,1,1990 -2\t3,30,0 10\r\n5,0,36 0,0\r\n",
    " 1 1,1,1990 -2\n3,30,0 10\n\r5,0,36 0,0\r\n",
    " 1 1,1,1990 -2\0003,30,0 1\0000,0,36 0,0\r\n",
    " 1 1,1,1990 10.00000047,0,0.00036 0,0,0 0,0\r\n",
    " 1 1,1,1990 1.5E1,0,0 -2.5D-1,0,0 0,0\r\n",
    " 1 1,1,1990 &H1F,0,0 -&O17,0,0 0,0\r\n",
    " 1 1,1,1990 &17,0,0 12#,0,0 0,0\r\n",
    " 1 1,1,1990 12.3.4,0,0 +-5,0,0 0,0\r\n",
    " 1 1,1,1990 123456789012345678901234,0,0 .000000000000000000001,0,0 0,0\r\n",
    " 1 1,1,1990,,30,15 -47,10,5 12.5,3.4,9\r\nNEXT",
    " 1 1,1,1990 1E400,0,0 5,0,0 0,0\r\n",
    " 1 1,1,1990 5,0,0 -1D999,0,0 0,0\r\n",
    " 1 1,1,1990 1E400,0,0 5,0,0 0",
    " 1 1,1,1990 1E400,0,0 5,0",
    " 1 1,1,1990 -23",
    " 1 1,1,1990 -23,30,0 -47",
    " 12.5 1,1,1990 0,0,0 0,0,0 0,0\r\n",
    " 12345678 1,1,1990 0,0,0 0,0,0 0,0\r\n",
    " -0.001 1,1,1990 0,0,0 0,0,0 0,0\r\n",
    " 1E30 1,1,1990 0,0,0 0,0,0 0,0\r\n",
    " 1 1,1,1990 -23,30,15 -47,10,5 12.5,3.4\x1a\r\nNEXT",
    " 1 1,1,1990 -23,30,15 -47\x1a,10,5 12.5,3.4\r\nNEXT",
};

TEST(SitePlaceReading, GivesWhatTheFullReadingGives)
{
    for (const std::string& record : siteRecords) {
        expectSameReading(record);
        // With room after the text, as the blocks of a file have.
        expectSameReading(record + std::string(80, 'X'));
    }
}

// Every degrees text of up to four characters from the characters that the
// number rules and the degrees rule treat apart, in the latitude and in the
// longitude place, in a whole record and in one that the data ends inside.
TEST(SitePlaceReading, GivesWhatTheFullReadingGivesForEveryShortDegreesText)
{
    const std::string alphabet{"1-.E&H \t,\"\0\r\n#", 14};
    const std::vector<std::string> texts = testing::everyTextOf(alphabet, 4);
    for (const std::string& degrees : texts) {
        expectSameReading(" 7 1,1,1990 " + degrees + ",30,15 -47,10,5 12.5,3.4\r\nNEXT");
        expectSameReading(" 7 1,1,1990 -23,30,15 " + degrees + ",10,5 12.5,3.4\r\nNEXT");
        expectSameReading(" 7 1,1,1990 -23,30,15 " + degrees + ",10");
    }
}

// The file is read in blocks of 64 KiB: each byte of the record in turn is
// the last of the first block, so that every field meets a refill.
TEST(SitePlaceReading, GivesWhatTheFullReadingGivesWhereverTheFileBlockEnds)
{
    constexpr std::size_t blockBytes = 64 * 1024;
    const testing::TempDir dir;
    const std::string file = (dir / "blocks.dat").string();
    for (const std::string& record : {siteRecords[0], siteRecords[4], siteRecords[13], siteRecords[17]}) {
        for (std::size_t before = 0; before <= record.size(); ++before) {
            std::string bytes(blockBytes - record.size() + before - 2, 'L');
            bytes += "\r\n" + record;
            testing::writeFileBytes(file, bytes);
            const auto reading = [&](auto read) {
                FieldScanner scanner = openScanner(file);
                skipLine(scanner);
                const std::string result = read(std::move(scanner));
                return result;
            };
            EXPECT_EQ(reading(firstPassReading), reading(fullReading)) << record << " from " << before;
        }
    }
}

TEST(SitePlaceReading, TheSiteNameIsTheTrimmedNumberText)
{
    // Whole numbers, fractions, the change to the exponent form, negatives.
    const float numbers[] = {0.0f, 1.0f, 1203.0f, 12.5f, -7.25f, 9999999.0f, 10000000.0f, 1.0e-7f, 0.1f,
                             123456.7f, -0.0f, 3.4e38f};
    for (const float number : numbers) {
        char text[64];
        std::snprintf(text, sizeof text, " %.9g 1,1,1990 0,0,0 0,0,0 0,0\r\n", static_cast<double>(number));
        FieldScanner scanner = scannerOverText(text);
        SiteContext site;
        readSiteRecord(scanner, site);
        EXPECT_EQ(site.siteName, trimmedNumberText(site.siteNumber)) << text;
        EXPECT_EQ(site.siteNumber, number) << text;
    }
}

} // namespace
} // namespace talvoren
