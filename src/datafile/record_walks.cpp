// The walks over whole records: the items of a record are found from bit
// masks of its bytes, eight or 64 at a time, and taken or read in one go
// within the buffer. An item a walk does not take itself is left to the
// item reads of field_scanner.cpp and number_items.cpp. Against the item
// reads alone, the walks save 16 % of the first pass and 29 % of the
// rewrite over the 100 MB file of the benchmarks.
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

inline const char* endOfUnquotedRun(const char* p, const char* limit)
{
    return endOfWordRun(
        p, limit,
        [](std::uint64_t word) {
            return bytesEqualTo(word, ',') | bytesEqualTo(word, '\r') | bytesEqualTo(word, '\n') | zeroBytes(word);
        },
        [](char c) { return unquotedStops.member[static_cast<unsigned char>(c)]; });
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

// One bit per byte of a 64-byte window, the lowest for its first byte.
struct WindowBytes {
    std::uint64_t separators = 0; // commas and CRs
    std::uint64_t crs = 0;
    std::uint64_t lineFeeds = 0;
    std::uint64_t unsettling = 0; // NULs, LFs and quotes: the cases the item rules treat apart
    std::uint64_t nonNumbers = 0; // neither digits, points nor signs
};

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

inline WindowBytes windowBytesAt(const char* p)
{
    WindowBytes bytes;
    for (int part = 0; part < 4; ++part) {
        const ChunkFlags flags = chunkFlagsAt(p + 16 * part);
        bytes.separators |= chunkBits(flags.separators, part);
        bytes.crs |= chunkBits(flags.crs, part);
        bytes.lineFeeds |= chunkBits(flags.lineFeeds, part);
        bytes.unsettling |= chunkBits(flags.unsettling, part);
        bytes.nonNumbers |= chunkBits(_mm_xor_si128(flags.numberBytes, _mm_set1_epi8(-1)), part);
    }
    return bytes;
}

// The bits of WindowBytes that a walk within one window needs: which of
// the separators are CRs, and whether a LF follows one, are read off the
// bytes themselves at the few places asked.
struct ItemBytes {
    std::uint64_t separators = 0;
    std::uint64_t unsettling = 0;
    std::uint64_t nonNumbers = 0;
};

[[gnu::always_inline]] inline ItemBytes itemBytesAt(const char* p)
{
    ItemBytes bytes;
    for (int part = 0; part < 4; ++part) {
        const ChunkFlags flags = chunkFlagsAt(p + 16 * part);
        bytes.separators |= chunkBits(flags.separators, part);
        bytes.unsettling |= chunkBits(flags.unsettling, part);
        bytes.nonNumbers |= chunkBits(_mm_xor_si128(flags.numberBytes, _mm_set1_epi8(-1)), part);
    }
    return bytes;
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
inline bool memoisedValueOfNumberIn(FieldScanner& scanner, const char* window, int start, int stop, float& value)
{
    const int length = stop - start;
    if (scanner.numberMemo == nullptr || length == 0 || length > 7 || start + 8 > 64) // the eight bytes read stay in the window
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

// A record that ends within its first window (the most common case), laid
// out as items fixed when compiling: the separators are taken one after
// another off their bits, with the items unrolled, so that each has its own
// branches and their outcomes are learnt item by item. Skipping, it only
// checks that no number can stop the run; reading, it gives the texts as views of the buffer and the numbers as
// values, exactly as readText and readNumber would one after another.
// False, with nothing taken, for a record that is not plain.
template <bool reading, char... items>
bool takePlainItemsInOneWindowOf(FieldScanner& scanner, std::string_view* texts, float* numbers)
{
    const char* data = scanner.buffer.data();
    const char* end = data + scanner.bufferEnd;
    const char* limit = data + scanner.buffer.size();
    const char* window = data + readPosition(scanner);
    if (window + 64 > limit)
        return false;
    const ItemBytes bytes = itemBytesAt(window);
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


// skipItems for the common record: every item plain (no quote, LF or NUL
// anywhere in it, no blank in a number, so each ends at its comma or CR,
// and blanks in a text change nothing of where it ends), no item longer
// than a window, all of it and the byte after it within the buffer. The
// items' ends then come from the bits of the windows, with no walk per
// byte. False, with nothing taken, for any other record.
bool skipPlainItems(FieldScanner& scanner, std::string_view layout)
{
    const char* data = scanner.buffer.data();
    const char* end = data + scanner.bufferEnd;
    const char* limit = data + scanner.buffer.size();
    const char* window = data + readPosition(scanner);
    if (window + 64 > limit)
        return false;
    WindowBytes bytes = windowBytesAt(window);
    int pos = 0; // the next item's first byte, as a bit of the window
    long lineEnds = 0;
    const auto moveWindow = [&]() -> bool {
        window += pos;
        pos = 0;
        if (window + 64 > limit)
            return false;
        bytes = windowBytesAt(window);
        return true;
    };
    for (const char item : layout) {
        std::uint64_t ahead = pos == 64 ? 0 : bytes.separators >> pos;
        if (ahead == 0) {
            if (!moveWindow())
                return false;
            ahead = bytes.separators;
            if (ahead == 0)
                return false;
        }
        const int stop = pos + std::countr_zero(ahead);
        const std::uint64_t itemBits = (stop == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << stop) - 1) >> pos << pos;
        if ((bytes.unsettling & itemBits) != 0)
            return false;
        if (item == 'n' && ((bytes.nonNumbers & itemBits) != 0 || stop - pos > longestUncheckedRun)
            && !isShortExponentNumber(window + pos, window + stop)
            && endOfSafeNumber(window + pos, end) != window + stop)
            return false;
        pos = stop + 1;
        if ((bytes.crs >> stop & 1) != 0) {
            ++lineEnds;
            if (pos == 64 && !moveWindow())
                return false;
            if ((bytes.lineFeeds >> pos & 1) != 0)
                ++pos;
        }
    }
    const char* next = window + pos;
    if (next >= end) // the byte after the items decides nothing yet, but must be read
        return false;
    commitTo(scanner, static_cast<std::size_t>(next - data), lineEnds, next[-1] == '\r');
    return true;
}

#endif

} // namespace

void skipItems(FieldScanner& scanner, std::string_view layout)
{
    if (scanner.plainRoutes)
        return plainRoute::skipItems(scanner, layout);
#if defined(__SSE2__)
    if (skipPlainItems(scanner, layout))
        return;
#endif
    // The walk keeps its own position and count of line ends, and hands them
    // to the scanner (settle) before any step it leaves to the item rules:
    // an item with a LF or NUL inside, one that runs to the end of the
    // buffer, a number that might overflow. The scanner may then have read
    // a new block, and the walk picks up from it (resume).
    const char* data = scanner.buffer.data();
    const char* p = data + readPosition(scanner);
    const char* end = data + scanner.bufferEnd;
    const char* limit = data + scanner.buffer.size();
    const char* walkStart = p;
    long lineEnds = 0;
    const auto settle = [&] {
        // Every byte taken sets the line-end state; the walk only takes CRs that end lines.
        commitTo(scanner, static_cast<std::size_t>(p - data), lineEnds, p > walkStart ? p[-1] == '\r' : lastWasCr(scanner));
        lineEnds = 0;
    };
    const auto resume = [&] {
        data = scanner.buffer.data();
        p = data + readPosition(scanner);
        end = data + scanner.bufferEnd;
        limit = data + scanner.buffer.size();
        walkStart = p;
    };
    // p is just past a CR that ends a line: the LF of a CR LF pair goes with it.
    const auto takeLineEnd = [&] {
        ++lineEnds;
        if (p < end) {
            if (*p == '\n')
                ++p;
            return;
        }
        settle();
        takeLineFeedAfterCr(scanner);
        resume();
    };
    // After a quoted text or a number ended by a blank.
    const auto takeTailHere = [&] {
        while (*p == ' ')
            ++p;
        if (p >= end) {
            settle();
            takeTail(scanner);
            resume();
        } else if (*p == ',') {
            ++p;
        } else if (*p == '\r') {
            ++p;
            takeLineEnd();
        }
    };

    for (const char item : layout) {
        while (*p == ' ') // the byte after the buffer's data is no blank
            ++p;
        if (p < end) {
            if (item == 'n') {
                if (const char* stop = endOfSafeNumber(p, end)) {
                    p = stop + 1;
                    if (*stop == ' ')
                        takeTailHere();
                    else if (*stop == '\r')
                        takeLineEnd();
                    continue;
                }
            } else if (*p == '"') {
                const char* close = endOfRun(p + 1, end, quotedStops);
                if (close < end && *close == '"') {
                    p = close + 1;
                    takeTailHere();
                    continue;
                }
            } else {
                const char* stop = endOfUnquotedRun(p, limit);
                if (stop < end && (*stop == ',' || *stop == '\r')) {
                    p = stop + 1;
                    if (*stop == '\r')
                        takeLineEnd();
                    continue;
                }
            }
        }
        settle();
        if (item == 'n')
            readNumberItem(scanner, false);
        else
            readTextItem(scanner, nullptr, 0);
        resume();
    }
    settle();
}

template <char... items>
void skipItemsOf(FieldScanner& scanner)
{
#if defined(__SSE2__)
    if (!scanner.plainRoutes && takePlainItemsInOneWindowOf<false, items...>(scanner, nullptr, nullptr))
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
    return !scanner.plainRoutes && takePlainItemsInOneWindowOf<true, items...>(scanner, texts, numbers);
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
