#include "datafile/record_kind.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <string_view>

#include "datafile/field_scanner.h"
#include "datafile/scanner_bytes.h"

namespace talvoren {

namespace {

constexpr std::uint32_t packedTag(std::string_view tag)
{
    std::uint32_t packed = 0;
    for (const char c : tag)
        packed = packed << 8 | static_cast<unsigned char>(c);
    return packed;
}

// The kinds of the known tags by a hash of the packed capitals that gives
// each of them its own slot of sixteen: one look and one comparison, with no
// branch on which tag it is. Against a switch over the tags, it saves 4 % of
// the user time of the first pass over the normalised 100 MB file of the
// benchmarks (170 against 177 ms in pinned pairs).
struct TagSlot {
    std::uint32_t packed = 0; // 0: no tag; no three capitals pack to it
    RecordKind kind = RecordKind::Other;
};

constexpr std::uint32_t tagHashFactor = 0x1027c4d1;

constexpr std::size_t tagSlotOf(std::uint32_t packed)
{
    return static_cast<std::size_t>((packed * tagHashFactor) >> 28);
}

constexpr auto tagSlots = [] {
    std::array<TagSlot, 16> slots{};
    const std::pair<std::string_view, RecordKind> known[] = {
        {"COL", RecordKind::Collection}, {"SIT", RecordKind::Site},   {"BLO", RecordKind::Block},
        {"BPB", RecordKind::Block},      {"CIL", RecordKind::Block},  {"BPC", RecordKind::Block},
        {"AMO", RecordKind::Sample},     {"MED", RecordKind::SiteMean},
    };
    for (const auto& [tag, kind] : known)
        slots[tagSlotOf(packedTag(tag))] = {packedTag(tag), kind};
    return slots;
}();

static_assert([] {
    int used = 0;
    for (const TagSlot& slot : tagSlots)
        used += slot.packed != 0 ? 1 : 0;
    return used == 8;
}(), "every known tag has a slot of its own");

bool isLetter(unsigned char c) { return static_cast<unsigned>((c | 0x20u) - 'a') < 26u; }

// The kind of a tag of three characters, packed.
RecordKind kindOfPacked(std::uint32_t packed)
{
    const TagSlot& slot = tagSlots[tagSlotOf(packed)];
    return slot.packed == packed ? slot.kind : RecordKind::Other;
}

// The kind of a tag of three characters, capitals where they are letters.
RecordKind kindOfThree(const char (&tag)[3]) { return kindOfPacked(packedTag(std::string_view(tag, sizeof tag))); }

// The three letters at `at` as capitals into tag, when they are letters.
bool takeLetters(const char* at, char (&tag)[3])
{
    const auto c0 = static_cast<unsigned char>(at[0]);
    const auto c1 = static_cast<unsigned char>(at[1]);
    const auto c2 = static_cast<unsigned char>(at[2]);
    if (!(isLetter(c0) && isLetter(c1) && isLetter(c2)))
        return false;
    // A letter's capital is the letter without bit 0x20.
    tag[0] = static_cast<char>(c0 & 0xDFu);
    tag[1] = static_cast<char>(c1 & 0xDFu);
    tag[2] = static_cast<char>(c2 & 0xDFu);
    return true;
}

// The common first field of files written by hand: three letters and a
// comma, all within the buffer, as readTextStartInto takes them. Taken,
// with the capitals into tag, when it is there; false, with nothing taken,
// otherwise.
bool takeLetterTag(FieldScanner& scanner, char (&tag)[3])
{
    if (scanner.plainRoutes)
        return false;
    const char* at = scanner.buffer.data() + readPosition(scanner);
    if (scanner.bufferEnd - readPosition(scanner) <= 3 || at[3] != ',' || !takeLetters(at, tag))
        return false;
    scannerDetail::commitTo(scanner, readPosition(scanner) + 4, 0, false);
    return true;
}

// Any other first field: only the tag's characters of it count (with one
// more where the length of the field matters).
template <std::size_t count>
std::size_t readTagInto(FieldScanner& scanner, char (&tag)[count])
{
    const std::size_t size = readTextStartInto(scanner, tag, count);
    for (std::size_t i = 0; i < size; ++i) { // as recordTagOf, in place
        if (tag[i] >= 'a' && tag[i] <= 'z')
            tag[i] = static_cast<char>(tag[i] - 'a' + 'A');
    }
    return size;
}

// The quoted tag and blank that every mean-pole line begins with.
constexpr std::string_view meanPoleStart = "\"MED\" ";

bool isNumberCharacter(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'E'; }

// False when the bytes after a "MED" and blank cannot begin a mean-pole
// line: it goes on with a number, a comma, a number and a blank, where a
// site mean has a comma (or a blank) after its first number's comma and
// number. True when they can, or when the bytes run out before that is
// told. Only then is the whole line read as one.
bool mayBeMeanPoleLine(std::string_view rest)
{
    std::size_t pos = 0;
    for (const char separator : {',', ' '}) {
        const std::size_t start = pos;
        while (pos < rest.size() && isNumberCharacter(rest[pos]))
            ++pos;
        if (pos == rest.size())
            return true;
        if (pos == start || rest[pos] != separator)
            return false;
        ++pos;
    }
    return true;
}

// The first field the rewrite writes: three letters in quotes, within the
// buffer, and the tail after them, as readTextStartInto takes them; not
// when the field may begin a mean-pole line, which is read whole. The same
// otherwise as takeLetterTag.
bool takeQuotedLetterTag(FieldScanner& scanner, char (&tag)[3])
{
    if (scanner.plainRoutes)
        return false;
    const std::size_t pos = readPosition(scanner);
    const char* at = scanner.buffer.data() + pos;
    const std::size_t ahead = scanner.bufferEnd - pos;
    if (ahead <= 6 || at[0] != '"' || at[4] != '"' || !takeLetters(at + 1, tag))
        return false;
    // Told byte by byte, with no call to compare: the quotes are known.
    const bool meanPoleStarts = at[1] == 'M' && at[2] == 'E' && at[3] == 'D' && at[5] == ' ';
    if (meanPoleStarts && mayBeMeanPoleLine(std::string_view(at, ahead).substr(meanPoleStart.size())))
        return false;
    // The tail: mostly one blank, or none, before the record's first item.
    const auto isTailByte = [](char c) { return c == ' ' || c == ',' || c == '\r'; };
    if (!isTailByte(at[5])) {
        scannerDetail::commitTo(scanner, pos + 5, 0, false);
    } else if (at[5] == ' ' && !isTailByte(at[6])) {
        scannerDetail::commitTo(scanner, pos + 6, 0, false);
    } else {
        scannerDetail::commitTo(scanner, pos + 5, 0, false);
        scannerDetail::takeTail(scanner);
    }
    return true;
}

} // namespace

RecordKind recordKindOf(std::string_view tag)
{
    if (tag.size() != 3)
        return tag.empty() ? RecordKind::Empty : RecordKind::Other;
    return kindOfPacked(packedTag(tag));
}

std::optional<MeanPoleLine> meanPoleLineAhead(FieldScanner& scanner)
{
    if (atEnd(scanner)) // refills the buffer when it ran out
        return std::nullopt;
    const std::string_view ahead(scanner.buffer.data() + readPosition(scanner), scanner.bufferEnd - readPosition(scanner));
    if (ahead[0] != '"' || (ahead.size() >= meanPoleStart.size() && !ahead.starts_with(meanPoleStart)))
        return std::nullopt;
    if (ahead.size() > meanPoleStart.size() && !mayBeMeanPoleLine(ahead.substr(meanPoleStart.size())))
        return std::nullopt;
    return parseMeanPoleLine(lineAhead(scanner));
}

RecordStart readRecordStart(FieldScanner& scanner)
{
    RecordStart start;
    char tag[3] = {};
    if (takeLetterTag(scanner, tag) || takeQuotedLetterTag(scanner, tag)) {
        std::copy_n(tag, 3, start.tag.characters);
        start.tag.size = 3;
        start.kind = kindOfThree(tag);
        return start;
    }
    const bool meanPole = meanPoleLineAhead(scanner).has_value();
    char field[4] = {};
    const std::size_t size = readTagInto(scanner, field);
    start.longField = size > 3;
    start.tag.size = static_cast<std::uint8_t>(std::min<std::size_t>(size, 3));
    std::copy_n(field, start.tag.size, start.tag.characters);
    start.kind = meanPole ? RecordKind::MeanPole : recordKindOf(start.tag.text());
    return start;
}

RecordKind readRecordKind(FieldScanner& scanner)
{
    char tag[3] = {};
    if (takeLetterTag(scanner, tag) || takeQuotedLetterTag(scanner, tag))
        return kindOfThree(tag);
    if (meanPoleLineAhead(scanner)) {
        skipText(scanner);
        return RecordKind::MeanPole;
    }
    const std::size_t size = readTagInto(scanner, tag);
    if (size == 3)
        return scanner.plainRoutes ? recordKindOf(std::string(tag, 3)) : kindOfThree(tag);
    return size == 0 ? RecordKind::Empty : RecordKind::Other;
}

} // namespace talvoren
