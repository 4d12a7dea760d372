#include "datafile/first_pass_records.h"

#include "datafile/field_scanner.h"
#include "datafile/record_layouts.h"
#include "datafile/records.h"
#include "datafile/rewritable_values.h"
#include "text/number_text.h"

namespace talvoren {

void readCollectionRecord(FieldScanner& scanner, CollectionHeader& header)
{
    CollectionItems items = readCollectionItems(scanner);
    header.title1 = std::move(items.title1);
    header.title2 = std::move(items.title2);
}

namespace {

bool isMinutesOrSeconds(float x) { return x >= 0.0f && x < 60.0f; }
bool isWithinNinety(float x) { return x >= -90.0f && x <= 90.0f; }

} // namespace

SiteFindings readSiteRecord(FieldScanner& scanner, SiteContext& site)
{
    const SitePlaceItems items = readSitePlaceItems(scanner);
    site.siteNumber = items.siteNumber;
    site.siteLat = siteCoordinate(items.latDegrees, items.latMinutes, items.latSeconds);
    site.siteLon = siteCoordinate(items.lonDegrees, items.lonMinutes, items.lonSeconds);
    // Written where it can be formed in full, then into the name's own
    // storage: no text of the full room is made for a name of a few characters.
    char name[numberTextRoom] = {};
    site.siteName.assign(name, putTrimmedNumberText(name, site.siteNumber, scanner.plainRoutes));

    SiteFindings findings;
    findings.notPlain = items.notPlain;
    findings.outOfRange.note(isWithinNinety(site.siteLat), 5, site.siteLat);
    findings.outOfRange.note(isMinutesOrSeconds(items.latMinutes), 6, items.latMinutes);
    findings.outOfRange.note(isMinutesOrSeconds(items.latSeconds), 7, items.latSeconds);
    findings.outOfRange.note(isMinutesOrSeconds(items.lonMinutes), 9, items.lonMinutes);
    findings.outOfRange.note(isMinutesOrSeconds(items.lonSeconds), 10, items.lonSeconds);
    if (!roundTenth16(items.further1))
        findings.unwritableTenths = ItemValue{11, items.further1};
    else if (!roundTenth16(items.further2))
        findings.unwritableTenths = ItemValue{12, items.further2};
    findings.unwritableNumber = !readsBackAsItself(site.siteNumber, scanner.plainRoutes);
    return findings;
}

void readBlockRecord(FieldScanner& scanner) { skipBlockItems(scanner); }

void readSampleRecord(FieldScanner& scanner) { skipSampleItems(scanner); }

SiteMeanItems readSiteMeanRecord(FieldScanner& scanner, EntryTable& table)
{
    // The sample list is read into the storage of the slot the entry will
    // take, and moved back there when it is kept: slots keep their storage
    // from one collection to the next.
    SiteMeanItems items;
    if (table.count < entryCapacity)
        items.sampleList.swap(table.entries[static_cast<std::size_t>(table.count + 1)].sampleList);
    readSiteMeanItemsInto(scanner, items);
    return items;
}

RecordFindings findingsOf(const SiteMeanItems& items)
{
    RecordFindings findings;
    findings.notPlain = items.notPlain;
    findings.outOfRange.note(isWithinNinety(items.inclination), 2, items.inclination);
    findings.outOfRange.note(items.alpha95 >= 0.0f && items.alpha95 <= 180.0f, 3, items.alpha95);
    return findings;
}

} // namespace talvoren
