#pragma once
// Turns a data file (or the results store) into a stream of items: quoted and
// unquoted texts, numbers, raw characters and line skips, by the character
// rules of the data-file format. Items flow across line ends; a line end only
// matters as a separator and to skipLine.
//
// The scanner reads its file in blocks through a buffer. Where a rule reads
// one character too many and gives it back, the scanner only looks at that
// character and leaves it unread in the buffer, so the next operation reads
// it first. It also counts lines (CR LF, a lone CR and a lone LF each end
// one) so that a stop can say where it happened.

#include <string>
#include <string_view>

#include "platform/descriptor.h"

namespace talvoren {

struct FieldScanner;

namespace scannerDetail {
// Moves the read position to pos in the buffer, counting lineEnds more
// lines; lastWasCr tells whether the byte before pos, the last one taken,
// was a CR. Every reading commits what it took through this one step,
// defined in scanner_bytes.h.
inline void commitTo(FieldScanner& scanner, std::size_t pos, long lineEnds, bool lastWasCr);
} // namespace scannerDetail

struct NumberMemo;
struct ShapeWalkAlong;

struct FieldScanner {
    std::string fileName;            // for messages
    int fd = -1;                     // -1: reading from `buffer` only (text given in memory)
    Descriptor owner;                // closes fd when the scanner goes
    std::string buffer;              // the current block; bytes from readPosition to bufferEnd are unread,
                                     // and buffer[bufferEnd] is a NUL or Ctrl-Z that ends every walk
    std::size_t bufferEnd = 0;
    bool lastBlock = false;          // no block follows the one in the buffer (file end or Ctrl-Z seen)
    bool endOfData = false;          // the physical end or a Ctrl-Z has been met
    long line = 1;                   // line of the next character to be read
    bool plainRoutes = false;        // every item read by the plain route of plain_items.h
    // Values of short numbers read in place, handed in by the reading that
    // owns them (the rewrite); none: every number item is converted.
    NumberMemo* numberMemo = nullptr;
    // A walk of the file's shape handed every block as it is read, before a
    // CR is put before any LF (see data_file_shape.h); none: no walk.
    ShapeWalkAlong* shapeWalk = nullptr;
    // A data file whose lines end with a LF alone: each LF is read as CR LF,
    // the CR put into the buffer before it as the blocks are read.
    bool lineFeedEnds = false;
    // While set, the bytes of the buffer from this place on stay in it when
    // a new block is read (moved to its front), so that a reading can look
    // back at every byte of a record it has taken.
    std::size_t keptFrom = notKept;
    static constexpr std::size_t notKept = static_cast<std::size_t>(-1);
    std::size_t lastLineEndAt = 0;   // skipLine and readRestOfLine: bytes from keptFrom to the CR they stopped at

    // The place of the next unread byte in the buffer.
    friend std::size_t readPosition(const FieldScanner& scanner) { return scanner.bufferPos; }
    // The last byte read was a CR, so a LF now ends no further line.
    friend bool lastWasCr(const FieldScanner& scanner) { return scanner.previousWasCr; }

private:
    friend void scannerDetail::commitTo(FieldScanner&, std::size_t, long, bool);
    std::size_t bufferPos = 0;
    bool previousWasCr = false;
};

// Opens a file for sequential reading; stops the run with the file system's
// message ("File not found", "Permission denied", ...) when it cannot.
FieldScanner openScanner(const std::string& fileName);
// A scanner over text held in memory (tests, and the first pass of a file
// read in full); fileName is only used in messages.
FieldScanner scannerOverText(std::string text, std::string fileName = {});
void closeScanner(FieldScanner& scanner);
// The same for the text of a data file whose lines end with a LF alone, read
// as if each LF were CR LF.
FieldScanner lineFeedScannerOverText(std::string text, std::string fileName = {});

// The bytes from the read position up to (not including) the first CR, or
// to the end of the data, as they stand in the buffer; nothing is taken.
// The buffer is refilled (and grown) as needed to hold them, so the view
// holds until the scanner reads on.
std::string_view lineAhead(FieldScanner& scanner);
// Keeps the bytes from the read position on in the buffer until
// releaseBytes (see keptFrom), for skipLineKeepingBytes.
void keepBytesFromHere(FieldScanner& scanner);
void releaseBytes(FieldScanner& scanner);

// True exactly when the next character is the end of the data; consumes nothing.
bool atEnd(FieldScanner& scanner);
// Each of the following stops the run with "Input past end of file" (file name
// and line of the scanner) when it starts at the end of the data. readNumber
// also stops with "Overflow" for a value beyond the single-precision range.
std::string readText(FieldScanner& scanner);
float readNumber(FieldScanner& scanner);
// readNumber, telling also whether the item is written as a plain decimal
// number (isPlainNumberText of its characters, NULs dropped): an empty item,
// or one the conversion reads only in part or with characters it passes
// over, is not.
float readNumber(FieldScanner& scanner, bool& plain);
// readText into text, which keeps its storage.
void readTextInto(FieldScanner& scanner, std::string& text);
// count number items one after another, as readNumber(scanner, plain)
// reads them, when each is plain digits (a sign, 1 to 18 digits with at
// most one point among them, blanks before it) and the run ends within the
// buffer: their values into values, every item a plain decimal number.
// False, with nothing taken, for any other run, which is then read item by
// item.
bool readPlainNumbers(FieldScanner& scanner, float* values, int count);
// readText, keeping only the first count characters of the text.
std::string readTextStart(FieldScanner& scanner, std::size_t count);
// readTextStart into out (room for count characters); returns how many there are.
std::size_t readTextStartInto(FieldScanner& scanner, char* out, std::size_t count);
// readText and readNumber for items nobody keeps: the same characters are
// read and the same stops made, but no text is built and no value is formed
// unless it might stop the run.
void skipText(FieldScanner& scanner);
void skipNumber(FieldScanner& scanner);
// Reads past a whole run of unkept items, exactly as skipText ('t') and
// skipNumber ('n') would one after another, in the order of layout.
void skipItems(FieldScanner& scanner, std::string_view layout);
// skipItems for a layout fixed when compiling, one item per character. A
// record in either form the program reads (comma-separated items, or the
// quoted texts and blank-separated items the rewrite writes) is walked in
// one go within the buffer, the walk over the items unrolled. Made for the
// layouts of the records skipped most: "nn", "nnn", "tnnnnnnn" and "tnnttnntnn".
template <char... items>
void skipItemsOf(FieldScanner& scanner);
extern template void skipItemsOf<'n', 'n'>(FieldScanner&);
extern template void skipItemsOf<'n', 'n', 'n'>(FieldScanner&);
extern template void skipItemsOf<'t', 'n', 'n', 'n', 'n', 'n', 'n', 'n'>(FieldScanner&);
extern template void skipItemsOf<'t', 'n', 'n', 't', 't', 'n', 'n', 't', 'n', 'n'>(FieldScanner&);
// Reads a whole record laid out as items ('t' a text, 'n' a number) where
// it stands, when it is plain (no LF or NUL in it, no quote in an unquoted
// item, no line end in a quoted text, no item longer than 64 bytes) and
// ends within the buffer: its texts as views of the buffer, valid until the
// scanner reads on, and its numbers as values, exactly as readText and
// readNumber give them. False, with nothing taken, for any other record,
// which is then read item by item.
template <char... items>
bool readPlainItemsOf(FieldScanner& scanner, std::string_view* texts, float* numbers);
extern template bool readPlainItemsOf<'t', 'n', 'n', 'n', 'n', 'n', 'n', 'n'>(FieldScanner&, std::string_view*, float*);
extern template bool readPlainItemsOf<'t', 'n', 'n', 't', 't', 'n', 'n', 't', 'n', 'n'>(FieldScanner&,
                                                                                          std::string_view*, float*);
std::string readChars(FieldScanner& scanner, int count);
// readChars of one character, as that character.
char readChar(FieldScanner& scanner);
void skipLine(FieldScanner& scanner);
std::string readRestOfLine(FieldScanner& scanner);
// skipLine while bytes are kept: the kept bytes up to the CR at which the
// skip stopped (or to the end of the data), NULs included.
std::string_view skipLineKeepingBytes(FieldScanner& scanner);

} // namespace talvoren
