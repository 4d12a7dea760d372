#pragma once
// The record handlers of the first pass: each reads the rest of its record
// from the scanner (the driver has read the first field) and leaves its
// values in the run's records, or hands them back.

#include <optional>

#include "datafile/record_layouts.h"

namespace talvoren {

struct FieldScanner;
struct CollectionHeader;
struct SiteContext;
struct EntryTable;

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

// Reads the items of a MED record; its sample list is read into the storage
// of the table's next slot, which the entry takes when it is kept.
SiteMeanItems readSiteMeanRecord(FieldScanner& scanner, EntryTable& table);

} // namespace talvoren
