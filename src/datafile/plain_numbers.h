#pragma once
// For the scanner's own files only: the readings in place of a number item,
// which need no general conversion, shared by the reads of single numbers
// and the whole-record walks. A number either of them does not take is
// collected by readNumberItem and converted by the general rules.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "datafile/number_conversion.h"
#include "datafile/scanner_bytes.h"

namespace talvoren::scannerDetail {

// A value that cannot lie beyond the single-precision range: at most 2^53
// times at most 10^22, below 10^38. Defined in number_items.cpp.
bool certainlyInRange(const ScannedNumber& number);

// The longest run of digits, points and signs that a skipped number may
// have and still be read past unconverted: whatever the conversion makes of
// such a text, it stays below 10^38, inside the single range.
inline constexpr std::ptrdiff_t longestUncheckedRun = 38;

// An optional sign and at most 18 digits with perhaps one point among them:
// all of them significant, so the value is the digits over the power of ten
// of the fraction, as the general conversion gives it.
struct PlainDigits {
    std::uint64_t digits = 0;
    std::ptrdiff_t digitCount = 0;
    std::ptrdiff_t fractionCount = 0;
    bool negative = false;
};

// Reads the sign, digits and point from p; returns where they end.
inline const char* scanPlainDigits(const char* p, PlainDigits& number)
{
    if (numberByteAt(p) == signByte) {
        number.negative = *p == '-';
        ++p;
    }
    const char* digitsStart = p;
    std::uint64_t digits = 0;
    while (numberByteAt(p) == digitByte)
        digits = digits * 10 + static_cast<std::uint64_t>(*p++ - '0');
    number.digitCount = p - digitsStart;
    if (*p == '.') {
        const char* fractionStart = ++p;
        while (numberByteAt(p) == digitByte)
            digits = digits * 10 + static_cast<std::uint64_t>(*p++ - '0');
        number.fractionCount = p - fractionStart;
        number.digitCount += number.fractionCount;
    }
    number.digits = digits;
    return p;
}

// The value of at most 18 plain digits.
inline float valueOfPlainDigits(const PlainDigits& number)
{
    if (number.digitCount <= 15) {
        // Below 2^53 the digits are an exact double, and one division by an
        // exact power of ten rounds correctly, as valueOfScanned does it.
        double magnitude = static_cast<double>(number.digits);
        if (number.fractionCount > 0)
            magnitude /= numberDetail::exactPowersOfTen[number.fractionCount];
        return singleFromNumber(number.negative ? -magnitude : magnitude); // a zero comes out +0
    }
    ScannedNumber scanned;
    scanned.negative = number.negative;
    scanned.digits = number.digits;
    scanned.powerOfTen = -number.fractionCount;
    return singleFromNumber(valueOfScanned(scanned)); // below 10^18: no stop
}

// A kept number item at p, within the buffer that ends at end, read where
// it stands: plain digits, or a number that scanPlainNumber reads whole
// and whose value is certainly in range, ended by a blank, comma or CR.
// Returns that terminator, the value in value; null for any other item.
// The plain digits, tried first, and the plain run that endOfSafeNumber
// looks for first save a tenth of the first pass over the 100 MB file of
// the benchmarks against leaving every number to the scan (390 against
// 432 ms).
// When form is given, it tells whether the item is a plain decimal number
// (isPlainNumberText); plain digits are one when they hold a digit.
[[gnu::always_inline]] inline const char* valueInPlace(const char* p, const char* end, float& value,
                                                       bool* form = nullptr)
{
    PlainDigits plain;
    const char* stop = scanPlainDigits(p, plain);
    if (numberByteAt(stop) >= blankByte && plain.digitCount <= 18 && stop < end) {
        value = valueOfPlainDigits(plain);
        if (form != nullptr)
            *form = plain.digitCount > 0;
        return stop;
    }
    ScannedNumber scanned;
    stop = scanPlainNumber(p, end, scanned);
    if (stop >= end || numberByteAt(stop) < blankByte || !certainlyInRange(scanned))
        return nullptr;
    value = singleFromNumber(valueOfScanned(scanned));
    if (form != nullptr)
        *form = isPlainNumberText(std::string_view(p, static_cast<std::size_t>(stop - p)));
    return stop;
}

// An unkept number item at p, within the buffer that ends at end: the
// position of its terminator (a blank, comma or CR) when nothing in it can
// stop the run, otherwise null. The byte after the buffer's data ends
// every walk, so the walk over a plain run needs no bound.
inline const char* endOfSafeNumber(const char* p, const char* end)
{
    const char* q = p;
    std::uint8_t kind = numberByteAt(q);
    while (kind != otherByte && kind < blankByte)
        kind = numberByteAt(++q);
    if (kind != otherByte && q - p <= longestUncheckedRun && q < end)
        return q;
    ScannedNumber scanned;
    q = passPlainNumber(p, end, scanned);
    if (q < end && numberByteAt(q) >= blankByte && certainlyInRange(scanned))
        return q;
    return nullptr;
}

} // namespace talvoren::scannerDetail
