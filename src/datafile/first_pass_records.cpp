#include "datafile/first_pass_records.h"

#include "datafile/field_scanner.h"
#include "datafile/record_layouts.h"
#include "datafile/records.h"
#include "datafile/sixteen_bit_tenths.h"
#include "text/number_text.h"

namespace talvoren {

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
    // Written where it can be formed in full, then into the name's own
    // storage: no text of the full room is made for a name of a few characters.
    char name[numberTextRoom] = {};
    site.siteName.assign(name, putTrimmedNumberText(name, site.siteNumber, scanner.plainRoutes));
    if (!roundTenth16(items.further1))
        return UnwritableItem{11, items.further1};
    if (!roundTenth16(items.further2))
        return UnwritableItem{12, items.further2};
    return std::nullopt;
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

} // namespace talvoren
