#include "datafile/record_kind.h"

#include "datafile/field_scanner.h"
#include "datafile/record_layouts.h"

namespace talvoren {

RecordKind recordKindOf(const std::string& tag)
{
    if (tag == "COL")
        return RecordKind::Collection;
    if (tag == "SIT")
        return RecordKind::Site;
    if (tag == "BLO" || tag == "BPB" || tag == "CIL" || tag == "BPC")
        return RecordKind::Block;
    if (tag == "AMO")
        return RecordKind::Sample;
    if (tag == "MED")
        return RecordKind::SiteMean;
    if (tag.empty())
        return RecordKind::Empty;
    return RecordKind::Other;
}

RecordStart readRecordStart(FieldScanner& scanner)
{
    RecordStart start;
    start.tag = recordTagOf(readText(scanner));
    start.kind = recordKindOf(start.tag);
    return start;
}

} // namespace talvoren
