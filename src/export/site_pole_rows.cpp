#include "export/site_pole_rows.h"

#include <memory>

#include "datafile/field_scanner.h"
#include "datafile/mean_pole_line.h"
#include "datafile/first_pass_records.h"
#include "datafile/record_kind.h"
#include "datafile/records.h"
#include "platform/display.h"
#include "plot/entry_list.h"

namespace talvoren {

namespace {

MeanPoleRow meanPoleRowOf(const MeanPoleLine& line, const SiteContext& site)
{
    MeanPoleRow row;
    row.site = site.siteName;
    row.siteLat = site.siteLat;
    row.siteLon = site.siteLon;
    row.meanLon = line.meanLon;
    row.meanLat = line.meanLat;
    row.meanA95 = line.meanA95;
    row.secondLon = line.secondLon;
    row.secondLat = line.secondLat;
    row.secondA95 = line.secondA95;
    row.entries = line.list;
    return row;
}

} // namespace

void readSitePoleRows(FieldScanner& scanner, JoinInfo joins, const SitePoleSink& sink, const MeanPoleSink& means)
{
    // Mean poles read since the last COL record: their collection is the next.
    std::vector<MeanPoleRow> waiting;
    int collectionRecords = 0;
    const auto handOver = [&](const CollectionHeader* header) {
        for (MeanPoleRow& row : waiting) {
            if (header) {
                row.hasCollection = true;
                row.collectionRecord = collectionRecords;
                row.collection = header->title1;
                row.collectionGroup = header->title2;
            }
            if (means)
                means(row);
        }
        waiting.clear();
    };

    CollectionHeader header;
    SiteContext site;
    EntryTable table;
    // The entries are drawn into a scratch screen so that the previous-entry
    // bookkeeping behind the joining lines is exactly the plot's.
    std::unique_ptr<Display> scratch = joins == JoinInfo::With ? std::make_unique<Display>() : nullptr;
    bool showing = false;
    int collectionNumber = 0;
    // One row and one set of items serve every site mean, so that their texts
    // keep their room from one record to the next.
    SitePoleRow row;
    SiteMeanItems items;

    while (!atEnd(scanner)) {
        // Taken while its bytes are still in the scanner's buffer; a saved
        // result is no site mean, and the record reading passes over it.
        if (means) {
            if (const std::optional<MeanPoleLine> line = meanPoleLineAhead(scanner))
                waiting.push_back(meanPoleRowOf(*line, site));
        }
        switch (readRecordStart(scanner).kind) {
        case RecordKind::Collection:
            readCollectionRecord(scanner, header);
            showing = false;
            ++collectionRecords;
            handOver(&header);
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
            row.collectionRecord = collectionRecords;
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
            SiteContext before;
            if (joins == JoinInfo::With)
                before = site;

            // Every entry takes the first slot: the export has no table limit.
            table.count = 0;
            enterSiteMean(std::move(items), site, table, PolarityFilter::All, scratch.get());
            PoleEntry& entry = table.entries[1];
            items.sampleList.swap(entry.sampleList); // its room, back for the next record
            row.vgpLat = entry.poleLat;
            row.vgpLon = entry.poleLon;
            if (joins == JoinInfo::With) {
                row.join = joinPathOf(before, entry.poleLat);
                row.previousLat = before.previousLat;
                row.previousLon = before.previousLon;
            }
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
    handOver(nullptr);
}

int entryCountOf(const std::string& entries)
{
    if (entries.empty())
        return 0;
    int count = 1;
    for (char c : entries)
        count += c == ',';
    return count;
}

const char* polarityCode(float vgpLat) { return vgpLat >= 0 ? "n" : "r"; }

} // namespace talvoren
