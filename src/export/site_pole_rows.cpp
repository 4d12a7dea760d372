#include "export/site_pole_rows.h"

#include "datafile/field_scanner.h"
#include "datafile/first_pass_records.h"
#include "datafile/record_kind.h"
#include "datafile/records.h"
#include "plot/entry_list.h"

namespace talvoren {

void readSitePoleRows(FieldScanner& scanner, JoinInfo joins, const SitePoleSink& sink)
{
    CollectionHeader header;
    SiteContext site;
    EntryTable table;
    bool showing = false;
    int collectionNumber = 0;
    // One row and one set of items serve every site mean, so that their texts
    // keep their room from one record to the next.
    SitePoleRow row;
    SiteMeanItems items;

    while (!atEnd(scanner)) {
        switch (readRecordStart(scanner).kind) {
        case RecordKind::Collection:
            readCollectionRecord(scanner, header);
            showing = false;
            break;
        case RecordKind::Site:
            readSiteRecord(scanner, site);
            break;
        case RecordKind::Block:
            readBlockRecord(scanner);
            break;
        case RecordKind::Sample:
            readSampleRecord(scanner);
            break;
        case RecordKind::SiteMean: {
            if (!showing) {
                showing = true;
                ++collectionNumber;
            }
            readSiteMeanItemsInto(scanner, items);
            row.collectionNumber = collectionNumber;
            row.collection = header.title1;
            row.collectionGroup = header.title2;
            row.site = site.siteName;
            row.siteLat = site.siteLat;
            row.siteLon = site.siteLon;
            row.declination = items.declination;
            row.inclination = items.inclination;
            row.alpha95 = items.alpha95;
            row.samples = items.sampleList;
            row.sampleCount = sampleCountOf(items.sampleList);
            // Every entry takes the first slot: the export has no table limit,
            // and with every pole kept none is dropped.
            table.count = 0;
            enterSiteMean(std::move(items), site, table, PolarityFilter::All, nullptr);
            PoleEntry& entry = table.entries[1];
            items.sampleList.swap(entry.sampleList); // its room, back for the next record
            row.vgpLat = entry.poleLat;
            row.vgpLon = entry.poleLon;
            if (joins == JoinInfo::With) {
                row.join = joinPathOf(site, entry.poleLat);
                row.previousLat = site.previousLat;
                row.previousLon = site.previousLon;
            }
            // The plot's own step after a kept entry, so that the joins are
            // the plot's.
            followKeptEntry(site, entry);
            sink(row);
            break;
        }
        case RecordKind::Empty:
            break;
        case RecordKind::MeanPole: // a result, not a site mean
        case RecordKind::Other:
            skipLine(scanner);
            break;
        }
    }
}

const char* polarityCode(float vgpLat) { return vgpLat >= 0 ? "n" : "r"; }

} // namespace talvoren
