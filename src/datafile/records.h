#pragma once
// What the records of the data file leave behind during the first pass: the
// header of the most recent collection, the context of the most recent site,
// and the table of the collection's entries.

#include <array>
#include <string>

namespace talvoren {

struct CollectionHeader {
    std::string title1;
    std::string title2;
};

// One for the whole run; never reset, not even by a restart of the first pass.
struct SiteContext {
    float siteNumber = 0;
    std::string siteName;   // trimmedNumberText of siteNumber
    float siteLat = 0;      // degrees, north positive
    float siteLon = 0;      // degrees, east positive
};

struct PoleEntry {
    std::string entryName;
    float poleLon = 0;      // degrees, rounded to 0.1, 0 to 360
    float poleLat = 0;      // degrees, rounded to 0.1
    float siteAlpha95 = 0;
    std::string sampleList;
    int mark = 0;           // 0 or 1
};

inline constexpr int entryCapacity = 96;

// Entries 1 to count of the collection on screen; entry 0 is never written
// and reads as an empty name and zero values.
struct EntryTable {
    std::array<PoleEntry, entryCapacity + 1> entries{};
    int count = 0;
    int leftOut = 0; // kept MED records of this collection past the capacity
};

} // namespace talvoren
