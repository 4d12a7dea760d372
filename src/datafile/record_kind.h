#pragma once
// The kinds of record, told apart by the tag of their first field.

#include <cstdint>
#include <optional>
#include <string_view>

#include "datafile/mean_pole_line.h"

namespace talvoren {

struct FieldScanner;

enum class RecordKind {
    Collection, // COL
    Site,       // SIT
    Block,      // BLO, BPB, CIL, BPC
    Sample,     // AMO
    SiteMean,   // MED
    MeanPole,   // a mean-pole line as the rewrite inserts it: passed over like Other
    Empty,      // an empty first field: a blank line, a leading comma, ""
    Other,      // any other tag: the rest of its line is passed over
};

RecordKind recordKindOf(std::string_view tag);

// The first three characters of a record's first field, a-z in capitals,
// held in place: a reading that looks at every record's tag makes no string
// of it.
struct RecordTag {
    char characters[3] = {};
    std::uint8_t size = 0;
    std::string_view text() const { return {characters, size}; }
};

struct RecordStart {
    RecordTag tag;
    RecordKind kind = RecordKind::Empty;
    bool longField = false; // the first field, as read, has more than three characters
};

// The mean-pole line that begins at the read position, if the record there
// is one: views of the scanner's buffer, valid until it reads on. Nothing
// is taken.
std::optional<MeanPoleLine> meanPoleLineAhead(FieldScanner& scanner);

// Reads the first field of the next record. A mean-pole line has the kind
// MeanPole and its tag "MED".
RecordStart readRecordStart(FieldScanner& scanner);
// readRecordStart for a reading that needs only the kind: the same
// characters are read, but no text of the tag is made.
RecordKind readRecordKind(FieldScanner& scanner);

} // namespace talvoren
