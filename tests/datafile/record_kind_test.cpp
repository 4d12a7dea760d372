// The first pass asks only for the kind of each record: readRecordKind must
// give the kind that readRecordStart gives, read the same characters and
// make the same stops, for every form a first field can take.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafile/field_scanner.h"
#include "datafile/record_kind.h"
#include "platform/run_stop.h"
#include "test_support.h"

namespace talvoren {
namespace {

// The kind as a number, then where the scanner stands, or the stop made.
template <typename Read>
std::string readingOf(const std::string& text, Read read, bool plainRoutes = false)
{
    FieldScanner scanner = scannerOverText(text, "d.dat");
    scanner.plainRoutes = plainRoutes;
    try {
        std::string result = std::to_string(static_cast<int>(read(scanner)));
        result += "|" + std::to_string(scanner.line) + (lastWasCr(scanner) ? "cr|" : "|");
        if (!atEnd(scanner))
            result += readRestOfLine(scanner);
        return result;
    } catch (const RunStop& stop) {
        return "stop:" + stop.message + "@" + std::to_string(stop.line);
    }
}

void expectSameKind(const std::string& text)
{
    const std::string start = readingOf(text, [](FieldScanner& s) { return readRecordStart(s).kind; });
    EXPECT_EQ(readingOf(text, readRecordKind), start) << ::testing::PrintToString(text);
}

TEST(RecordKind, KnowsTheMeanPoleLinesTheRewriteInserts)
{
    const auto kindOf = [](const std::string& text) {
        FieldScanner scanner = scannerOverText(text, "d.dat");
        return readRecordKind(scanner);
    };
    EXPECT_EQ(kindOf("\"MED\" 217,2.6 180 196.6,-48.9 180 \"01,02\"\r\n"), RecordKind::MeanPole);
    EXPECT_EQ(kindOf("\"MED\" 217,2.6 180 196.6,-48.9 180 \"01\""), RecordKind::MeanPole);
    EXPECT_EQ(kindOf("\"MED\" 350.0,-35.0,4.0,\"3108A\"\r\n"), RecordKind::SiteMean);
    EXPECT_EQ(kindOf("\"MED\" 217,2.6 180 196.6,-48.9 180 01,02\r\n"), RecordKind::SiteMean);

    // A line that stands across the end of the scanner's block is seen whole.
    testing::TempDir dir;
    const std::string line = "\"MED\" 217,2.6 180 196.6,-48.9 180 \"01,02\"\r\n";
    for (const std::size_t before : {std::size_t{65536 - 3}, std::size_t{65536 - 20}, 65536 - line.size()}) {
        std::string text = "REM," + std::string(before - 6, 'x');
        text += "\r\n" + line + "SIT,7,1,1,1,0,0,0,0,0,0,0,0\r\n";
        testing::writeFileBytes(dir / "d.dat", text);
        FieldScanner scanner = openScanner((dir / "d.dat").string());
        EXPECT_EQ(readRecordKind(scanner), RecordKind::Other);
        skipLine(scanner);
        EXPECT_EQ(readRecordKind(scanner), RecordKind::MeanPole) << before;
        skipLine(scanner);
        EXPECT_EQ(readRecordKind(scanner), RecordKind::Site) << before;
        EXPECT_EQ(readNumber(scanner), 7.0f);
        closeScanner(scanner);
    }
}

TEST(RecordKind, IsTheKindOfTheRecordStart)
{
    const std::vector<std::string> fields = {
        "SIT,1",        "sit,1",       "Sit,1",          "MED,1",         "COL,x",        "AMO,1",
        "BLO,1",        "BPB,1",       "CIL,1",          "BPC,1",         "REM,1",        "SITIO,1",
        "SI,1",         "S,1",         ",1",             "",              " SIT,1",       "SIT ,1",
        "SIT\r\n1",     "SIT\n,1",     "S\0IT,1",        "\"SIT\" 1",     "\"SIT\",1",    "\"sit\"  ,1",
        "\"SIT\"\r\n1", "\"SIT\"x",    "\"SITIO\" 1",    "\"\",1",        "\"S\nIT\",1",  "\"SIT",
        "\"SI",         "\"MED\" 1 2", "MED",            "SI\x1aT,1",     "\r\nSIT,1",    "\"\"\r\n",
        "\"SIT\"\r",    "1SI,1",       "\xc1MO,1",       "S1T,1",         "   ",          "SIT",
        // mean-pole lines, whole, cut short, and nearly so
        "\"MED\" 217,2.6 180 196.6,-48.9 180 \"01,02\"\r\nSIT,1",
        "\"MED\" 217,2.6 180 196.6,-48.9 180 \"01\",\r\nSIT,1",
        "\"MED\" 217,2.6 180 196.6,-48.9 180 \"01\"",
        "\"MED\" 217,2.6 180 196.6,-48.9 180 \"01\",,\r\nSIT,1",
        "\"MED\" 217,2.6 180 196.6,-48.9 180 \"01",
        "\"MED\" 217,2.6",                "\"MED\"",                "\"MED",
    };
    for (const std::string& field : fields) {
        expectSameKind(field);
        expectSameKind(field + std::string(80, 'X'));
    }
}

// The tags the rewrite writes are taken in place with the tail after them:
// as the plain route reads them, whatever follows the closing quote, and a
// quoted MED is a mean-pole line exactly where the whole line reads as one.
TEST(RecordKind, TakesQuotedTagsAsThePlainRouteDoes)
{
    const std::vector<std::string> fields = {
        "\"AMO\" \"x\"",       "\"AMO\"  \"x\"",     "\"AMO\" ,1",         "\"AMO\"  ,1",
        "\"AMO\",1",           "\"AMO\"\r\n1",       "\"AMO\" \r\n1",      "\"AMO\"  \r1",
        "\"AMO\"1",            "\"amo\" 1",          "\"AM0\" 1",          "\"AMO\" \n1",
        "\"AMO\"\n,1",          std::string("\"AMO\" \0 1", 9), "\"AMO\" ",        "\"AMO\"  ",
        "\"MED\" 4.3,64.5,9.8,\"A\"",                 "\"MED\" 4.3,64.5 9.8 1,2 3 \"01\",",
        "\"MED\"  8.1, 77.5, 9.4, \"A,B\"",            "\"MED\" 217,2.6 180 196.6,-48.9 180 \"01\",",
        "\"MED\" 217,2.6 180 196.6,-48.9 180 \"01,02\"", "\"MED\" 217,2.6 180",
        "\"MED\" -2,-3 4 5,6 7 \"\"",                   "\"MED\" 1E5,2 3 4,5 6 \"01\",",
        "\"MED\" 1e5,2 3 4,5 6 \"01\",",                "\"MED\" ,2 3 4,5 6 \"01\",",
    };
    for (const std::string& field : fields) {
        for (const std::string& text : {field, field + "\r\nSIT,1,2", field + std::string(80, 'X')}) {
            EXPECT_EQ(readingOf(text, readRecordKind), readingOf(text, readRecordKind, true))
                << ::testing::PrintToString(text);
            const auto start = [](FieldScanner& s) { return readRecordStart(s).kind; };
            EXPECT_EQ(readingOf(text, start), readingOf(text, start, true)) << ::testing::PrintToString(text);
        }
    }
}

// Every first field of up to four characters from letters of the known
// tags in both cases, quotes, blanks, commas, line ends and NUL.
TEST(RecordKind, IsTheKindOfTheRecordStartForEveryShortField)
{
    const std::string alphabet{"SITmed\" ,\r\n\0", 12};
    const std::vector<std::string> texts = testing::everyTextOf(alphabet, 4);
    for (const std::string& text : texts) {
        expectSameKind(text);
        expectSameKind(text + ",1\r\nNEXT");
    }
}

} // namespace
} // namespace talvoren
