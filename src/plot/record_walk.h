#pragma once
// The one walk over the records of a data file, for the first pass and for
// the exports alike: it tells the records apart, reads each kind the same
// way, keeps the collection title, the site and the plot's trail up to
// date, and gives every site mean its pole, so that what the exports write
// cannot drift from what the screen shows. What each reading does with a
// record is in its handlers, a plain record of members:
//
//   static constexpr bool readsTags;
//       whether other records come to onOther() with their tag text (a
//       reading that needs only the kind makes no text of the tag);
//   SitePoleMemo* memo;                    the pole memo, or none (plain)
//   void beforeRecord(FieldScanner&, long line);
//       the scanner at the first byte of the record of that line;
//   WalkStep onCollection();               a COL record, read into header
//   void onSite(const SiteFindings&, long line);
//                                          a SIT record, read into site
//   SiteMeanItems / SiteMeanItems& siteMeanItems(FieldScanner&);
//       reads the items of a MED record, with storage of its choice;
//   void onSiteMean(SiteMeanItems&, EntryPole, long line);
//   void onOther(FieldScanner&, const RecordStart&);
//       (with readsTags only) a record of another tag, yet to be read past.
//
// A template over the handlers, so that the hot first pass calls them
// without an indirection.

#include "datafile/field_scanner.h"
#include "datafile/first_pass_records.h"
#include "datafile/record_kind.h"
#include "datafile/records.h"
#include "plot/plot_trail.h"
#include "poles/site_pole.h"

namespace talvoren {

// Whether the walk reads on after a handler.
enum class WalkStep { Go, Stop };
enum class WalkEnd { Stopped, EndOfData };

// The start of a record for a walk that reads no tag texts.
struct KindOnly {
    RecordKind kind;
};

// What the walk keeps up to date from record to record.
struct WalkedState {
    CollectionHeader& header;
    SiteContext& site;
    PlotTrail& trail;
};

template <typename Handlers>
WalkEnd walkRecords(FieldScanner& scanner, const WalkedState& state, Handlers& on)
{
    for (;;) {
        if (atEnd(scanner))
            return WalkEnd::EndOfData;
        const long line = scanner.line;
        on.beforeRecord(scanner, line);
        const auto start = [&scanner] {
            if constexpr (Handlers::readsTags)
                return readRecordStart(scanner);
            else
                return KindOnly{readRecordKind(scanner)};
        }();
        switch (start.kind) {
        case RecordKind::Collection:
            readCollectionRecord(scanner, state.header);
            if (on.onCollection() == WalkStep::Stop)
                return WalkEnd::Stopped;
            break;
        case RecordKind::Site:
            startSite(state.trail);
            on.onSite(readSiteRecord(scanner, state.site), line);
            break;
        case RecordKind::Block:
            readBlockRecord(scanner);
            break;
        case RecordKind::Sample:
            readSampleRecord(scanner);
            break;
        case RecordKind::SiteMean: {
            decltype(auto) items = on.siteMeanItems(scanner);
            const EntryPole pole = entryPole(items.declination, items.inclination, state.site.siteLat,
                                             state.site.siteLon, on.memo);
            on.onSiteMean(items, pole, line);
            break;
        }
        case RecordKind::Empty:
            break;
        case RecordKind::Other:
            if constexpr (Handlers::readsTags) {
                on.onOther(scanner, start);
                break;
            }
            skipLine(scanner);
            break;
        case RecordKind::MeanPole: // a result, not a site mean
            skipLine(scanner);
            break;
        }
    }
}

} // namespace talvoren
