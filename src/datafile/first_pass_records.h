#pragma once
// The record handlers of the first pass: each reads the rest of its record
// from the scanner (the driver has read the first field) and leaves its
// values in the run's records. A site-mean record becomes an entry of the
// table, gets its pole, passes the polarity filter or is taken back, and a
// kept entry is drawn at once.

#include <optional>

#include "datafile/record_layouts.h"
#include "poles/site_pole.h"

namespace talvoren {

struct FieldScanner;
struct CollectionHeader;
struct SiteContext;
struct EntryTable;
struct Display;

void readCollectionRecord(FieldScanner& scanner, CollectionHeader& header);
// A value of a record that the rewrite cannot write back: its count of
// tenths lies outside 16 bits.
struct UnwritableItem {
    int item = 0; // the item's number in its record
    float value = 0;
};

// Also tells of the first of items 11 and 12 that the rewrite cannot write.
std::optional<UnwritableItem> readSiteRecord(FieldScanner& scanner, SiteContext& site);
void readBlockRecord(FieldScanner& scanner);
void readSampleRecord(FieldScanner& scanner);

enum class EntryOutcome {
    Kept,     // entered, listed and drawn
    Dropped,  // withdrawn by the polarity filter
    LeftOut,  // the table is full: read but not entered
};

// Reads a MED record into the next entry of the table. display may be null
// for readings that draw nothing (the export).
EntryOutcome readSiteMeanRecord(FieldScanner& scanner, SiteContext& site, EntryTable& table,
                                PolarityFilter polarity, Display* display);
// The same for items already read: the pole, the filter, the entry and its drawing.
EntryOutcome enterSiteMean(SiteMeanItems&& items, SiteContext& site, EntryTable& table, PolarityFilter polarity,
                           Display* display);

} // namespace talvoren
