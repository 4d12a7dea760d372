// The one record walk of the first pass and the exports: what it hands each
// handler, in which order, with which state, and where it stops.

#include "plot/record_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafile/field_scanner.h"
#include "datafile/records.h"
#include "plot/plot_trail.h"

namespace talvoren {
namespace {

// Two collections: a remark, a mean-pole line, a block and a sample record
// between the sites, and a record of a tag no reading knows.
const char* const twoCollections = "COL,First,1990,Group A\r\n"
                                   "\"REM\" site Alpha\tnote\r\n"
                                   "SIT,1201,2,2,1991,0,0,0,20,0,0,0,0\r\n"
                                   "\"MED\" 217,2.6 180 196.6,-48.9 180 \"01,02\"\r\n"
                                   "BLO,1201-I,2,130,20,9,77.7,-5.0,4\r\n"
                                   "AMO,1201A,0.98,0.55E-3,AF,30 mT,170.8,-34.9,TH 500C,173.0,-36.4\r\n"
                                   "MED,90,0,3,\"A\"\r\n"
                                   "MED,270,0,4,\"B\"\r\n"
                                   "XYZ,anything at all\r\n"
                                   "\r\n"
                                   "COL,Second,1991,Group B\r\n"
                                   "SIT,1301,2,2,1991,0,0,0,0,0,0,0,0\r\n"
                                   "MED,90,0,5,\"C\"\r\n";

// Writes down every call, with what the walk's state holds at that time.
template <bool tags>
struct Recorder {
    static constexpr bool readsTags = tags;
    SitePoleMemo* memo = nullptr;
    const WalkedState& state;
    std::vector<std::string> calls;
    int collectionsBeforeStop = -1; // -1: never stop
    SiteMeanItems items;

    void beforeRecord(FieldScanner&, long line) { calls.push_back("line " + std::to_string(line)); }
    WalkStep onCollection()
    {
        calls.push_back("COL " + state.header.title1 + "/" + state.header.title2);
        return collectionsBeforeStop-- == 0 ? WalkStep::Stop : WalkStep::Go;
    }
    void onSite(const SiteFindings&, long line)
    {
        calls.push_back("SIT " + state.site.siteName + " at " + std::to_string(line) +
                        (state.trail.firstOfSite ? " first" : ""));
    }
    SiteMeanItems& siteMeanItems(FieldScanner& scanner)
    {
        readSiteMeanItemsInto(scanner, items);
        return items;
    }
    void onSiteMean(SiteMeanItems& read, EntryPole pole, long line)
    {
        calls.push_back("MED " + read.sampleList + " at " + std::to_string(line) + " pole " +
                        std::to_string(static_cast<int>(pole.poleLat)) + "," +
                        std::to_string(static_cast<int>(pole.poleLon)));
        state.trail.firstOfSite = false; // as a kept entry leaves it
    }
    void onOther(FieldScanner& scanner, const RecordStart& start)
    {
        calls.push_back("other " + std::string(start.tag.text()));
        skipLine(scanner);
    }
};

struct Walked {
    std::vector<std::string> calls;
    WalkEnd end;
    std::string next; // the first item after the walk
};

template <bool tags>
Walked walk(int collectionsBeforeStop)
{
    FieldScanner scanner = scannerOverText(twoCollections);
    CollectionHeader header;
    SiteContext site;
    PlotTrail trail;
    const WalkedState state{header, site, trail};
    Recorder<tags> recorder{nullptr, state, {}, collectionsBeforeStop, {}};
    const WalkEnd end = walkRecords(scanner, state, recorder);
    return {recorder.calls, end, atEnd(scanner) ? std::string() : readText(scanner)};
}

// The poles of horizontal directions lie on the equator a quarter turn
// from the site: at 20 E, D = 90 gives 110 E and D = 270 gives 290 E; at
// 0 E, D = 90 gives 90 E.
TEST(RecordWalk, HandsEveryRecordToItsHandlerWithTheStateItRead)
{
    const Walked walked = walk<true>(-1);
    const std::vector<std::string> expected{
        "line 1",  "COL First/Group A",
        "line 2",  "other REM",
        "line 3",  "SIT 1201 at 3 first",
        "line 4",  // the mean-pole line is passed over, a result and no site mean
        "line 5",  "line 6", // block and sample records are read past
        "line 7",  "MED A at 7 pole 0,110",
        "line 8",  "MED B at 8 pole 0,290",
        "line 9",  "other XYZ",
        "line 10", // an empty line
        "line 11", "COL Second/Group B",
        "line 12", "SIT 1301 at 12 first",
        "line 13", "MED C at 13 pole 0,90",
    };
    EXPECT_EQ(walked.calls, expected);
    EXPECT_EQ(walked.end, WalkEnd::EndOfData);
}

TEST(RecordWalk, AWalkWithoutTagsPassesOtherRecordsOverItself)
{
    const Walked walked = walk<false>(-1);
    for (const std::string& call : walked.calls)
        EXPECT_NE(call.rfind("other", 0), 0u) << call;
    EXPECT_EQ(walked.calls.size(), walk<true>(-1).calls.size() - 2);
}

// The first pass stops at the COL record after a collection: the walk ends
// there, with the next record unread.
TEST(RecordWalk, AStopAtACollectionEndsTheWalkThere)
{
    const Walked walked = walk<false>(1);
    ASSERT_FALSE(walked.calls.empty());
    EXPECT_EQ(walked.calls.back(), "COL Second/Group B");
    EXPECT_EQ(walked.end, WalkEnd::Stopped);
    EXPECT_EQ(walked.next, "SIT");
}

} // namespace
} // namespace talvoren
