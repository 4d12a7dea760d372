// The scanner's fast routes against its plain route, item by item: every
// short text over the bytes the rules treat apart, followed by a plain tail
// long enough for the record walks' windows, is read by the same plan of
// operations with both routes. Each step must give the same value (to the
// bit), the same stop, and leave the scanner at the same place and line.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "datafile/field_scanner.h"
#include "datafile/number_conversion.h"
#include "datafile/record_kind.h"
#include "datafile/record_layouts.h"
#include "datafile/plain_items.h"
#include "platform/run_stop.h"
#include "test_support.h"

namespace talvoren {
namespace {

// What one step gave, as text: its value, or its stop, and where the scanner stands.
std::string stepOutcome(FieldScanner& scanner, int operation)
{
    std::string outcome;
    try {
        switch (operation) {
        case 0: outcome = "text " + readText(scanner); break;
        case 1: {
            bool plain = false;
            outcome = "number " + std::to_string(std::bit_cast<std::uint32_t>(readNumber(scanner, plain))) +
                      (plain ? " plain" : "");
            break;
        }
        case 2: skipItemsOf<'t', 'n', 'n', 'n', 'n', 'n', 'n', 'n'>(scanner); break;
        case 3: {
            SampleItems items;
            readSampleItems(scanner, items);
            outcome = std::string(items.name) + "|" + std::string(items.text4) + "|" + std::string(items.text8) + "|" +
                      std::to_string(std::bit_cast<std::uint32_t>(items.value10));
            break;
        }
        case 4: outcome = "kind " + std::to_string(static_cast<int>(readRecordKind(scanner))); break;
        case 5: {
            const SitePlaceItems items = readSitePlaceItems(scanner);
            outcome = "place " +
                      std::to_string(std::bit_cast<std::uint32_t>(
                          siteCoordinate(items.latDegrees, items.latMinutes, items.latSeconds))) +
                      " not plain " + std::to_string(items.notPlain.count) + " from " +
                      std::to_string(items.notPlain.firstItem);
            break;
        }
        default: skipItems(scanner, "tnt"); break;
        }
    } catch (const RunStop& stop) {
        return "stop " + stop.message + " line " + std::to_string(stop.line);
    }
    return outcome + " at " + std::to_string(readPosition(scanner)) + " line " + std::to_string(scanner.line) +
           (lastWasCr(scanner) ? " cr" : "");
}

std::vector<std::string> outcomes(const std::string& text, int plan, bool plain)
{
    FieldScanner scanner = scannerOverText(text, "t.dat");
    scanner.plainRoutes = plain;
    std::vector<std::string> steps;
    for (int step = 0; step < 6 && !atEnd(scanner); ++step) {
        steps.push_back(stepOutcome(scanner, (plan + step * 3) % 7));
        if (steps.back().starts_with("stop"))
            break;
    }
    return steps;
}

TEST(ScannerPlainRoute, ReadsEveryShortTextAsTheFastRoutesDo)
{
    const std::string tail = "12.5,-3.25,\"A,B\",7 8,1E3,SIT,1,2,3,-29,30,0,-53,20,0,0,0\r\nAMO,x,1,2,AF,20 mT,3,4,TH,5,6\r\n";
    const std::string alphabet{" ,\"\r\n\0-.1E&\t", 12};
    int compared = 0;
    for (const std::string& start : testing::everyTextOf(alphabet, 4)) {
        const std::string text = start + tail;
        for (int plan = 0; plan < 7; ++plan) {
            ASSERT_EQ(outcomes(text, plan, true), outcomes(text, plan, false))
                << "text \"" << testing::crlf(start) << "\" plan " << plan;
            ++compared;
        }
    }
    EXPECT_GT(compared, 100000);
}

// Records in the form the rewrite writes: quoted tags and texts, groups of
// items separated by blanks, a block record with a blank before its line
// end, a sample record longer than one of the walks' windows, a site mean
// and a mean-pole line.
const std::string normalisedRecords =
    "\"AMO\" \"1001A\" 4.4 .00115 \"AF\" \"45 mT\",5.7,79.5 \"TH 300C\",9.3,78.7\r\n"
    "\"CIL\" \"1001-I\" 1 285,56 8 185.5,8.6 11 \r\n"
    "\"SIT\" 1002 26,8,1986 -59,49,27 -19,2,56 255.5,8.3\r\n"
    "\"MED\" 4.3,64.5,9.8,\"1002A,1002B\"\r\n"
    "\"MED\" 12.3,83.9 9.4 112.1,-21.4 9.4 \"01\",\r\n"
    "\"AMO\" \"1002A\" 1.76 .00076 \"AF\" \"30 mT\",4.2,63.6 \"TH 450C\",5.4,63.6\r\n";

TEST(ScannerPlainRoute, ReadsTheProgramsOwnFormAsTheFastRoutesDo)
{
    const std::string alphabet{" ,\"\r\n\0-1aM", 10};
    for (const std::string& start : testing::everyTextOf(alphabet, 3)) {
        const std::string text = start + normalisedRecords;
        for (int plan = 0; plan < 7; ++plan)
            ASSERT_EQ(outcomes(text, plan, true), outcomes(text, plan, false))
                << "text \"" << testing::crlf(start) << "\" plan " << plan;
    }
    // Each byte of the records in turn at the edge of a window.
    for (std::size_t blanks = 0; blanks <= 70; ++blanks) {
        const std::string text = std::string(blanks, ' ') + normalisedRecords;
        for (int plan = 0; plan < 7; ++plan)
            ASSERT_EQ(outcomes(text, plan, true), outcomes(text, plan, false)) << blanks << " blanks, plan " << plan;
    }
}

TEST(ScannerPlainRoute, ConvertsNumberTextsAsTheFastConversionDoes)
{
    const std::vector<std::string> texts{"0", "-0", "1", ".9289", "-.5", "1E40", "1E-50", "1D3", "&H1F", "&O17", "&17",
                                         "-&H1", "123456789012345678901234", "0.000000000000000000001234567890123456789",
                                         "1.5E+100000000", " 1 2 . 5\r\n", "12.5.3", "+7!", "1E", "&HFFFFFFFFFFFFFFFFFFFFFFFF",
                                         std::string(400, '9'), "9.999999999999999999E307", "0.0000000000000000000000001e-290"};
    for (const std::string& text : texts) {
        std::string fast, plain;
        try {
            fast = std::to_string(std::bit_cast<std::uint64_t>(numberFromText(text)));
        } catch (const RunStop& stop) {
            fast = stop.message;
        }
        try {
            plain = std::to_string(std::bit_cast<std::uint64_t>(plainRoute::numberFromText(text)));
        } catch (const RunStop& stop) {
            plain = stop.message;
        }
        EXPECT_EQ(plain, fast) << text;
    }
}

} // namespace
} // namespace talvoren
