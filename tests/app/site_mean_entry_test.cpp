// A site mean read by the first pass becomes an entry: its pole, the
// polarity filter, the slot it takes or gives back, the table's limit.

#include "app/site_mean_entry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "datafile/field_scanner.h"
#include "datafile/first_pass_records.h"
#include "datafile/records.h"
#include "plot/plot_trail.h"
#include "poles/site_pole_memo.h"

namespace talvoren {
namespace {

// Site means at the equator, longitude 0, where D = 0 gives a pole at 90 N
// and D = 180 one at 90 S.
const char* const northMean = " 0 0 3 \"A\"\r\n";
const char* const southMean = " 180 0 4 \"B\"\r\n";

// The record walk's step for a MED record: its items, its pole, its entry.
EntryOutcome enterNext(FieldScanner& scanner, const SiteContext& site, PlotTrail& trail, EntryTable& table,
                       PolarityFilter filter, SitePoleMemo* memo)
{
    SiteMeanItems items = readSiteMeanRecord(scanner, table);
    const EntryPole pole = entryPole(items.declination, items.inclination, site.siteLat, site.siteLon, memo);
    return enterSiteMean(std::move(items), pole, site, trail, table, filter);
}

EntryOutcome readMean(const char* items, const SiteContext& site, PlotTrail& trail, EntryTable& table,
                      PolarityFilter filter)
{
    FieldScanner scanner = scannerOverText(items);
    return enterNext(scanner, site, trail, table, filter, nullptr);
}

TEST(SiteMeanRecord, KeptEntriesTakeTheSiteNameAndDroppedOnesGiveTheirSlotBack)
{
    SiteContext site;
    PlotTrail trail;
    site.siteName = "1201";
    EntryTable table;
    EXPECT_EQ(readMean(northMean, site, trail, table, PolarityFilter::Reversed), EntryOutcome::Dropped);
    EXPECT_EQ(table.count, 0);
    EXPECT_EQ(trail.previousName, ""); // the empty entry 0
    EXPECT_TRUE(trail.firstOfSite);    // a dropped first entry leaves it set

    EXPECT_EQ(readMean(southMean, site, trail, table, PolarityFilter::Reversed), EntryOutcome::Kept);
    ASSERT_EQ(table.count, 1);
    const PoleEntry& entry = table.entries[1];
    EXPECT_EQ(entry.entryName, "1201");
    EXPECT_EQ(entry.poleLat, -90.0f);
    EXPECT_EQ(entry.siteAlpha95, 4.0f);
    EXPECT_EQ(entry.sampleList, "B");
    EXPECT_EQ(entry.mark, 0);
}

TEST(SiteMeanRecord, BeforeAnySiteTheNameIsEmptyAndThePositionZero)
{
    SiteContext site;
    PlotTrail trail;
    EntryTable table;
    readMean(" 90 0 3 \"A\"\r\n", site, trail, table, PolarityFilter::All);
    EXPECT_EQ(table.entries[1].entryName, "");
    EXPECT_EQ(table.entries[1].poleLat, 0.0f);
    EXPECT_EQ(table.entries[1].poleLon, 90.0f);
}

TEST(SiteMeanRecord, PastNinetySixEntriesFurtherMeansAreReadButLeftOut)
{
    SiteContext site;
    PlotTrail trail;
    EntryTable table;
    std::string text;
    for (int k = 0; k < 100; ++k)
        text += northMean;
    text += "\"SIT\"";
    FieldScanner scanner = scannerOverText(text);
    for (int k = 0; k < 100; ++k)
        enterNext(scanner, site, trail, table, PolarityFilter::All, nullptr);
    EXPECT_EQ(table.count, entryCapacity);
    EXPECT_EQ(table.leftOut, 4);
    EXPECT_EQ(readText(scanner), "SIT"); // the reading went on past every record
}

// The memo of the run gives the entries the poles of the plain route.
TEST(SiteMeanRecord, TheMemoGivesThePolesOfThePlainRoute)
{
    auto memo = std::make_unique<SitePoleMemo>();
    SiteContext site;
    PlotTrail trail;
    site.siteLat = -23.5f;
    site.siteLon = -46.6f;
    EntryTable byMemo;
    EntryTable plain;
    for (int k = 0; k < 90; ++k) {
        const std::string mean = " " + std::to_string(4 * k) + " " + std::to_string(k - 45) + ".5 3 \"A\"\r\n";
        FieldScanner a = scannerOverText(mean);
        FieldScanner b = scannerOverText(mean);
        ASSERT_EQ(enterNext(a, site, trail, byMemo, PolarityFilter::All, memo.get()), EntryOutcome::Kept);
        ASSERT_EQ(enterNext(b, site, trail, plain, PolarityFilter::All, nullptr), EntryOutcome::Kept);
        const auto n = static_cast<std::size_t>(k + 1);
        EXPECT_EQ(byMemo.entries[n].poleLat, plain.entries[n].poleLat) << mean;
        EXPECT_EQ(byMemo.entries[n].poleLon, plain.entries[n].poleLon) << mean;
    }
}

} // namespace
} // namespace talvoren
