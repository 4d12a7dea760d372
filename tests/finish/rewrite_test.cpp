/*
 * Pins down the data-file rewrite byte for byte at several levels. Record lines and saved results
 * go through rewrittenText in memory and are compared with exact CRLF text, and the two rounding
 * helpers are tried at the edges of their ranges. Further tests feed the rewritten text to
 * readLikeFirstPass, which uses the scanner and record readers directly, to show that it reads
 * back as the intended records. The last groups run the rewrite on real files in a temporary
 * current directory and check where, and with what message, a refused record stops it.
 */
#include "finish/rewrite.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "datafile/field_scanner.h"
#include "datafile/record_kind.h"
#include "datafile/record_layouts.h"
#include "datafile/rewritable_values.h"
#include "platform/file_errors.h"
#include "platform/run_stop.h"
#include "results/results_store.h"
#include "test_support.h"

namespace talvoren {
namespace {

namespace fs = std::filesystem;
using testing::crlfLines;
using testing::stopOf;
using testing::TempDir;
using testing::readFileBytes;
using testing::testDataPath;
using testing::writeFileBytes;



// ---- the line of every record kind ----

struct LineCase {
    // Names the case in failure messages, since all the cases run inside a single test.
    std::string name;
    std::string data;     // the data file
    std::string expected; // the rewritten text
};

// The store passed is empty, so no mean-pole line is inserted and each expected text comes from
// the data alone.
TEST(RewrittenText, EveryRecordKind)
{
    // Numbers are normalised, but degrees are copied as text: in the "degrees texts" site, day 05
    // becomes 5 while -0.0 and +47.50 keep their sign and zeros. Values held in tenths round half
    // to even, so 12.25 gives 12.2 and 12.75 gives 12.8. The second number of a block's degrees
    // and minutes pair always takes the two-character form tested in MinutesText, so 5 gives 05
    // and 7.5 gives .5.
    const std::vector<LineCase> cases = {
        {"collection as written", crlfLines({"\"COL\" \"Coleta A\" 12 \"Grupo B\""}),
         crlfLines({"\"COL\" \"Coleta A\" 12 \"Grupo B\""})},
        {"collection unquoted", crlfLines({"col,Coleta A,012.0,  Grupo B  "}), crlfLines({"\"COL\" \"Coleta A\" 12 \"Grupo B\""})},
        {"site", crlfLines({"SIT,1203,12,5,1987,-23,30,15,-47,10,5,12.5,3.4"}),
         crlfLines({"\"SIT\" 1203 12,5,1987 -23,30,15 -47,10,5 12.5,3.4"})},
        {"site degrees texts as read", crlfLines({"\"Sitio\" 1203.5 05 5 1987   -0.0,30 0   +47.50,10,5,12.25,12.75"}),
         crlfLines({"\"SIT\" 1203.5 5,5,1987 -0.0,30,0 +47.50,10,5 12.2,12.8"})},
        {"block", crlfLines({"BLO,B1,12,30,5,45,123.5,-12.3,7"}), crlfLines({"\"BLO\" \"B1\" 12 30,05 45 123.5,-12.3 7 "})},
        {"block family tags", crlfLines({"bpb,x,1,2,3,4,5,6,7", "Cil,y,1,2,7.5,4,0.25,0.75,7", "BPC,\"z\",1,2,100,4,-12.36,12.34,8"}),
         crlfLines({"\"BPB\" \"x\" 1 2,03 4 5,6 7 ", "\"CIL\" \"y\" 1 2,.5 4 .2,.8 7 ",
               "\"BPC\" \"z\" 1 2,00 4 -12.4,12.3 8 "})},
        {"sample", crlfLines({"AMO,1203A,12.5,3.2,X,Y,4.5,6.7,Z,8.9,1.2"}),
         crlfLines({"\"AMO\" \"1203A\" 12.5 3.2 \"X\" \"Y\",4.5,6.7 \"Z\",8.9,1.2"})},
        {"site mean kept as it stands", crlfLines({"MED,123.4,-45.6,3.2,\"01,02,05\""}),
         crlfLines({"\"MED\" 123.4,-45.6,3.2,\"01,02,05\""})},
        {"earlier mean-pole line", crlfLines({"\"MED\" 123.4,-45.6 3.2 120.1,-44.9 3.5 \"01,02,05\""}),
         crlfLines({"\"MED\" 123.4,-45.6 3.2 120.1,-44.9 3.5 \"01,02,05\""})},
        {"other tag", crlfLines({"REM, campanha 1987"}), crlfLines({"\"REM\"  campanha 1987"})},
        {"other tag with a longer first field, as it stood", crlfLines({"Comentario, x"}), crlfLines({"Comentario, x"})},
        {"other tag of three letters in quotes", crlfLines({"\"OBS\" x, y"}), crlfLines({"\"OBS\" x, y"})},
        // A lone comma ends an empty first field, and its line end then
        // gives a second one.
        {"empty first fields", crlfLines({"", ",", "\"\"", "   "}), crlfLines({"", "", "", "", ""})},
        {"numbers in their shortest form", crlfLines({"COL,a,+05,b", "COL,a,123.45678,b", "COL,a,30.0,b", "COL,a,1E9,b"}),
         crlfLines({"\"COL\" \"a\" 5 \"b\"", "\"COL\" \"a\" 123.4568 \"b\"", "\"COL\" \"a\" 30 \"b\"",
               "\"COL\" \"a\" 1E+09 \"b\""})},
        {"record over several lines", crlfLines({"SIT,1203,12,5,1987", "-23,30,15,-47,10,5", "12.5", "3.4", "COL,a", "7,b"}),
         crlfLines({"\"SIT\" 1203 12,5,1987 -23,30,15 -47,10,5 12.5,3.4", "\"COL\" \"a\" 7 \"b\""})},
        {"known tag alone on its line", crlfLines({"AMO", "1203A,12.5,3.2,X,Y,4.5,6.7,Z,8.9,1.2"}),
         crlfLines({"\"AMO\" \"1203A\" 12.5 3.2 \"X\" \"Y\",4.5,6.7 \"Z\",8.9,1.2"})},
        {"other tag alone: the next line is its rest, both kept", crlfLines({"Nota", "SIT,1,1,1,1,1,0,0,1,0,0,0,0", "COL,a,1,b"}),
         crlfLines({"Nota", "SIT,1,1,1,1,1,0,0,1,0,0,0,0", "\"COL\" \"a\" 1 \"b\""})},
        {"other tag of three letters alone: the next line is its rest", crlfLines({"REM", "SIT,1,1,1,1,1,0,0,1,0,0,0,0"}),
         crlfLines({"\"REM\" SIT,1,1,1,1,1,0,0,1,0,0,0,0"})},
        {"last line without line end", "REM, no end", crlfLines({"\"REM\"  no end"})},
    };
    for (const LineCase& c : cases) {
        // A stop is caught for each case, so a record that is refused is reported under its name
        // and the remaining cases still run.
        try {
            EXPECT_EQ(rewrittenText(c.data, ""), c.expected) << c.name;
        } catch (const RunStop& stop) {
            ADD_FAILURE() << c.name << ": " << describeStop(stop);
        }
    }
}

// ---- inserted mean-pole lines ----

const std::string storeOf1203 = " 1203  123.4 -45.6   3.2 120.1 -44.9   3.5  \"01,02,05\"\r\n";

// Inserted lines come directly after their site and before whatever the data file already had
// there. Results that share a key are all written, in store order, and a site number that occurs
// twice gets the full set both times.
TEST(RewrittenText, MeanPoleLinesFollowTheirSites)
{
    // Key 9999 matches no site and must leave no trace in the output. The list of 1204 has an
    // empty name between two commas, which has to come through unchanged.
    const std::string store = storeOf1203 +                                            //
                              " 9999    1.0   2.0   3.0   4.0   5.0   6.0  \"01,02\"\r\n" + // no such site
                              " 1203    7.0  -8.0   9.0  10.0 -11.0  12.0  \"03,04\"\r\n" + // same key, later
                              " 1204   20.0  30.0   4.0  21.0  31.0   5.0  \"06,,07\"\r\n";
    // Site 1205 has no saved result, so it must come out without a MED line.
    const std::string data = crlfLines({
        "COL,Coleta A,12,Grupo B",
        "SIT,1203,12,5,1987,-23,30,15,-47,10,5,12.5,3.4",
        "MED,10,-20,3,\"01,02\"", // an earlier site mean: after the inserted lines
        "SIT,1204,12,5,1987,-23,30,15,-47,10,5,0,0",
        "SIT,1205,12,5,1987,-23,30,15,-47,10,5,0,0",
        "SIT,1203,13,5,1987,-23,30,15,-47,10,5,0,0", // the key again
    });
    const std::string expected = crlfLines({
        "\"COL\" \"Coleta A\" 12 \"Grupo B\"",
        "\"SIT\" 1203 12,5,1987 -23,30,15 -47,10,5 12.5,3.4",
        "\"MED\" 123.4,-45.6 3.2 120.1,-44.9 3.5 \"01,02,05\"",
        "\"MED\" 7,-8 9 10,-11 12 \"03,04\"",
        "\"MED\" 10,-20,3,\"01,02\"",
        "\"SIT\" 1204 12,5,1987 -23,30,15 -47,10,5 0,0",
        "\"MED\" 20,30 4 21,31 5 \"06,,07\"",
        "\"SIT\" 1205 12,5,1987 -23,30,15 -47,10,5 0,0",
        "\"SIT\" 1203 13,5,1987 -23,30,15 -47,10,5 0,0",
        "\"MED\" 123.4,-45.6 3.2 120.1,-44.9 3.5 \"01,02,05\"",
        "\"MED\" 7,-8 9 10,-11 12 \"03,04\"",
    });
    EXPECT_EQ(rewrittenText(data, store), expected);
}

TEST(RewrittenText, KeysAreComparedAsSingleValues)
{
    // A key matches a site number of the same single value, whatever the
    // texts: the key 1.234568E+07 is the site 12345680.
    const std::string store = " 12.5  1.0 2.0 3.0 4.0 5.0 6.0  \"01,02\"\r\n"
                              " 1.234568E+07  1.0 2.0 3.0 4.0 5.0 6.0  \"01,02\"\r\n"
                              " 0  1.0 2.0 3.0 4.0 5.0 6.0  \"01,02\"\r\n";
    // Each site is written with its number in shortest form, not with the text of the site or of
    // the key: 12.50 becomes 12.5, 12345680 becomes 1.234568E+07 and -0 becomes 0, yet all three
    // find their result.
    const std::string data = crlfLines({"SIT,12.50,1,1,1,1,0,0,1,0,0,0,0", "SIT,12345680,1,1,1,1,0,0,1,0,0,0,0",
                                   "SIT,-0,1,1,1,1,0,0,1,0,0,0,0"});
    const std::string expected = crlfLines({
        "\"SIT\" 12.5 1,1,1 1,0,0 1,0,0 0,0",
        "\"MED\" 1,2 3 4,5 6 \"01,02\"",
        "\"SIT\" 1.234568E+07 1,1,1 1,0,0 1,0,0 0,0",
        "\"MED\" 1,2 3 4,5 6 \"01,02\"",
        "\"SIT\" 0 1,1,1 1,0,0 1,0,0 0,0",
        "\"MED\" 1,2 3 4,5 6 \"01,02\"",
    });
    EXPECT_EQ(rewrittenText(data, store), expected);
}

// ---- roundings ----

TEST(RoundTenth16, TiesToEvenWithinSixteenBits)
{
    struct Case {
        float x;
        float expected;
    };
    // The value is taken in tenths, rounded with ties to even, and scaled back: 12.25 is 122.5
    // tenths, which goes to 122 and so 12.2, while 12.75 is 127.5 tenths, which goes to 128 and so
    // 12.8. The sign does not change this, as -0.25 gives -0.2.
    for (const Case& c : std::vector<Case>{{12.25f, 12.2f},
                                          {12.75f, 12.8f},
                                          {12.34f, 12.3f},
                                          {0.25f, 0.2f},
                                          {0.75f, 0.8f},
                                          {-12.36f, -12.4f},
                                          {-0.25f, -0.2f},
                                          {3276.7f, 3276.7f},
                                          {-3276.75f, -3276.8f}, // -32767.5 rounds to the even -32768
                                          {-3276.8f, -3276.8f}}) {
        std::optional<float> rounded = roundTenth16(c.x);
        // Must be an ASSERT, because the next line dereferences the optional.
        ASSERT_TRUE(rounded.has_value()) << c.x;
        EXPECT_EQ(*rounded, c.expected) << c.x;
    }
    // The limit applies after rounding, and the range is lopsided. 3276.75 is 32767.5 tenths,
    // which rounds to the even 32768, one more than sixteen signed bits hold, whereas -32768 in
    // the list above still fits. -3276.86 rounds to -32769 and is refused as well.
    for (float x : {3276.75f, 3276.8f, -3276.86f, 1E9f, -1E30f})
        EXPECT_FALSE(roundTenth16(x).has_value()) << x;
}

// The expected texts follow from adding 100 and keeping the last two characters: 5 gives 105 and
// so 05, 7.5 gives 107.5 and so .5, and -1 gives 99. With -95 the sum is 5, a single character, so
// the result can be shorter than two.
TEST(MinutesText, LastTwoCharactersOfTheShiftedValue)
{
    struct Case {
        float x;
        std::string expected;
    };
    for (const Case& c : std::vector<Case>{
             {5.0f, "05"}, {59.0f, "59"}, {0.0f, "00"}, {7.5f, ".5"}, {100.0f, "00"}, {-1.0f, "99"}, {-95.0f, "5"}}) {
        // Both settings of the flag must give the same characters for every value.
        for (bool plainRoutes : {false, true}) {
            // Holds exactly the two characters and no terminator, so the string is built from the
            // buffer together with what minutesText returns, never from the buffer alone.
            char text[2];
            EXPECT_EQ(std::string(text, minutesText(text, c.x, plainRoutes)), c.expected) << c.x << plainRoutes;
        }
    }
}

// ---- reading a rewritten file again, as the first pass does ----

// One record as the first pass reads it: its tag, and its numbers and texts
// in item order (other tags: the rest of the line is skipped).
struct ReadRecord {
    std::string tag;
    // A site contributes three numbers only: its number and one combined coordinate each for
    // latitude and longitude.
    std::vector<float> numbers;
    std::vector<std::string> texts;
};

// Each branch has to consume its record completely, because the next readRecordStart begins
// wherever the scanner was left. A record read one item short or long therefore shows up as a
// wrong tag or number in the records after it, which is what the read-again tests look for.
std::vector<ReadRecord> readLikeFirstPass(const std::string& text)
{
    FieldScanner scanner = scannerOverText(text, "again");
    std::vector<ReadRecord> records;
    while (!atEnd(scanner)) {
        RecordStart start = readRecordStart(scanner);
        ReadRecord record{std::string(start.tag.text()), {}, {}};
        switch (start.kind) {
        case RecordKind::Collection: {
            CollectionItems items = readCollectionItems(scanner);
            record.numbers = {items.number};
            record.texts = {items.title1, items.title2};
            break;
        }
        case RecordKind::Site: {
            SiteItems items = readSiteItems(scanner);
            // Degrees, minutes and seconds are folded into one coordinate, so the comparison is of
            // the position and not of its parts. The date and the last two numbers of the line are
            // not recorded, so a difference there would go unnoticed here.
            record.numbers = {items.siteNumber, siteCoordinate(items.latDegreesText, items.latMinutes, items.latSeconds),
                              siteCoordinate(items.lonDegreesText, items.lonMinutes, items.lonSeconds)};
            break;
        }
        case RecordKind::Block: {
            BlockItems items;
            readBlockItems(scanner, items);
            record.numbers.assign(items.values.begin(), items.values.end());
            record.texts = {std::string(items.name)};
            break;
        }
        // The items are read only to move the scanner past the record; nothing is stored, so tests
        // see just the tag of a sample.
        case RecordKind::Sample: {
            SampleItems items;
            readSampleItems(scanner, items);
            break;
        }
        case RecordKind::SiteMean: {
            SiteMeanItems items = readSiteMeanItems(scanner);
            record.numbers = {items.declination, items.inclination, items.alpha95};
            record.texts = {items.sampleList};
            break;
        }
        case RecordKind::Empty:
            break;
        // Mean-pole lines and site means both carry the tag MED. This marker text lets a test tell
        // which of the two the line was taken for.
        case RecordKind::MeanPole:
            record.texts = {"mean pole"};
            skipLine(scanner);
            break;
        case RecordKind::Other:
            skipLine(scanner);
            break;
        }
        records.push_back(record);
    }
    return records;
}

// Comparing the tags first shows a lost, extra or swallowed record as a difference in one list,
// before any record is looked up by index.
std::vector<std::string> tagsOf(const std::vector<ReadRecord>& records)
{
    std::vector<std::string> tags;
    for (const ReadRecord& record : records)
        tags.push_back(record.tag);
    return tags;
}

// A minus sign must not join a value to the one before it: the blank ahead of -45 and of -7 has to
// survive, or the record would hold fewer items and take its missing ones from the SIT line below.
TEST(RewriteReadAgain, NegativeBlockValuesStaySeparateItems)
{
    const std::string data = crlfLines({"BLO,B1,12,30,5,-45,123.5,-12.3,-7", "SIT,1204,1,1,1,-10,0,0,20,0,0,0,0"});
    const std::string text = rewrittenText(data, "");
    EXPECT_EQ(text, crlfLines({"\"BLO\" \"B1\" 12 30,05 -45 123.5,-12.3 -7 ", "\"SIT\" 1204 1,1,1 -10,0,0 20,0,0 0,0"}));

    std::vector<ReadRecord> again = readLikeFirstPass(text);
    ASSERT_EQ(tagsOf(again), (std::vector<std::string>{"BLO", "SIT"}));
    // The minutes written as 05 read back as 5, so the padding does not alter the value.
    EXPECT_EQ(again[0].numbers, (std::vector<float>{12, 30, 5, -45, 123.5f, -12.3f, -7}));
    EXPECT_EQ(again[1].numbers, (std::vector<float>{1204, -10, 20}));
}

// An empty degrees field runs on through the next comma and takes the
// minutes with it, so the record ends one item further on; the rewritten
// record must be read with the same shift, not one item short.
TEST(RewriteReadAgain, EmptyDegreesFieldsShiftTheRecordAsBefore)
{
    // In the first site the latitude degrees are read as ",30", which leaves 0 and -10 as minutes
    // and seconds, 0,0,0 as the longitude and 0,7 as the last pair. The added final item is what
    // lets this shifted record still end on its own line.
    const std::vector<std::string> sites = {
        "SIT,103,1,1,2000,,30,0,-10,0,0,0,0,7",
        "SIT,104,1,1,2000,-20,30,0,,15,0,0,0,0,8",
        "SIT,105,1,1,2000,,,0,0,,,0,0,0,0,9",
    };
    for (const std::string& site : sites) {
        // The two records that follow act as a probe: if the rewritten site took one item too many
        // or too few, their tags or numbers would change.
        const std::string data = crlfLines({site, "MED,30,-40,5,\"103A\"", "SIT,106,1,1,1,-10,0,0,20,0,0,0,0"});
        const std::string text = rewrittenText(data, "");
        const std::vector<ReadRecord> before = readLikeFirstPass(data);
        const std::vector<ReadRecord> after = readLikeFirstPass(text);
        // The expectation is taken from reading the original data, not from a fixed list, so
        // whatever records the shifted line breaks into must come back the same. The ASSERT also
        // keeps the indexing below within bounds.
        ASSERT_EQ(tagsOf(after), tagsOf(before)) << ::testing::PrintToString(text);
        for (std::size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(after[i].numbers, before[i].numbers) << site << ", record " << i;
            EXPECT_EQ(after[i].texts, before[i].texts) << site << ", record " << i;
        }
    }
    // The odd degrees text ",30" is written back with its own comma after the separating one,
    // which gives the two commas in a row that cause the same shift on the next reading.
    EXPECT_EQ(rewrittenText(crlfLines({sites[0]}), ""), crlfLines({"\"SIT\" 103 1,1,2000,,30,0,-10 0,0,0 0,7"}));
}

// A list with one name or none is written with a comma after its closing quote, while lists of two
// or more names elsewhere in these tests have none. Without that difference the short line could
// not be told apart in the way the comment further down relies on.
TEST(RewriteReadAgain, MeanPoleLineWithFewNamesDoesNotHideTheNextLine)
{
    for (const std::string& list : {std::string("01"), std::string("")}) {
        const std::string store = " 1203  123.4 -45.6   3.2 120.1 -44.9   3.5  \"" + list + "\"\r\n";
        // The second 1203 site comes last, so an inserted line also ends the file, where reading
        // too far would run past the end of the text.
        const std::string data = crlfLines({"SIT,1203,1,1,1,-10,0,0,20,0,0,0,0", "SIT,1204,1,1,1,-30,0,0,40,0,0,0,0",
                                       "MED,10,20,3,\"05,06\"", "SIT,1203,2,1,1,-10,0,0,20,0,0,0,0"});
        const std::string text = rewrittenText(data, store);
        const std::string inserted = "\"MED\" 123.4,-45.6 3.2 120.1,-44.9 3.5 \"" + list + "\",";
        EXPECT_EQ(text, crlfLines({"\"SIT\" 1203 1,1,1 -10,0,0 20,0,0 0,0", inserted, "\"SIT\" 1204 1,1,1 -30,0,0 40,0,0 0,0",
                              "\"MED\" 10,20,3,\"05,06\"", "\"SIT\" 1203 2,1,1 -10,0,0 20,0,0 0,0", inserted}))
            << list;

        // The inserted line is known as a mean pole and passed over whole;
        // the site after it keeps its place, and the file's last line reads
        // to the end without running past it.
        std::vector<ReadRecord> again = readLikeFirstPass(text);
        // Of the four MED and two further kinds of position here, only the MED that stood in the
        // data may come back as a site mean; the inserted ones must carry the marker text.
        ASSERT_EQ(tagsOf(again), (std::vector<std::string>{"SIT", "MED", "SIT", "MED", "SIT", "MED"})) << list;
        EXPECT_EQ(again[1].texts, (std::vector<std::string>{"mean pole"}));
        EXPECT_EQ(again[2].numbers, (std::vector<float>{1204, -30, 40}));
        EXPECT_EQ(again[3].texts, (std::vector<std::string>{"05,06"}));
        EXPECT_EQ(again[5].texts, (std::vector<std::string>{"mean pole"}));
    }
}

// Records copied with the rest of their line whose first field is longer
// than a tag are written as they stood, so the file reads again into the
// same records: none of them swallows or loses a line.
TEST(RewriteReadAgain, RecordsWithLongFirstFieldsReadAsBefore)
{
    // The length is needed: built from the literal alone, the string would end at the NUL and be
    // empty.
    const std::string nul("\0", 1);
    // Each text puts something awkward in or near a long first field: quotes and parentheses, a
    // record continued on the next line, a quote not closed on its line, NUL bytes, a tab. MED
    // records around them carry the numbers and lists that reveal a line lost or swallowed.
    const std::vector<std::string> texts = {
        crlfLines({"OBS amostra 1201D descartada (fraturada)", "MED,10,-30,5,\"A,B\"", "SIT,1,1,1,1,-10,0,0,20,0,0,0,0"}),
        crlfLines({"MED,350.0,-35.0,4.0,", "350.0,-35.0,4.0,\"3108A\"", "MED,1,2,3,\"x\""}),
        crlfLines({"\"Nota sem fim", "MED,11,-31,5,\"C\"", "REM, a\" b", "MED,1,2,3,\"y\""}),
        crlfLines({"REMARK" + nul + "S, x" + nul, "Observacao,", "MED,1,2,3,\"z\"", "Fim"}) + "REM, x\r\n",
        crlfLines({"OBS\ttab \"quoted\" words, and more", "MEDIA,5,6,7,\"w\"", "MED,1,2,3,\"v\""}),
    };
    for (const std::string& text : texts) {
        const std::string again = rewrittenText(text, "");
        const std::vector<ReadRecord> before = readLikeFirstPass(text);
        const std::vector<ReadRecord> after = readLikeFirstPass(again);
        EXPECT_EQ(tagsOf(after), tagsOf(before)) << ::testing::PrintToString(again);
        // Still needed after the tag comparison, which only records a failure and goes on; the
        // loop below indexes both lists.
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(after[i].numbers, before[i].numbers) << i;
            EXPECT_EQ(after[i].texts, before[i].texts) << i;
        }
    }
}

// A three-letter tag alone on its line takes the following line as its rest, as the
// EveryRecordKind cases show. When the rest is blank the rewrite therefore keeps a comma after the
// closing quote, so the SIT line below stays a record of its own. A rest with visible text, as in
// the last REM, needs no comma.
TEST(RewriteReadAgain, OtherTagWithBlankRestDoesNotHideTheNextLine)
{
    const std::string data = crlfLines({"REM,", "SIT,1203,1,1,1,-10,0,0,20,0,0,0,0", "XYZ,   ",
                                   "SIT,1204,1,1,1,-30,0,0,40,0,0,0,0", "REM, a remark"});
    const std::string text = rewrittenText(data, "");
    EXPECT_EQ(text, crlfLines({"\"REM\",", "\"SIT\" 1203 1,1,1 -10,0,0 20,0,0 0,0", "\"XYZ\",   ",
                          "\"SIT\" 1204 1,1,1 -30,0,0 40,0,0 0,0", "\"REM\"  a remark"}));

    std::vector<ReadRecord> again = readLikeFirstPass(text);
    ASSERT_EQ(tagsOf(again), (std::vector<std::string>{"REM", "SIT", "XYZ", "SIT", "REM"}));
    EXPECT_EQ(again[1].numbers, (std::vector<float>{1203, -10, 20}));
    EXPECT_EQ(again[3].numbers, (std::vector<float>{1204, -30, 40}));
}

// ---- the whole rewrite with its files ----

struct InTempDirectory {
    TempDir dir;
    // Initialised before the constructor body changes directory, so it holds the directory to go
    // back to.
    fs::path previous = fs::current_path();
    InTempDirectory() { fs::current_path(dir.path); }
    // The destructor body runs before the members are destroyed, so the process has left the
    // temporary directory by the time dir goes.
    ~InTempDirectory() { fs::current_path(previous); }
};

TEST(RewriteDataFile, RewritesCopiesBackAndKeepsTheOldContent)
{
    InTempDirectory cwd;
    // Read after the change of directory, so testDataPath has to give a path that holds from any
    // current directory.
    const std::string data = readFileBytes(testDataPath("datafile/data/two_sites.dat"));
    const std::string store = storeOf1203 + " 1204  200.0  10.0   5.0 201.0  11.0   6.0  \"05\"\r\n";
    writeFileBytes("two sites.dat", data);
    writeFileBytes(resultsStoreName, store);
    testing::rewriteWithTheStoreHere("two sites.dat", RewriteOptions{});

    // The file is compared with the in-memory text for the same input. The exact format is settled
    // by the tests above; this one covers only the way the text reaches the disk.
    EXPECT_EQ(readFileBytes("two sites.dat"), rewrittenText(data, store));
    EXPECT_EQ(readFileBytes("two sites.dat.bak"), data);
    EXPECT_EQ(readFileBytes(resultsStoreName), store);
}

TEST(RewriteDataFile, WithoutBackupNoBakFile)
{
    InTempDirectory cwd;
    writeFileBytes("data.dat", readFileBytes(testDataPath("datafile/data/two_sites.dat")));
    writeFileBytes(resultsStoreName, storeOf1203);
    // Default options leave a .bak file, as the test before this one shows; false is what turns it
    // off.
    testing::rewriteWithTheStoreHere("data.dat", RewriteOptions{false});
    EXPECT_FALSE(fs::exists("data.dat.bak"));
}

// A stop anywhere in the rewrite leaves the data file as it was and both
// temporary files where they are, so a later run can still write the results.
TEST(RewriteDataFile, StopLeavesDataFileOldAndTemporaryFilesKept)
{
    struct Case {
        std::string name;
        std::string data;
        // Runs in the case's temporary directory once the data and store files are written, to set
        // up an obstacle there.
        std::function<void()> prepare;
        std::string message;
        // Zero means that the file name and line of the stop are not checked, only its message.
        long line;
    };
    const std::string good = readFileBytes(testDataPath("datafile/data/two_sites.dat"));
    // In the first case 3276.8 is 32768 tenths, one above the limit. Items are counted after the
    // tag: the site number, three of the date, six of the coordinates, then this one as the
    // eleventh. The line reported is that of the SIT record, with the blank line before it
    // counted.
    const std::vector<Case> cases = {
        {"value beyond sixteen bits of tenths", crlfLines({"REM", "", "SIT,1203,1,1,1,1,0,0,1,0,0,3276.8,0"}), [] {},
         "Overflow: o valor 3276.8 (item 11 do registro SIT) não pode ser reescrito, pois a reescrita guarda "
         "décimos em 16 bits (de -3276.8 a 3276.7)",
         3},
        {"record cut short at the end", crlfLines({"COL,a,1,b", "SIT,1203,1,1"}), [] {}, "Input past end of file", 0},
        {"backup that cannot be made", good,
         [] {
             // A directory at the backup's name blocks the backup, and the file inside it keeps
             // the directory from being removed as an empty one.
             fs::create_directory("data.dat.bak");
             writeFileBytes("data.dat.bak/keep", "x");
         },
         fileErrorMessage(EISDIR), 0},
    };
    for (const Case& c : cases) {
        // A new directory for each case, so a rewrite file left behind by one stop cannot satisfy
        // the existence check of the next.
        InTempDirectory cwd;
        writeFileBytes("data.dat", c.data);
        writeFileBytes(resultsStoreName, storeOf1203);
        c.prepare();
        RunStop stop = stopOf([&] { testing::rewriteWithTheStoreHere("data.dat", RewriteOptions{}); });
        EXPECT_EQ(stop.message, c.message) << c.name;
        if (c.line != 0) {
            EXPECT_EQ(stop.fileName, "data.dat") << c.name;
            EXPECT_EQ(stop.line, c.line) << c.name;
        }
        // Checked after the stop has been caught, for failures while the text is being built as
        // well as for one while the files are being exchanged.
        EXPECT_EQ(readFileBytes("data.dat"), c.data) << c.name;
        EXPECT_EQ(readFileBytes(resultsStoreName), storeOf1203) << c.name;
        EXPECT_TRUE(fs::exists(rewriteFileName)) << c.name;
    }
}

} // namespace
} // namespace talvoren

namespace talvoren {
namespace {

// Every text the rewrite writes between quotes is checked for a quote, the
// list of a saved result too; the stop names the record's line (for an
// inserted line, that of its site).
TEST(RewriteRefusal, AQuoteInAnyQuotedTextStopsTheRewriteAtItsLine)
{
    struct Case {
        std::string data;
        std::string store;
        long line;
    };
    // Its number 7 matches the key in the last case's store; without a match no line would be
    // inserted and the bad list would never be written.
    const std::string site = "SIT,7,1,1,1990,-10,0,0,20,0,0,0,0";
    const Case cases[] = {
        {crlfLines({"REM, x", "COL,a\"b,1,c"}), "", 2},
        {crlfLines({"REM, x", "COL,a,1,c\"d"}), "", 2},
        {crlfLines({"BLO,B\"1,1,2,3,4,5,6,7"}), "", 1},
        {crlfLines({"REM, x", "", "AMO,1,2,3,4,5,6,7,x\"y,9,10"}), "", 3},
        {crlfLines({"REM, x", site}), " 7  1.0  2.0   3.0  4.0  5.0   6.0  01\"02\r\n", 2},
    };
    for (const Case& c : cases) {
        const RunStop stop = stopOf([&] { rewrittenText(c.data, c.store); });
        // Only a fragment of the message is matched, as the rest may vary with the text refused;
        // the line is compared exactly.
        EXPECT_NE(stop.message.find("contém aspas"), std::string::npos) << stop.message;
        EXPECT_EQ(stop.line, c.line) << ::testing::PrintToString(c.data);
    }
    // A line written as it stood is not quoted, and a text without a quote passes.
    EXPECT_EQ(rewrittenText(crlfLines({"Nota: 12\"01 partido, ver", "COL,Serra Geral,1,x"}), ""),
              crlfLines({"Nota: 12\"01 partido, ver", "\"COL\" \"Serra Geral\" 1 \"x\""}));
}

} // namespace
} // namespace talvoren
