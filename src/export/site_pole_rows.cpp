#include "export/site_pole_rows.h"

#include <memory>

#include "datafile/field_scanner.h"
#include "datafile/mean_pole_line.h"
#include "datafile/first_pass_records.h"
#include "datafile/record_kind.h"
#include "datafile/records.h"
#include "plot/entry_list.h"
#include "plot/plot_trail.h"
#include "plot/record_walk.h"
#include "poles/site_pole.h"
#include "poles/site_pole_memo.h"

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

// The exports' handlers of the record walk: every site mean becomes a row,
// with its pole and its join, and every mean-pole line a row of its own.
struct SitePoleRecords {
    static constexpr bool readsTags = true; // for the names the REM lines give
    SitePoleMemo* memo;
    JoinInfo joins;
    const SitePoleSink& sink;
    const MeanPoleSink& means;
    const CollectionHeader& header;
    const SiteContext& site;
    PlotTrail& trail;

    SitePoleRecords(SitePoleMemo* memo_, JoinInfo joins_, const SitePoleSink& sink_, const MeanPoleSink& means_,
                    const WalkedState& state)
        : memo(memo_), joins(joins_), sink(sink_), means(means_), header(state.header), site(state.site),
          trail(state.trail)
    {
    }

    // Mean poles read since the last COL record: their collection is the next.
    std::vector<MeanPoleRow> waiting;
    int collectionRecords = 0;
    bool showing = false;
    int collectionNumber = 0;
    // One row and one set of items serve every site mean, so that their texts
    // keep their room from one record to the next.
    SitePoleRow row;
    SiteMeanItems items;
    PoleEntry entry; // the last pole, as the previous entry of the next
    // The name a REM line gives the SIT record right after it, and the name
    // of the current site (empty: its number names it).
    std::optional<std::string> remarkName;
    std::optional<std::string> named; // by the record being read
    std::string siteName;

    void handOver(const CollectionHeader* to)
    {
        for (MeanPoleRow& mean : waiting) {
            if (to) {
                mean.hasCollection = true;
                mean.collectionRecord = collectionRecords;
                mean.collection = to->title1;
                mean.collectionGroup = to->title2;
            }
            if (means)
                means(mean);
        }
        waiting.clear();
    }

    void beforeRecord(FieldScanner& scanner, long)
    {
        remarkName = std::move(named);
        named.reset();
        // Taken while its bytes are still in the scanner's buffer; a saved
        // result is no site mean, and the record reading passes over it.
        if (means) {
            if (const std::optional<MeanPoleLine> line = meanPoleLineAhead(scanner))
                waiting.push_back(meanPoleRowOf(*line, site));
        }
    }

    WalkStep onCollection()
    {
        showing = false;
        ++collectionRecords;
        handOver(&header);
        return WalkStep::Go;
    }

    void onSite(const SiteFindings&, long)
    {
        siteName = remarkName ? std::move(*remarkName) : std::string();
    }

    SiteMeanItems& siteMeanItems(FieldScanner& scanner)
    {
        if (!showing) {
            showing = true;
            ++collectionNumber;
        }
        readSiteMeanItemsInto(scanner, items);
        return items;
    }

    // Every pole is kept, and none is entered in a table: the export has no
    // table limit.
    void onSiteMean(const SiteMeanItems& read, EntryPole pole, long)
    {
        row.collectionNumber = collectionNumber;
        row.collectionRecord = collectionRecords;
        row.collection = header.title1;
        row.collectionGroup = header.title2;
        row.site = siteName.empty() ? site.siteName : siteName;
        row.siteNumber = site.siteName;
        row.siteLat = site.siteLat;
        row.siteLon = site.siteLon;
        row.declination = read.declination;
        row.inclination = read.inclination;
        row.alpha95 = read.alpha95;
        row.samples = read.sampleList;
        row.sampleCount = sampleCountOf(read.sampleList);
        row.vgpLat = pole.poleLat;
        row.vgpLon = pole.poleLon;
        if (joins == JoinInfo::With) {
            row.join = joinPathOf(trail, site.siteName, pole.poleLat);
            row.previousLat = trail.previousLat;
            row.previousLon = trail.previousLon;
        }
        // The plot's own step after a kept entry, so that the joins are the
        // plot's.
        entry.entryName = site.siteName;
        entry.poleLat = pole.poleLat;
        entry.poleLon = pole.poleLon;
        followKeptEntry(trail, entry);
        sink(row);
    }

    void onOther(FieldScanner& scanner, const RecordStart& start)
    {
        // A longer first field took in the rest of its line, or more.
        if (start.tag.text() == "REM" && !start.longField)
            named = siteNameOfRemark(readRestOfLine(scanner));
        else
            skipLine(scanner);
    }
};

} // namespace

void readSitePoleRows(FieldScanner& scanner, JoinInfo joins, const SitePoleSink& sink, const MeanPoleSink& means)
{
    CollectionHeader header;
    SiteContext site;
    PlotTrail trail;
    // The pole of every site mean, with its terms remembered for the whole
    // reading unless the scanner is to take the plain routes.
    const std::unique_ptr<SitePoleMemo> memo = scanner.plainRoutes ? nullptr : std::make_unique<SitePoleMemo>();
    const WalkedState state{header, site, trail};
    SitePoleRecords handlers(memo.get(), joins, sink, means, state);
    walkRecords(scanner, state, handlers);
    handlers.handOver(nullptr);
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

std::optional<std::string> siteNameOfRemark(std::string_view rest)
{
    // A rewrite may change the blanks after the tag.
    const std::size_t word = rest.find_first_not_of(' ');
    if (word == std::string_view::npos || rest.substr(word, 4) != "site")
        return std::nullopt;
    const std::size_t name = rest.find_first_not_of(' ', word + 4);
    if (name == word + 4 || name == std::string_view::npos || rest[name] == '\t')
        return std::nullopt;
    return std::string(rest.substr(name, rest.find('\t', name) - name));
}

const char* polarityCode(float vgpLat) { return vgpLat >= 0 ? "n" : "r"; }

} // namespace talvoren
