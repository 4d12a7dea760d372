#include "datafile/record_kind.h"

#include <cstdint>
#include <string_view>

#include "datafile/field_scanner.h"

namespace talvoren {

namespace {

constexpr std::uint32_t packedTag(std::string_view tag)
{
    std::uint32_t packed = 0;
    for (const char c : tag)
        packed = packed << 8 | static_cast<unsigned char>(c);
    return packed;
}

} // namespace

RecordKind recordKindOf(const std::string& tag)
{
    if (tag.size() != 3)
        return tag.empty() ? RecordKind::Empty : RecordKind::Other;
    switch (packedTag(tag)) {
    case packedTag("COL"):
        return RecordKind::Collection;
    case packedTag("SIT"):
        return RecordKind::Site;
    case packedTag("BLO"):
    case packedTag("BPB"):
    case packedTag("CIL"):
    case packedTag("BPC"):
        return RecordKind::Block;
    case packedTag("AMO"):
        return RecordKind::Sample;
    case packedTag("MED"):
        return RecordKind::SiteMean;
    default:
        return RecordKind::Other;
    }
}

RecordStart readRecordStart(FieldScanner& scanner)
{
    // Only the tag's three characters of the first field count.
    char tag[3] = {};
    const std::size_t size = readTextStartInto(scanner, tag, sizeof tag);
    for (std::size_t i = 0; i < size; ++i) { // as recordTagOf, in place
        if (tag[i] >= 'a' && tag[i] <= 'z')
            tag[i] = static_cast<char>(tag[i] - 'a' + 'A');
    }
    RecordStart start;
    start.tag.assign(tag, size);
    start.kind = recordKindOf(start.tag);
    return start;
}

} // namespace talvoren
