#include "datafile/first_pass_records.h"

#include "datafile/field_scanner.h"
#include "datafile/record_layouts.h"
#include "datafile/records.h"
#include "datafile/rewrite.h"
#include "plot/pole_plot.h"
#include "poles/site_pole_memo.h"
#include "results/number_text.h"

namespace talvoren {

namespace {

// The trigonometric terms of the site means read so far, kept for the whole
// run. The memo gives back exactly what the calls would, so every first
// pass, restart and export may share it without a change in any pole; held
// here, it spares each record handler and its callers an argument that
// changes nothing they do. The program runs on one thread.
SitePoleMemo runPoleMemo;

} // namespace

void readCollectionRecord(FieldScanner& scanner, CollectionHeader& header)
{
    CollectionItems items = readCollectionItems(scanner);
    header.title1 = std::move(items.title1);
    header.title2 = std::move(items.title2);
}

std::optional<UnwritableItem> readSiteRecord(FieldScanner& scanner, SiteContext& site)
{
    const SitePlaceItems items = readSitePlaceItems(scanner);
    site.siteNumber = items.siteNumber;
    site.siteLat = siteCoordinate(items.latDegrees, items.latMinutes, items.latSeconds);
    site.siteLon = siteCoordinate(items.lonDegrees, items.lonMinutes, items.lonSeconds);
    site.firstOfSite = true;
    // Written where it can be formed in full, then into the name's own
    // storage: no text of the full room is made for a name of a few characters.
    char name[numberTextRoom] = {};
    site.siteName.assign(name, putTrimmedNumberText(name, site.siteNumber));
    if (!roundTenth16(items.further1))
        return UnwritableItem{11, items.further1};
    if (!roundTenth16(items.further2))
        return UnwritableItem{12, items.further2};
    return std::nullopt;
}

void readBlockRecord(FieldScanner& scanner) { skipBlockItems(scanner); }

void readSampleRecord(FieldScanner& scanner) { skipSampleItems(scanner); }

EntryOutcome readSiteMeanRecord(FieldScanner& scanner, SiteContext& site, EntryTable& table,
                                PolarityFilter polarity, Display* display)
{
    // The sample list is read into the storage of the slot the entry will
    // take, and moved back there when it is kept: slots keep their storage
    // from one collection to the next.
    SiteMeanItems items;
    if (table.count < entryCapacity)
        items.sampleList.swap(table.entries[static_cast<std::size_t>(table.count + 1)].sampleList);
    readSiteMeanItemsInto(scanner, items);
    return enterSiteMean(std::move(items), site, table, polarity, display);
}

EntryOutcome enterSiteMean(SiteMeanItems&& items, SiteContext& site, EntryTable& table, PolarityFilter polarity,
                           Display* display)
{
    EntryPole pole = entryPole(items.declination, items.inclination, site.siteLat, site.siteLon, &runPoleMemo);
    if (!filterKeeps(polarity, pole.poleLat)) {
        // The slot is reused by the next record; the previous entry becomes
        // the last kept one (or the empty entry 0).
        rememberPreviousEntry(site, table, table.count);
        return EntryOutcome::Dropped;
    }
    if (table.count >= entryCapacity) {
        ++table.leftOut;
        return EntryOutcome::LeftOut;
    }

    int n = ++table.count;
    PoleEntry& entry = table.entries[static_cast<std::size_t>(n)];
    entry.entryName = site.siteName;
    entry.poleLat = pole.poleLat;
    entry.poleLon = pole.poleLon;
    entry.siteAlpha95 = items.alpha95;
    entry.sampleList = std::move(items.sampleList);
    entry.mark = 0;
    if (display != nullptr)
        plotEntry(*display, site, table, n);
    return EntryOutcome::Kept;
}

} // namespace talvoren
