#pragma once
// For the scanner's own files only (field_scanner.cpp, number_items.cpp,
// record_walks.cpp, and the in-place reads of record_kind.cpp and
// record_layouts.cpp): the one step that moves the read position, the
// buffer and its refills, the taking of bytes with the counting of line
// ends, the byte sets and classes, and the steps that the item reads and
// the whole-record walks share. The small steps of the hot paths are
// inline here; the others (refills, runs, tails, line ends
// after a CR) are defined once, in field_scanner.cpp, and left to the
// link-time optimiser to inline, as they were when all of this was one file.
//
// Every rule below looks at the next byte with peekByte and takes it with
// takeByte; a byte only looked at is what the rules call a character given
// back. Runs of bytes that no rule treats specially are moved over in bulk
// by takeRun, which keeps the per-byte cost of large files low; the plain
// routes of plain_items.h read every item a character at a time, but the
// line skips and the rest-of-line reads take runs on both routes.
//
// "Directly after a LF" is always judged within one operation: the line
// feed that ended the previous line belongs to the operation that read it,
// and a dropped NUL between a LF and a CR still separates them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "datafile/field_scanner.h"

namespace talvoren::scannerDetail {

inline constexpr std::size_t blockSize = 64 * 1024;
inline constexpr char ctrlZ = 26;
inline constexpr int endOfDataByte = -1;

// The bytes at which a bulk run stops. CR and LF are in every set, since
// they must go through takeByte to be counted as line ends.
struct ByteSet {
    bool member[256] = {};
    constexpr ByteSet(std::string_view bytes)
    {
        for (const char c : bytes)
            member[static_cast<unsigned char>(c)] = true;
        member[static_cast<unsigned char>('\r')] = true;
        member[static_cast<unsigned char>('\n')] = true;
    }
};

inline constexpr ByteSet numberStops{std::string_view{" ,\0", 3}};
inline constexpr ByteSet unquotedStops{std::string_view{",\0", 2}};
inline constexpr ByteSet quotedStops{std::string_view{"\"\0", 2}};
inline constexpr ByteSet lineStops{std::string_view{"\0", 1}};

// Makes the end of the data the end of the buffer when the bytes from `from`
// to its end hold a Ctrl-Z.
void cutAtCtrlZ(FieldScanner& scanner, std::size_t from);

// True when an unread byte is in the buffer, reading the next block if needed.
bool fillBuffer(FieldScanner& scanner);

inline void commitTo(FieldScanner& scanner, std::size_t pos, long lineEnds, bool lastWasCr)
{
    scanner.bufferPos = pos;
    scanner.line += lineEnds;
    scanner.previousWasCr = lastWasCr;
}

// Takes the bytes of the buffer up to next, none of them a line end: a
// step that moved sets the line-end state, one that did not keeps it.
inline void commitPlainTo(FieldScanner& scanner, std::size_t next)
{
    const std::size_t pos = readPosition(scanner);
    commitTo(scanner, next, 0, next > pos ? false : lastWasCr(scanner));
}

// The next byte (0 to 255) without taking it, or endOfDataByte.
inline int peekByte(FieldScanner& scanner)
{
    if (readPosition(scanner) < scanner.bufferEnd || fillBuffer(scanner))
        return static_cast<unsigned char>(scanner.buffer[readPosition(scanner)]);
    return endOfDataByte;
}

// Takes the byte that peekByte has just shown, counting line ends.
inline void takeByte(FieldScanner& scanner)
{
    const std::size_t pos = readPosition(scanner);
    const char c = scanner.buffer[pos];
    const bool endsLine = c == '\r' || (c == '\n' && !lastWasCr(scanner));
    commitTo(scanner, pos + 1, endsLine ? 1 : 0, c == '\r');
}

// Takes the bytes up to the next one in stops (appending them to out when out
// is given) and returns that byte, untaken, or endOfDataByte. moved tells
// whether anything was taken.
int takeRun(FieldScanner& scanner, const ByteSet& stops, std::string* out, bool& moved);

[[noreturn]] void stopPastEnd(const FieldScanner& scanner);

// Takes the blanks at the read position and returns the byte after them,
// untaken, or endOfDataByte. Blanks within the buffer are moved over at once.
inline int takeBlanks(FieldScanner& scanner)
{
    std::size_t pos = readPosition(scanner);
    const char* data = scanner.buffer.data();
    while (pos < scanner.bufferEnd && data[pos] == ' ')
        ++pos;
    commitPlainTo(scanner, pos);
    int c = peekByte(scanner); // refills the buffer when it ran out
    while (c == ' ') {
        takeByte(scanner);
        c = peekByte(scanner);
    }
    return c;
}

// Blanks before an item; the end of the data there stops the run.
inline void startItem(FieldScanner& scanner)
{
    if (takeBlanks(scanner) == endOfDataByte)
        stopPastEnd(scanner);
}

// After a CR that ends a line: the LF of a CR LF pair goes with it.
void takeLineFeedAfterCr(FieldScanner& scanner);

// A CR taken where it stood in the buffer, afterCr the place past it: the
// line is counted, and a LF right after it is taken with it, from the
// buffer when it is there and through a refill when the CR ended a block.
void takeCrInPlace(FieldScanner& scanner, std::size_t afterCr);

// An item that is not taken in place, collected into out (when given) up
// to its end: the first of stops that is neither a LF, a NUL nor a CR
// directly after LFs, or a CR with the LF of a CR LF pair, or the end of
// the data. Returns the byte that ended it, taken, or endOfDataByte. LFs
// are dropped, or kept in out when keepLineFeeds; NULs are dropped.
int collectItem(FieldScanner& scanner, const ByteSet& stops, std::string* out, bool keepLineFeeds);

// After a number ended by a blank and after a quoted text: blanks, then one
// separator (a comma, or a line end) is taken; anything else begins the next
// item and stays unread.
void takeTail(FieldScanner& scanner);

// The value of an unquoted text from what was collected.
std::string_view unquotedValue(std::string_view collected);

// The first bytes from p up to end that are not in stops; returns the
// position of the first one that is, or end.
inline const char* endOfRun(const char* p, const char* end, const ByteSet& stops)
{
    while (p < end && !stops.member[static_cast<unsigned char>(*p)])
        ++p;
    return p;
}

// What a byte is to the walks over a plain number: the characters of a
// number without exponent, and its three terminators.
enum NumberByte : std::uint8_t { otherByte, digitByte, pointByte, signByte, blankByte, commaByte, crByte };

inline constexpr auto numberBytes = [] {
    std::array<std::uint8_t, 256> classes{};
    for (char c = '0'; c <= '9'; ++c)
        classes[static_cast<unsigned char>(c)] = digitByte;
    classes['.'] = pointByte;
    classes['+'] = signByte;
    classes['-'] = signByte;
    classes[' '] = blankByte;
    classes[','] = commaByte;
    classes['\r'] = crByte;
    return classes;
}();

inline std::uint8_t numberByteAt(const char* p) { return numberBytes[static_cast<unsigned char>(*p)]; }

// The item reads that the whole-record walks fall back on for an item
// they do not take themselves; defined with the reads of texts
// (field_scanner.cpp) and of numbers (number_items.cpp).
void readTextItem(FieldScanner& scanner, std::string* out, std::size_t limit);
// When plain is given, it tells whether the item's text (its characters,
// NULs dropped) is a plain decimal number (isPlainNumberText).
float readNumberItem(FieldScanner& scanner, bool keepValue, bool* plain = nullptr);

// Defined with the other walks a word at a time, in record_walks.cpp.
const char* endOfQuotedRun(const char* p, const char* limit);

} // namespace talvoren::scannerDetail
