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

// A value of a record, by its item number.
struct ItemValue {
    int item = 0; // the item's number in its record
    float value = 0;
};

// The values of a record outside the range they can have: how many, and
// the first of them. The latitude is told by item 5, with the coordinate.
struct OutOfRangeItems {
    int count = 0;
    ItemValue first;

    void note(bool inRange, int item, float value)
    {
        if (!inRange && count++ == 0)
            first = ItemValue{item, value};
    }
};

// What a record holds that its reading takes by the rules without a word,
// though it is likely not what was meant.
struct RecordFindings {
    NotPlainItems notPlain;
    OutOfRangeItems outOfRange;
};

struct SiteFindings : RecordFindings {
    // The first of items 11 and 12 whose count of tenths lies outside 16 bits.
    std::optional<ItemValue> unwritableTenths;
    // The site number's text, as the rewrite writes it, reads back as
    // another number.
    bool unwritableNumber = false;
};

SiteFindings readSiteRecord(FieldScanner& scanner, SiteContext& site);
void readBlockRecord(FieldScanner& scanner);
void readSampleRecord(FieldScanner& scanner);

// Reads the items of a MED record; its sample list is read into the storage
// of the table's next slot, which the entry takes when it is kept.
SiteMeanItems readSiteMeanRecord(FieldScanner& scanner, EntryTable& table);
// The findings of a MED record's items.
RecordFindings findingsOf(const SiteMeanItems& items);

} // namespace talvoren
