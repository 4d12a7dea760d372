// What the reading tells beside the values: whether a number text is a
// plain decimal number, which items of a SIT or MED record are not, which
// values lie outside their range, and which site numbers the rewrite could
// not write back; and the sign and the written form of a degrees text with
// blanks, tabs and line ends around its number.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "datafile/field_scanner.h"
#include "datafile/first_pass_records.h"
#include "datafile/number_conversion.h"
#include "datafile/record_layouts.h"
#include "datafile/records.h"
#include "datafile/rewritable_values.h"
#include "finish/rewrite.h"
#include "platform/run_stop.h"
#include "test_support.h"

namespace talvoren {
namespace {

using namespace std::string_literals;
using testing::crlfLines;

TEST(NumberTextForms, AcceptsASignDigitsWithOnePointAndAnExponentWithDigits)
{
    for (const char* text : {"0", "12", "-12", "+3.5", ".5", "5.", "-.25", "1E5", "1.5e-3", "2D+04", "7d0",
                                   "000012", "123456789012345678901234"})
        EXPECT_TRUE(isPlainNumberText(text)) << text;
    for (const std::string& text : {""s, "-"s, "."s, "+."s, "1.2.3"s, "1E"s, "1E+"s, "E5"s, "nan"s, "inf"s, "0x10"s,
                                   "&H10"s, "&17"s, "7!"s, "7#"s, "1 2"s, "1\t2"s, "\t12"s, "12\n"s, "\"12\""s,
                                   "--1"s, "+-1"s, "1e5e"s, "1E2.5"s, "1\0"s, "1,5"s})
        EXPECT_FALSE(isPlainNumberText(text)) << testing::crlf(text);
}

// The items of one line read as numbers, each with whether it is plain,
// by the quick routes and by the plain route.
std::vector<std::pair<float, bool>> numbersOf(const std::string& text, int count, bool plainRoutes)
{
    FieldScanner scanner = scannerOverText(text, "t.dat");
    scanner.plainRoutes = plainRoutes;
    std::vector<std::pair<float, bool>> numbers;
    for (int k = 0; k < count; ++k) {
        bool plain = false;
        const float value = readNumber(scanner, plain);
        numbers.emplace_back(value, plain);
    }
    return numbers;
}

TEST(NumberItemForms, EveryRouteTellsTheFormOfTheItemItRead)
{
    struct Case {
        std::string text;
        std::vector<std::pair<float, bool>> expected;
    };
    const std::vector<Case> cases{
        {"12,-3.5,.25\r\n", {{12.0f, true}, {-3.5f, true}, {0.25f, true}}},
        {"1E3 2.5d-1,+7\r\n", {{1000.0f, true}, {0.25f, true}, {7.0f, true}}},
        // the rules read these as 0 or in part, without a word
        {"nan,inf,0x10\r\n", {{0.0f, false}, {0.0f, false}, {0.0f, false}}},
        {",,\"5\"\r\n", {{0.0f, false}, {0.0f, false}, {0.0f, false}}},
        {"&H10,7!,1.5.2\r\n", {{16.0f, false}, {7.0f, false}, {1.5f, false}}},
        // a tab or a LF inside joins the digits; a NUL is dropped
        {"1\t2,3\n4,5\0"s + "6\r\n", {{12.0f, false}, {34.0f, false}, {56.0f, true}}},
        // blanks end a number: "1 2" are two plain items
        {"1 2 ,3\r\n", {{1.0f, true}, {2.0f, true}, {3.0f, true}}},
        // more digits than a quick reading takes
        {"1234567890123456789012,0.00000000000000000000001,1E-3\r\n",
         {{1234567890123456789012.0f, true}, {1e-23f, true}, {0.001f, true}}},
        // the last item ends at the end of the data
        {"4,5,6", {{4.0f, true}, {5.0f, true}, {6.0f, true}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(numbersOf(c.text, 3, false), c.expected) << testing::crlf(c.text);
        EXPECT_EQ(numbersOf(c.text, 3, true), c.expected) << testing::crlf(c.text);
    }
}

struct SiteReading {
    SiteContext site;
    SiteFindings findings;
};

SiteReading siteReading(const std::string& items, bool plainRoutes)
{
    FieldScanner scanner = scannerOverText(items, "t.dat");
    scanner.plainRoutes = plainRoutes;
    SiteReading reading;
    reading.findings = readSiteRecord(scanner, reading.site);
    return reading;
}

TEST(SiteFindings, CountTheItemsNotWrittenAsPlainNumbersFromTheFirst)
{
    struct Case {
        std::string items;
        int count;
        int firstItem;
    };
    const std::vector<Case> cases{
        {" 7 1,1,1990 -10,30,0 20,0,0 0,0\r\n", 0, 0},
        // blanks, tabs and line ends around the degrees are no fault of their form
        {" 7 1,1,1990,\t-10 ,30,0,\r\n-20,0,0 0,0\r\n", 0, 0},
        {" 7 1,,1990 -10,30,0 20,0,0 0,0\r\n", 1, 3},
        {" nan 1,1,1990 -10,30,0 20,0,0 0,inf\r\n", 2, 1},
        {" 7 1,1,1990 \"-10\",30,0 20,0,0x5 0,0\r\n", 2, 5},
        // an empty degrees field takes the minutes into its text
        {" 7 1,1,1990,,30,0 20,0,0 0,0,0\r\n", 1, 5},
        {" 7 1,1,1990 -10,30,0 1\t0,0,0 0,0\r\n", 1, 8},
        {" 7 1,1,1990 -10,30,0 20,0,0 0,1..5\r\n", 1, 12},
    };
    for (const Case& c : cases) {
        for (const bool plainRoutes : {false, true}) {
            const SiteFindings findings = siteReading(c.items, plainRoutes).findings;
            EXPECT_EQ(findings.notPlain.count, c.count) << testing::crlf(c.items) << plainRoutes;
            EXPECT_EQ(findings.notPlain.firstItem, c.firstItem) << testing::crlf(c.items) << plainRoutes;
        }
    }
}

TEST(SiteFindings, CountTheValuesOutOfTheirRangeFromTheFirst)
{
    struct Case {
        std::string items;
        int count;
        ItemValue first;
    };
    const std::vector<Case> cases{
        {" 7 1,1,1990 -90,0,0 180,59,59.9 0,0\r\n", 0, {}},
        {" 7 1,1,1990 90,0,0 -400,0,0 0,0\r\n", 0, {}}, // the longitude has no range
        // the latitude is the coordinate, told by its degrees item
        {" 7 1,1,1990 -200,0,0 20,0,0 0,0\r\n", 1, {5, -200.0f}},
        {" 7 1,1,1990 90,30,0 20,0,0 0,0\r\n", 1, {5, 90.5f}},
        {" 7 1,1,1990 89,60,60 20,0,0 0,0\r\n", 3, {5, static_cast<float>(89.0 + 1.0 + 60.0 / 3600.0)}},
        {" 7 1,1,1990 10,0,-1 20,0,60 0,0\r\n", 2, {7, -1.0f}},
        {" 7 1,1,1990 10,0,0 20,75,0 0,0\r\n", 1, {9, 75.0f}},
    };
    for (const Case& c : cases) {
        for (const bool plainRoutes : {false, true}) {
            const SiteFindings findings = siteReading(c.items, plainRoutes).findings;
            EXPECT_EQ(findings.outOfRange.count, c.count) << c.items << plainRoutes;
            EXPECT_EQ(findings.outOfRange.first.item, c.first.item) << c.items << plainRoutes;
            EXPECT_EQ(findings.outOfRange.first.value, c.first.value) << c.items << plainRoutes;
        }
    }
}

TEST(SiteMeanFindings, CountTheFormsAndTheRangesOfTheThreeNumbers)
{
    struct Case {
        std::string items;
        int notPlain;
        int firstNotPlain;
        int outOfRange;
        ItemValue firstOutOfRange;
    };
    const std::vector<Case> cases{
        {" 350 -90 180 \"A\"\r\n", 0, 0, 0, {}},
        {" 720 90 0 \"A\"\r\n", 0, 0, 0, {}}, // the declination has no range
        {" 10 -140 -7 \"A\"\r\n", 0, 0, 2, {2, -140.0f}},
        {" 10 720 3 \"A\"\r\n", 0, 0, 1, {2, 720.0f}},
        {" 10 20 180.5 \"A\"\r\n", 0, 0, 1, {3, 180.5f}},
        {" nan,inf,0x10,\"A\"\r\n", 3, 1, 0, {}},
        {" 10,,3,\"A\"\r\n", 1, 2, 0, {}},
    };
    for (const Case& c : cases) {
        for (const bool plainRoutes : {false, true}) {
            FieldScanner scanner = scannerOverText(c.items, "t.dat");
            scanner.plainRoutes = plainRoutes;
            const RecordFindings findings = findingsOf(readSiteMeanItems(scanner));
            EXPECT_EQ(findings.notPlain.count, c.notPlain) << c.items << plainRoutes;
            EXPECT_EQ(findings.notPlain.firstItem, c.firstNotPlain) << c.items << plainRoutes;
            EXPECT_EQ(findings.outOfRange.count, c.outOfRange) << c.items << plainRoutes;
            EXPECT_EQ(findings.outOfRange.first.item, c.firstOutOfRange.item) << c.items << plainRoutes;
            EXPECT_EQ(findings.outOfRange.first.value, c.firstOutOfRange.value) << c.items << plainRoutes;
        }
    }
}

TEST(SiteNumbers, ThoseWhoseSevenDigitTextReadsBackAsAnotherNumberAreFound)
{
    struct Case {
        float x;
        bool readsBack;
    };
    const std::vector<Case> cases{
        {7.0f, true},
        {9999999.0f, true},
        {-9999999.0f, true},
        {12345680.0f, true}, // 1.234568E+07 is this very value
        {1e20f, true},
        {12.5f, true},
        {0.1f, true},
        {-0.0f, true},
        {12345678.0f, false}, // exact in single precision, but written 1.234568E+07
        {-12345678.0f, false},
        {12345679.0f, false},
        {16777217.0f, false}, // stored as 16777216, written 1.677722E+07
        {123456789.0f, false},
        {1.0000001f, false}, // written 1
        {FLT_MAX, false},
    };
    for (const bool plainRoutes : {false, true}) {
        for (const Case& c : cases)
            EXPECT_EQ(readsBackAsItself(c.x, plainRoutes), c.readsBack) << c.x << " " << plainRoutes;
        EXPECT_FALSE(siteReading(" 9999999 1,1,1990 -10,30,0 20,0,0 0,0\r\n", plainRoutes).findings.unwritableNumber);
        EXPECT_TRUE(siteReading(" 12345678 1,1,1990 -10,30,0 20,0,0 0,0\r\n", plainRoutes).findings.unwritableNumber);
    }
}

TEST(SiteNumbers, TheRewriteRefusesOneThatReadsBackAsAnotherNumberAndNamesItsLine)
{
    const std::string store = " 7  1.0 2.0 3.0 4.0 5.0 6.0  \"01,02\"\r\n";
    const std::string data = crlfLines({"SIT,7,1,1,1,1,0,0,1,0,0,0,0", "SIT,12345678,1,1,1,1,0,0,1,0,0,0,0"});
    const RunStop stop = testing::stopOf([&] { rewrittenText(data, store); });
    EXPECT_NE(stop.message.find("1.234568E+07"), std::string::npos) << stop.message;
    EXPECT_EQ(stop.line, 2);
}

TEST(DegreesTexts, TheSignIsTheFirstCharacterThatNumbersDoNotPassOver)
{
    struct Case {
        std::string items;
        float lat;
    };
    const std::vector<Case> cases{
        {" 7 1,1,1990 \t-10,30,0 20,0,0 0,0\r\n", -10.5f},
        {" 7 1,1,1990, \t \t-10,30,0 20,0,0 0,0\r\n", -10.5f},
        {" 7 1,1,1990,\n-10,30,0 20,0,0 0,0\r\n", -10.5f},
        {" 7 1,1,1990,\r\n\r\n-10,30,0 20,0,0 0,0\r\n", -10.5f},
        {" 7 1,1,1990 \t- 1 0,30,0 20,0,0 0,0\r\n", -10.5f},
        // a NUL is not passed over: it is the first character, and it stops the number
        {" 7 1,1,1990 \0-10,30,0 20,0,0 0,0\r\n"s, 0.5f},
        // minus zero after a tab is still south
        {" 7 1,1,1990,\t-0,30,0 20,0,0 0,0\r\n", -0.5f},
    };
    for (const Case& c : cases) {
        for (const bool plainRoutes : {false, true})
            EXPECT_EQ(siteReading(c.items, plainRoutes).site.siteLat, c.lat) << testing::crlf(c.items) << plainRoutes;
    }
}

TEST(DegreesTexts, AreRewrittenWithoutWhatNumbersPassOverAndReadBackAsTheyWereRead)
{
    struct Case {
        std::string items; // after the SIT tag
        std::string written;
    };
    const std::vector<Case> cases{
        {",7,1,1,1990,\t-10,30,0,\t-20,0,0,0,0", "\"SIT\" 7 1,1,1990 -10,30,0 -20,0,0 0,0"},
        {",7,1,1,1990,\r\n-10,30,0,\r\n-20,0,0,0,0", "\"SIT\" 7 1,1,1990 -10,30,0 -20,0,0 0,0"},
        {",7,1,1,1990, - 1 0 ,30,0, \t2\t0\t,0,0,0,0", "\"SIT\" 7 1,1,1990 -10,30,0 20,0,0 0,0"},
        // nothing but them before the comma: written as 0
        {",7,1,1,1990,\t,30,0,\r\n,0,0,0,0", "\"SIT\" 7 1,1,1990 0,30,0 0,0,0 0,0"},
        // a NUL stays in the text, which reads back as it was read
        {",7,1,1,1990,\t\0-10,30,0,20,0,0,0,0"s, "\"SIT\" 7 1,1,1990 \0-10,30,0 20,0,0 0,0"s},
    };
    for (const Case& c : cases) {
        const std::string rewritten = rewrittenText(crlfLines({"SIT" + c.items}), "");
        EXPECT_EQ(rewritten, crlfLines({c.written})) << testing::crlf(c.items);
        // The rewritten record gives the site the first reading gave it.
        const std::string itemsBefore = c.items.substr(1) + "\r\n";
        const std::string itemsAfter = " " + c.written.substr(6) + "\r\n";
        for (const bool plainRoutes : {false, true}) {
            const SiteContext before = siteReading(itemsBefore, plainRoutes).site;
            const SiteContext after = siteReading(itemsAfter, plainRoutes).site;
            EXPECT_EQ(after.siteLat, before.siteLat) << testing::crlf(c.items);
            EXPECT_EQ(after.siteLon, before.siteLon) << testing::crlf(c.items);
        }
    }
}

} // namespace
} // namespace talvoren
