// The walks over whole records: the items of a record are found from bit
// masks of its bytes, eight or 64 at a time or a whole line of up to 128,
// and taken or read in one go within the buffer. A record the walks do not
// take is read item by item by the item reads of field_scanner.cpp and
// number_items.cpp. Against the
// item reads alone, the walks save 16 % of the first pass and 29 % of the
// rewrite over the 100 MB comma file of the benchmarks.
#include "datafile/field_scanner.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "datafile/number_conversion.h"
#include "datafile/number_memo.h"
#include "datafile/plain_items.h"
#include "datafile/plain_numbers.h"
#include "datafile/scanner_bytes.h"

namespace talvoren {

using namespace scannerDetail;

namespace {

// Walks eight bytes at a time: the first byte of a word that ends a run is
// found without a branch per byte. The flag of the lowest byte that matches
// is exact; flags above it may not be, and are never used.
constexpr std::uint64_t everyByteOf(unsigned char c) { return 0x0101010101010101u * c; }
constexpr std::uint64_t highBits = everyByteOf(0x80);

inline std::uint64_t zeroBytes(std::uint64_t word) { return (word - everyByteOf(1)) & ~word & highBits; }

inline std::uint64_t bytesEqualTo(std::uint64_t word, unsigned char c) { return zeroBytes(word ^ everyByteOf(c)); }

// The first byte from p that ends a run as flagged by stopsIn, or, when the
// words run out (limit is the end of the buffer's storage), the first for
// which stopAt holds.
template <typename Word, typename Byte>
inline const char* endOfWordRun(const char* p, const char* limit, Word stopsIn, Byte stopAt)
{
    for (; p + 8 <= limit; p += 8) {
        const std::uint64_t stops = stopsIn(numberDetail::loadEight(p));
        if (stops != 0)
            return p + std::countr_zero(stops) / 8;
    }
    while (!stopAt(*p))
        ++p;
    return p;
}

} // namespace

namespace scannerDetail {

// The first quote, NUL, CR or LF from p, where a quoted text held in place
// ends or is left to the collecting read.
const char* endOfQuotedRun(const char* p, const char* limit)
{
    return endOfWordRun(
        p, limit,
        [](std::uint64_t word) {
            return bytesEqualTo(word, '"') | bytesEqualTo(word, '\r') | bytesEqualTo(word, '\n') | zeroBytes(word);
        },
        [](char c) { return quotedStops.member[static_cast<unsigned char>(c)]; });
}

} // namespace scannerDetail


namespace {

// True when the bytes from p to stop are a number with a short exponent
// whose reading certainly stays within the single range: a sign, 1 to 15
// digits with perhaps a point among them, E and a signed exponent of one or
// two digits, the whole a power of ten within 22 either way. Either way of
// scanning a number reads such a text to its end, with those digits and
// that power, so it needs no conversion when skipped.
inline bool isShortExponentNumber(const char* p, const char* stop)
{
    if (*p == '+' || *p == '-')
        ++p;
    int digits = 0;
    int fractionDigits = 0;
    while (p < stop && numberByteAt(p) == digitByte) {
        ++p;
        ++digits;
    }
    if (p < stop && *p == '.') {
        ++p;
        while (p < stop && numberByteAt(p) == digitByte) {
            ++p;
            ++fractionDigits;
        }
    }
    digits += fractionDigits;
    if (digits == 0 || digits > 15 || p == stop || (*p != 'E' && *p != 'e'))
        return false;
    ++p;
    const bool negative = p < stop && *p == '-';
    if (p < stop && (*p == '+' || *p == '-'))
        ++p;
    const std::ptrdiff_t exponentDigits = stop - p;
    if (exponentDigits < 1 || exponentDigits > 2)
        return false;
    int exponent = 0;
    for (; p < stop; ++p) {
        if (numberByteAt(p) != digitByte)
            return false;
        exponent = exponent * 10 + (*p - '0');
    }
    const int power = (negative ? -exponent : exponent) - fractionDigits;
    return power >= -22 && power <= 22;
}

#if defined(__SSE2__)

// The classes of the 16 bytes of one chunk of a window, a flag byte each.
struct ChunkFlags {
    __m128i separators; // commas and CRs
    __m128i crs;
    __m128i lineFeeds;
    __m128i unsettling;
    __m128i numberBytes;
};

[[gnu::always_inline]] inline ChunkFlags chunkFlagsAt(const char* p)
{
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto same = [chunk](char c) { return _mm_cmpeq_epi8(chunk, _mm_set1_epi8(c)); };
    ChunkFlags flags;
    flags.crs = same('\r');
    flags.lineFeeds = same('\n');
    const __m128i comma = same(',');
    flags.separators = _mm_or_si128(comma, flags.crs);
    // '+' to '9' are the signs, the point, the digits, and the comma and '/'
    // among them: the byte less '+' is at most 14.
    const __m128i fromPlus = _mm_sub_epi8(chunk, _mm_set1_epi8('+'));
    const __m128i plusToNine = _mm_cmpeq_epi8(_mm_min_epu8(fromPlus, _mm_set1_epi8(14)), fromPlus);
    flags.numberBytes = _mm_andnot_si128(_mm_or_si128(comma, same('/')), plusToNine);
    flags.unsettling = _mm_or_si128(_mm_or_si128(same('\0'), flags.lineFeeds), same('"'));
    return flags;
}

// The flag bytes of a chunk as 16 bits, placed for chunk `part` of a window.
inline std::uint64_t chunkBits(__m128i flags, int part)
{
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(flags))) << (16 * part);
}

// The classes of a window's bytes that the comma walk needs, one bit per
// byte, the lowest for its first byte: which of the separators are CRs, and
// whether a LF follows one, are read off the bytes themselves at the few
// places asked.
struct CommaItemBytes {
    std::uint64_t separators = 0;
    std::uint64_t unsettling = 0;
    std::uint64_t nonNumbers = 0;
};

[[gnu::always_inline]] inline CommaItemBytes commaItemBytesAt(const char* p)
{
    CommaItemBytes bytes;
    for (int part = 0; part < 4; ++part) {
        const ChunkFlags flags = chunkFlagsAt(p + 16 * part);
        bytes.separators |= chunkBits(flags.separators, part);
        bytes.unsettling |= chunkBits(flags.unsettling, part);
        bytes.nonNumbers |= chunkBits(_mm_xor_si128(flags.numberBytes, _mm_set1_epi8(-1)), part);
    }
    return bytes;
}

// The classes of the bytes of a 64-byte window that a walk over items needs,
// one bit per byte, the lowest for its first byte.
struct ItemBytes {
    std::uint64_t separators = 0; // commas and CRs: the ends of unquoted texts
    std::uint64_t blanks = 0;     // with the separators, the ends of numbers
    std::uint64_t quotes = 0;
    // NULs, LFs, CRs and quotes: within an item, the cases the item rules
    // treat apart (a CR only ever stands after an item, as its separator,
    // and a quote ends a quoted text before any other byte of it can).
    std::uint64_t unsettled = 0;
    // '+' to '9': signs, points and digits, and the comma and '/' among
    // them, which only stop a number's conversion early.
    std::uint64_t numberish = 0;
};

[[gnu::always_inline]] inline ItemBytes itemBytesAt(const char* p)
{
    ItemBytes bytes;
    for (int part = 0; part < 4; ++part) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
        const auto same = [chunk](char c) { return _mm_cmpeq_epi8(chunk, _mm_set1_epi8(c)); };
        const __m128i crs = same('\r');
        const __m128i quotes = same('"');
        const __m128i fromPlus = _mm_sub_epi8(chunk, _mm_set1_epi8('+'));
        const __m128i numberish = _mm_cmpeq_epi8(_mm_min_epu8(fromPlus, _mm_set1_epi8(14)), fromPlus);
        const __m128i lineFeedsAndNuls = _mm_or_si128(same('\n'), _mm_cmpeq_epi8(chunk, _mm_setzero_si128()));
        bytes.separators |= chunkBits(_mm_or_si128(crs, same(',')), part);
        bytes.blanks |= chunkBits(same(' '), part);
        bytes.quotes |= chunkBits(quotes, part);
        bytes.unsettled |= chunkBits(_mm_or_si128(_mm_or_si128(crs, quotes), lineFeedsAndNuls), part);
        bytes.numberish |= chunkBits(numberish, part);
    }
    return bytes;
}

// The first bit of mask at or after pos, or 64 when there is none there.
[[gnu::always_inline]] inline int firstAtOrAfter(std::uint64_t mask, int pos)
{
    return pos >= 64 ? 64 : std::countr_zero(mask >> pos << pos);
}

// The bits from `from` up to (not including) `to`, both within a window.
[[gnu::always_inline]] inline std::uint64_t bitsBetween(int from, int to)
{
    return ((std::uint64_t{1} << to) - 1) >> from << from;
}

// The value readNumber gives a number item that stands from p to its
// separator at stop, within the buffer: blanks, then a number read in
// place to that separator. False for any other item.
inline bool valueOfNumberIn(const FieldScanner& scanner, const char* p, const char* stop, float& value)
{
    while (p < stop && *p == ' ')
        ++p;
    return valueInPlace(p, scanner.buffer.data() + scanner.bufferEnd, value) == stop;
}

// valueOfNumberIn for the item from start to stop in a window, through the
// scanner's memo when it has one: a short item that was read whole before
// is known by its bytes, and only items that were read whole enter it.
// The window holds room bytes from its start.
inline bool memoisedValueOfNumberIn(FieldScanner& scanner, const char* window, int start, int stop, float& value,
                                    int room = 64)
{
    const int length = stop - start;
    if (scanner.numberMemo == nullptr || length == 0 || length > 7
        || start + 8 > room) // the eight bytes read stay in the window
        return valueOfNumberIn(scanner, window + start, window + stop, value);
    const std::uint64_t bytes = numberDetail::loadEight(window + start) & ((std::uint64_t{1} << (8 * length)) - 1);
    const std::uint64_t key = bytes | (static_cast<std::uint64_t>(length) << 56);
    NumberMemoSlot& slot =
        scanner.numberMemo->slots[static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> (64 - numberMemoSlotBits))];
    if (slot.key == key) {
        value = slot.value;
        return true;
    }
    if (!valueOfNumberIn(scanner, window + start, window + stop, value))
        return false;
    slot.key = key;
    slot.value = value;
    return true;
}

// A record in the comma form that ends within its first window (the most
// common case in files written by hand and by other tools), laid out as
// items fixed when compiling: the separators are taken one after
// another off their bits, with the items unrolled, so that each has its own
// branches and their outcomes are learnt item by item. Skipping, it only
// checks that no number can stop the run; reading, it gives the texts as views of the buffer and the numbers as
// values, exactly as readText and readNumber would one after another.
// False, with nothing taken, for a record that is not plain.
template <bool reading, char... items>
[[gnu::always_inline]] inline bool takeCommaItemsInOneWindowOf(FieldScanner& scanner, std::string_view* texts, float* numbers)
{
    const char* data = scanner.buffer.data();
    const char* end = data + scanner.bufferEnd;
    const char* limit = data + scanner.buffer.size();
    const char* window = data + readPosition(scanner);
    if (window + 64 > limit)
        return false;
    const CommaItemBytes bytes = commaItemBytesAt(window);
    std::uint64_t rest = bytes.separators;
    int start = 0;
    long lineEnds = 0;
    const auto takeItem = [&](char item) __attribute__((always_inline)) -> bool {
        if (rest == 0)
            return false;
        const int stop = std::countr_zero(rest);
        rest &= rest - 1;
        const std::uint64_t itemBits = ((std::uint64_t{1} << stop) - 1) >> start << start;
        if ((bytes.unsettling & itemBits) != 0)
            return false;
        if constexpr (reading) {
            if (item == 'n') {
                if (!memoisedValueOfNumberIn(scanner, window, start, stop, *numbers++))
                    return false;
            } else {
                // No quote in it: the text is unquoted.
                *texts++ = unquotedValue(std::string_view(window + start, static_cast<std::size_t>(stop - start)));
            }
        } else {
            if (item == 'n' && ((bytes.nonNumbers & itemBits) != 0 || stop - start > longestUncheckedRun)
                && !isShortExponentNumber(window + start, window + stop)
                && endOfSafeNumber(window + start, end) != window + stop)
                return false;
        }
        start = stop + 1;
        if (window[stop] == '\r') {
            if (stop == 63)
                return false;
            ++lineEnds;
            start += window[start] == '\n' ? 1 : 0;
        }
        return true;
    };
    if (!(takeItem(items) && ...))
        return false;
    const char* next = window + start;
    if (next >= end) // the byte after the items decides nothing yet, but must be read
        return false;
    commitTo(scanner, static_cast<std::size_t>(next - data), lineEnds, next[-1] == '\r');
    return true;
}


// A whole record laid out as items fixed when compiling, in either form the
// program reads: unquoted or quoted texts, items ended by commas or, with
// the tail rule, numbers and quoted texts by blanks. The items' ends come
// off the bits of 64-byte windows, the window moved on to an item that does
// not end within it, with the items unrolled so that each has its own
// branches. Skipping, it only checks that no number can stop the run;
// reading, it gives the texts as views of the buffer and the numbers as
// values, exactly as readText and readNumber would one after another.
// False, with nothing taken, for a record that is not plain: a LF or NUL in
// an item, a CR in a quoted text, a quote in an unquoted item, an item
// longer than a window, or the record's end not within the buffer.
template <bool reading, char... items>
[[gnu::noinline]] bool takePlainItemsOf(FieldScanner& scanner, std::string_view* texts, float* numbers)
{
    const char* data = scanner.buffer.data();
    const char* end = data + scanner.bufferEnd;
    const char* limit = data + scanner.buffer.size();
    const char* window = data + readPosition(scanner);
    if (window + 64 > limit)
        return false;
    ItemBytes bytes = itemBytesAt(window);
    int pos = 0; // where the walk stands, as a bit of the window (64 and on: past it)
    long lineEnds = 0;
    // The window begins afresh at pos, which becomes 0.
    const auto moveWindow = [&]() __attribute__((always_inline)) -> bool {
        window += pos;
        pos = 0;
        if (window + 64 > limit)
            return false;
        bytes = itemBytesAt(window);
        return true;
    };
    // The first bit of the mask that `of` picks, from pos on, where pos
    // becomes `from`: the window is moved on to pos once when it holds
    // none (`from` is then 0); 64 when the next one holds none either.
    const auto find = [&](auto of, int& from) __attribute__((always_inline)) -> int {
        from = pos;
        const int at = firstAtOrAfter(of(bytes), pos);
        if (at < 64 || !moveWindow())
            return at;
        from = 0;
        return firstAtOrAfter(of(bytes), 0);
    };
    // The blanks from pos on; false when they run past the next window.
    const auto takeBlanks = [&]() __attribute__((always_inline)) -> bool {
        if (pos < 64 && window[pos] != ' ')
            return true;
        int from = 0;
        pos = find([](const ItemBytes& b) { return ~b.blanks; }, from);
        return pos != 64;
    };
    // A CR at `at` ends a line, with the LF of a CR LF pair.
    const auto takeCr = [&](int at) __attribute__((always_inline)) -> bool {
        if (window + at + 1 >= end)
            return false;
        ++lineEnds;
        pos = at + 1 + (window[at + 1] == '\n' ? 1 : 0);
        return true;
    };
    // After a quoted text or a number ended by a blank, at pos: blanks, then
    // a comma, or a CR and its LF; anything else begins the next item.
    const auto takeTailHere = [&]() __attribute__((always_inline)) -> bool {
        if (!takeBlanks())
            return false;
        if (window[pos] == ',') {
            ++pos;
            return true;
        }
        return window[pos] != '\r' || takeCr(pos);
    };
    const auto takeItem = [&](char item) __attribute__((always_inline)) -> bool {
        if (!takeBlanks()) // the blanks before an item
            return false;
        int first = 0;
        if (item == 't' && window[pos] == '"') {
            ++pos;
            const int close = find([](const ItemBytes& b) { return b.quotes; }, first);
            if (close == 64 || (bytes.unsettled & bitsBetween(first, close)) != 0)
                return false;
            if constexpr (reading)
                *texts++ = std::string_view(window + first, static_cast<std::size_t>(close - first));
            pos = close + 1;
            return takeTailHere();
        }
        const int stop = item == 'n' ? find([](const ItemBytes& b) { return b.separators | b.blanks; }, first)
                                     : find([](const ItemBytes& b) { return b.separators; }, first);
        if (stop == 64)
            return false;
        const std::uint64_t itemBits = bitsBetween(first, stop);
        if constexpr (reading) {
            if ((bytes.unsettled & itemBits) != 0)
                return false;
            if (item == 'n') {
                if (!memoisedValueOfNumberIn(scanner, window, first, stop, *numbers++))
                    return false;
            } else {
                *texts++ = unquotedValue(std::string_view(window + first, static_cast<std::size_t>(stop - first)));
            }
        } else if (item == 'n') {
            // Bytes of a number only, and not too many of them: nothing to settle.
            if (((bytes.unsettled | ~bytes.numberish) & itemBits) != 0 || stop - first > longestUncheckedRun) {
                if ((bytes.unsettled & itemBits) != 0
                    || (!isShortExponentNumber(window + first, window + stop)
                        && endOfSafeNumber(window + first, end) != window + stop))
                    return false;
            }
        } else if ((bytes.unsettled & itemBits) != 0) {
            return false;
        }
        pos = stop + 1;
        const char terminator = window[stop];
        if (terminator == ',')
            return true;
        return terminator == '\r' ? takeCr(stop) : takeTailHere();
    };
    if (!(takeItem(items) && ...))
        return false;
    const char* next = window + pos;
    if (next >= end) // the byte after the items decides nothing yet, but must be read
        return false;
    commitTo(scanner, static_cast<std::size_t>(next - data), lineEnds, next[-1] == '\r');
    return true;
}

// The bytes of a line of at most 128 bytes that the line route needs, one
// bit per byte in two words, the lowest bit of the first for its first byte.
struct LineBytes {
    std::uint64_t quotes[2] = {};
    // Where a number stops: reading, at blanks, commas and control bytes,
    // and its bytes are left to the conversion; skipping, at any byte that
    // is not one of '+' to '9' but the comma, and the stop must be a blank,
    // a comma or the CR, so that the number is those bytes only.
    std::uint64_t numberStops[2] = {};
    int lineEnd = 128; // the first control byte, where the line's CR should stand
};

// Classifies 16 bytes at a time from p up to the chunk that holds the first
// control byte (CR, LF, NUL, tab and the others below a blank).
template <bool reading>
[[gnu::always_inline]] inline LineBytes lineBytesAt(const char* p)
{
    LineBytes bytes;
#pragma GCC unroll 8
    for (int part = 0; part < 8; ++part) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
        const auto same = [chunk](char c) { return _mm_cmpeq_epi8(chunk, _mm_set1_epi8(c)); };
        const auto bits = [](__m128i flags) {
            return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(flags)));
        };
        const __m128i controls = _mm_cmpeq_epi8(_mm_max_epu8(chunk, _mm_set1_epi8(0x1F)), _mm_set1_epi8(0x1F));
        const int word = part / 4;
        const int shift = 16 * (part % 4);
        bytes.quotes[word] |= bits(same('"')) << shift;
        if constexpr (reading) {
            bytes.numberStops[word] |= bits(_mm_or_si128(_mm_or_si128(same(' '), same(',')), controls)) << shift;
        } else {
            const __m128i fromPlus = _mm_sub_epi8(chunk, _mm_set1_epi8('+'));
            const __m128i numberish = _mm_cmpeq_epi8(_mm_min_epu8(fromPlus, _mm_set1_epi8(14)), fromPlus);
            bytes.numberStops[word] |= (~bits(_mm_andnot_si128(same(','), numberish)) & 0xFFFFu) << shift;
        }
        const std::uint64_t controlBits = bits(controls);
        if (controlBits != 0) {
            bytes.lineEnd = 16 * part + std::countr_zero(controlBits);
            break;
        }
    }
    return bytes;
}

// The first bit of mask at or after pos (below 128), or 128 when there is none.
[[gnu::always_inline]] inline int firstLineBitFrom(const std::uint64_t (&mask)[2], int pos)
{
    if (pos < 64) {
        const std::uint64_t low = mask[0] >> pos << pos;
        if (low != 0)
            return std::countr_zero(low);
        pos = 64;
    }
    const std::uint64_t high = mask[1] >> (pos - 64) << (pos - 64);
    return high != 0 ? 64 + std::countr_zero(high) : 128;
}

// A record in the form the program writes, from a quoted text at the read
// position to its line's CR within 128 bytes, with no other byte below a
// blank (a tab in a text leaves the line to the walk over either form):
// every text quoted, each item but the last ended by one comma or one blank
// directly before the next item, the last ended by the CR or by one blank
// before it; skipping, every number is bytes of a number only and not too
// many of them. The items are found off the bits of one classification of
// the whole line, with no window to move on. Reading, it gives the texts as views of the buffer and the
// numbers as values, as the walk over either form gives them. Where the
// line is any other, false with nothing taken, and the walk over either
// form decides: each shape taken here is one that walk takes the same way.
// On the 10 MB file in the program's own form it takes the instructions of
// the first pass from 332 M to 292 M (the sample records skipped from 79 M
// to 47 M, the block records from 23 M to 15 M), and those of the rewrite
// from 383 M to 338 M (the sample records read from 113 M to 78 M).
// Skipping, a number ends at its first byte that is not a number byte,
// which must then be its separator, instead of at its separator with its
// bytes looked over again: the skips of that file's sample records took
// 46 M instructions instead of 38 M, its block records 14 M instead of
// 11 M, and the first pass over the normalised 100 MB file 2 % longer.
template <bool reading, char... items>
[[gnu::always_inline]] inline bool takeQuotedLineOf(FieldScanner& scanner, std::string_view* texts, float* numbers)
{
    const char* data = scanner.buffer.data();
    const char* end = data + scanner.bufferEnd;
    const char* limit = data + scanner.buffer.size();
    const char* line = data + readPosition(scanner);
    if (line + 128 > limit)
        return false;
    const LineBytes bytes = lineBytesAt<reading>(line);
    const int cr = bytes.lineEnd;
    if (cr == 128 || line[cr] != '\r' || line + cr + 1 >= end)
        return false;
    static constexpr char layout[] = {items...};
    constexpr int last = sizeof layout - 1;
    int pos = 0;
#pragma GCC unroll 16
    for (int item = 0; item <= last; ++item) {
        int stop = 0; // the byte after the item
        if (layout[item] == 't') {
            if (line[pos] != '"')
                return false;
            stop = firstLineBitFrom(bytes.quotes, pos + 1) + 1;
            if (stop > cr)
                return false;
            if constexpr (reading)
                *texts++ = std::string_view(line + pos + 1, static_cast<std::size_t>(stop - pos - 2));
        } else {
            stop = firstLineBitFrom(bytes.numberStops, pos);
            if (stop == pos)
                return false;
            if constexpr (reading) {
                if (!memoisedValueOfNumberIn(scanner, line, pos, stop, *numbers++, 128))
                    return false;
            } else if (stop - pos > longestUncheckedRun) {
                return false;
            }
        }
        if (item == last) {
            if (stop != cr && !(line[stop] == ' ' && stop + 1 == cr))
                return false;
        } else if (line[stop] != ',' && line[stop] != ' ') {
            return false;
        }
        pos = stop + 1;
    }
    const char* next = line + cr + 1;
    next += *next == '\n' ? 1 : 0;
    if (next >= end) // the byte after the record decides nothing yet, but must be read
        return false;
    commitTo(scanner, static_cast<std::size_t>(next - data), 1, next[-1] == '\r');
    return true;
}

// The walk for the form the record is in: a record of numbers only (a SIT
// record's, whose groups the rewrite separates by blanks) goes to the walk
// over either form; one that begins with a quoted text is tried on its line
// first, and any other in the comma form first, each left to the walk over
// either form when that fails. On the 100 MB files of the benchmarks, the
// comma walk saves 12 % of the instructions and 6 % of the time of the first pass of
// the comma file against the walk over either form alone; on the file in
// the program's own form, that walk saves 23 % of the instructions and 19 %
// of the time of the first pass against the item reads, and 27 % of the
// instructions of the rewrite. Trying the comma walk first on the numbers
// of SIT records cost 2.6 % of the first pass of that file.
template <bool reading, char... items>
[[gnu::always_inline]] inline bool takeItemsOf(FieldScanner& scanner, std::string_view* texts, float* numbers)
{
    static constexpr char layout[] = {items...};
    if constexpr (layout[0] == 't') {
        const bool quoted = scanner.buffer[readPosition(scanner)] == '"';
        if (quoted ? takeQuotedLineOf<reading, items...>(scanner, texts, numbers)
                   : takeCommaItemsInOneWindowOf<reading, items...>(scanner, texts, numbers))
            return true;
    }
    return takePlainItemsOf<reading, items...>(scanner, texts, numbers);
}

#endif

} // namespace

void skipItems(FieldScanner& scanner, std::string_view layout)
{
    if (scanner.plainRoutes)
        return plainRoute::skipItems(scanner, layout);
    for (const char item : layout) {
        if (item == 'n')
            readNumberItem(scanner, false);
        else
            readTextItem(scanner, nullptr, 0);
    }
}

template <char... items>
void skipItemsOf(FieldScanner& scanner)
{
#if defined(__SSE2__)
    if (!scanner.plainRoutes && takeItemsOf<false, items...>(scanner, nullptr, nullptr))
        return;
#endif
    static constexpr char layout[] = {items...};
    skipItems(scanner, std::string_view(layout, sizeof layout));
}

template void skipItemsOf<'n', 'n'>(FieldScanner&);
template void skipItemsOf<'n', 'n', 'n'>(FieldScanner&);
template void skipItemsOf<'t', 'n', 'n', 'n', 'n', 'n', 'n', 'n'>(FieldScanner&);
template void skipItemsOf<'t', 'n', 'n', 't', 't', 'n', 'n', 't', 'n', 'n'>(FieldScanner&);

template <char... items>
bool readPlainItemsOf(FieldScanner& scanner, std::string_view* texts, float* numbers)
{
#if defined(__SSE2__)
    return !scanner.plainRoutes && takeItemsOf<true, items...>(scanner, texts, numbers);
#else
    (void)scanner;
    (void)texts;
    (void)numbers;
    return false;
#endif
}

template bool readPlainItemsOf<'t', 'n', 'n', 'n', 'n', 'n', 'n', 'n'>(FieldScanner&, std::string_view*, float*);
template bool readPlainItemsOf<'t', 'n', 'n', 't', 't', 'n', 'n', 't', 'n', 'n'>(FieldScanner&, std::string_view*,
                                                                                   float*);

} // namespace talvoren
