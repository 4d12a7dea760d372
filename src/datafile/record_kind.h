#pragma once
// The kinds of record, told apart by the tag of their first field.

#include <string>

namespace talvoren {

struct FieldScanner;

enum class RecordKind {
    Collection, // COL
    Site,       // SIT
    Block,      // BLO, BPB, CIL, BPC
    Sample,     // AMO
    SiteMean,   // MED
    Empty,      // an empty first field: a blank line, a leading comma, ""
    Other,      // any other tag: the rest of its line is passed over
};

RecordKind recordKindOf(const std::string& tag);

struct RecordStart {
    std::string tag; // the first three characters of the first field, a-z in capitals
    RecordKind kind = RecordKind::Empty;
};

// Reads the first field of the next record.
RecordStart readRecordStart(FieldScanner& scanner);
// readRecordStart for a reading that needs only the kind: the same
// characters are read, but no text of the tag is made.
RecordKind readRecordKind(FieldScanner& scanner);

} // namespace talvoren
