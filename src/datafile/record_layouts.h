#pragma once
// The item layouts of the records, as the first pass and the rewrite both
// read them after the record's first field. Each reader takes exactly the
// items of its record from the scanner, in file order.

#include <array>
#include <string>
#include <string_view>

#include "datafile/number_conversion.h"

namespace talvoren {

struct FieldScanner;

struct CollectionItems {
    std::string title1;
    float number = 0; // not used by the first pass
    std::string title2;
};

struct SiteItems {
    float siteNumber = 0;
    float day = 0, month = 0, year = 0;
    std::string latDegreesText; // as read: from its first non-blank character through its comma
    float latMinutes = 0, latSeconds = 0;
    std::string lonDegreesText;
    float lonMinutes = 0, lonSeconds = 0;
    float further1 = 0, further2 = 0;
};

// The degrees field of a SIT record as the first pass keeps it: the sign its
// first character gives, and its number, scanned where it stood when that
// reads it as numberFromText would read the field's text, otherwise the
// text itself. Either is converted only with the coordinate, after the
// whole record has been read, so that no stop comes before the record's own.
struct DegreesItem {
    bool negative = false;    // the first character of the text that numbers do not pass over is a minus sign
    bool plainNumber = false; // between the characters numbers pass over, the text is a plain number
    bool scanned = false;     // number holds the text's number; otherwise text holds the text
    ScannedNumber number{};
    std::string text;
    bool plain = false;       // text is converted by the plain route
};

// The number texts of a record that are not plain decimal numbers
// (isPlainNumberText): how many, and the item number of the first of them.
struct NotPlainItems {
    int count = 0;
    int firstItem = 0;

    void note(bool plain, int item)
    {
        if (!plain && count++ == 0)
            firstItem = item;
    }
};

// A SIT record as the first pass keeps it.
struct SitePlaceItems {
    float siteNumber = 0;
    DegreesItem latDegrees;
    float latMinutes = 0, latSeconds = 0;
    DegreesItem lonDegrees;
    float lonMinutes = 0, lonSeconds = 0;
    float further1 = 0, further2 = 0; // items 11 and 12, kept only so far as the rewrite can write them
    NotPlainItems notPlain;           // of all twelve items, degrees texts included
};

// The texts of block and sample records are views: of the scanner's buffer
// when the record was read where it stands, or of the record's own storage
// when it was read item by item. They hold until the scanner reads on, so
// these records are read into a place of the caller's and used at once.
struct BlockItems {
    std::string_view name;
    std::array<float, 7> values{}; // items 2 to 8
    std::string storage;
    // Read where it stands, as a plain record: its text holds no quote.
    bool plain = false;

    BlockItems() = default;
    BlockItems(const BlockItems&) = delete;
    BlockItems& operator=(const BlockItems&) = delete;
};

struct SampleItems {
    std::string_view name;          // item 1
    float value2 = 0, value3 = 0;
    std::string_view text4, text5;
    float value6 = 0, value7 = 0;
    std::string_view text8;
    float value9 = 0, value10 = 0;
    std::array<std::string, 4> storage;
    // Read where it stands, as a plain record: its texts hold no quote.
    bool plain = false;

    SampleItems() = default;
    SampleItems(const SampleItems&) = delete;
    SampleItems& operator=(const SampleItems&) = delete;
};

struct SiteMeanItems {
    float declination = 0;
    float inclination = 0;
    float alpha95 = 0;
    std::string sampleList;
    NotPlainItems notPlain; // of the three numbers
};

CollectionItems readCollectionItems(FieldScanner& scanner);
SiteItems readSiteItems(FieldScanner& scanner);
// readSiteItems keeping only the site number, the two positions and the
// further values, and telling which of the items are not written as plain
// numbers; the degrees are read as items, not texts.
SitePlaceItems readSitePlaceItems(FieldScanner& scanner);
void readBlockItems(FieldScanner& scanner, BlockItems& items);
void readSampleItems(FieldScanner& scanner, SampleItems& items);
// The items of a MED record into items, whose sample list keeps its storage.
void readSiteMeanItemsInto(FieldScanner& scanner, SiteMeanItems& items);
// The same layouts read past, for a reading that keeps nothing of them.
void skipBlockItems(FieldScanner& scanner);
void skipSampleItems(FieldScanner& scanner);

// A degrees text of a SIT record: blanks dropped, then characters up to and
// including the first comma after the first one.
std::string readDegreesText(FieldScanner& scanner);
// readDegreesText into item, keeping only what the value of the text needs.
void readDegreesItem(FieldScanner& scanner, DegreesItem& item);
// The number of a degrees text: the text without its closing comma and
// without the blanks, tabs, CRs and LFs before and after it. Its first
// character is the one that gives the sign: a tab before a minus sign, or
// a field that begins a new line after a comma, keeps the sign.
std::string_view degreesNumberPart(std::string_view degreesText);
// Signed degrees from a degrees text and its minutes and seconds, rounded
// once to single precision; the sign comes from the first character of
// degreesNumberPart.
float siteCoordinate(const std::string& degreesText, float minutes, float seconds);
// The same from a degrees item; it stops the run as numberFromText of the
// item's text would.
float siteCoordinate(const DegreesItem& degrees, float minutes, float seconds);

// The record tag of a first field: its first three characters, a-z in capitals.
std::string recordTagOf(const std::string& firstField);

} // namespace talvoren
