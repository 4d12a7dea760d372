#pragma once
// The conversion of a number text of the data-file format to a value.
//
// Besides numberFromText, the scanner reads most numbers of a data file in
// place, with the two steps apart: scanPlainNumber reads the sign, digits,
// point and exponent where they stand, and valueOfScanned converts them once
// the scanner has seen that the item ends there. The common short forms
// (up to seven digits either side of the point, and a short exponent) are
// read eight bytes at a time, without a branch per digit.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace talvoren {

// The number at the start of text, as a double: blanks, tabs, CR and LF are
// ignored anywhere; optional sign; up to 18 significant digits with at most
// one decimal point; optional E or D exponent; the &H, &O and & integer forms
// and a trailing type mark (!, #, %, &). No digits gives +0, and a minus sign
// never gives -0. Stops the run with "Overflow" (no file named) beyond the
// double range.
double numberFromText(std::string_view text);

// The decimal part of a number text, read but not yet converted:
// value = digits x 10^powerOfTen, negated when negative. digits holds at most
// 18 significant digits; 0 means the text had no digit other than zeros.
struct ScannedNumber {
    bool negative = false;
    std::uint64_t digits = 0;
    long long powerOfTen = 0;
};

// Reads the sign, digits, point and exponent of a number from begin by the
// rules of numberFromText, but sees every character: it stops at the first
// one that does not continue them and returns where that is (end when the
// text runs out). For a text that begins with neither an ampersand nor a
// character the conversion ignores (blank, tab, CR, LF), and that stops at
// its end or at a character not ignored, valueOfScanned(number) is exactly
// numberFromText of the whole text, whatever follows the stop.
const char* scanPlainNumber(const char* begin, const char* end, ScannedNumber& number);
// scanPlainNumber for a number whose value is not wanted, only where it ends
// and whether it could stop the run: number may then hold a stand-in of the
// same order of size in place of the digits.
const char* passPlainNumber(const char* begin, const char* end, ScannedNumber& number);
// The same reading, character by character, for any length of text.
const char* scanPlainNumberByCharacter(const char* begin, const char* end, ScannedNumber& number);

// digits x 10^power rounded once to double; stops the run with "Overflow"
// beyond the double range.
double decimalValue(std::uint64_t digits, long long power);
// The double of a scanned number, as numberFromText gives it.
double valueOfScanned(const ScannedNumber& number);

// value rounded to the nearest single-precision value, ties to even; a zero
// result is +0. Stops the run with "Overflow" (no file named) when the
// rounding would give an infinity, so that no infinity enters the
// computations.
float singleFromNumber(double value);

// The characters numberFromText passes over wherever they stand.
inline bool ignoredInNumbers(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Whether text is a number as people write one, with nothing the reading
// rules would pass over or stop at: an optional sign, at least one digit
// with at most one point among the digits, and an optional exponent (E or
// D in either case, an optional sign, at least one digit). An empty text is
// not one.
inline bool isPlainNumberText(std::string_view text)
{
    std::size_t at = 0;
    const auto isDigit = [&] { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    const auto takeSign = [&] {
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            ++at;
    };
    const auto takeDigits = [&] {
        const std::size_t from = at;
        while (isDigit())
            ++at;
        return at - from;
    };
    takeSign();
    std::size_t digits = takeDigits();
    if (at < text.size() && text[at] == '.') {
        ++at;
        digits += takeDigits();
    }
    if (digits == 0)
        return false;
    if (at < text.size() && (text[at] == 'E' || text[at] == 'e' || text[at] == 'D' || text[at] == 'd')) {
        ++at;
        takeSign();
        if (takeDigits() == 0)
            return false;
    }
    return at == text.size();
}

// ---------------------------------------------------------------------------
// Inline definitions: these run for every number of a data file.

namespace numberDetail {

inline constexpr std::uint64_t everyByte(std::uint8_t b) { return 0x0101010101010101ull * b; }

// The eight bytes from p, the first in the lowest byte.
inline std::uint64_t loadEight(const char* p)
{
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// How many of the eight bytes of word, from the first, are decimal digits.
inline int leadingDigitCount(std::uint64_t word)
{
    const std::uint64_t low = word & everyByte(0x7F);
    const std::uint64_t aboveNine = low + everyByte(0x46); // high bit: 0x3A or more
    const std::uint64_t fromZero = low + everyByte(0x50);  // high bit: 0x30 or more
    const std::uint64_t notDigit = (aboveNine | ~fromZero | word) & everyByte(0x80);
    return notDigit == 0 ? 8 : std::countr_zero(notDigit) / 8;
}

// The value of the first count (1 to 7) bytes of word, all decimal digits.
inline std::uint64_t digitsValue(std::uint64_t word, int count)
{
    std::uint64_t v = (word - everyByte('0')) << (64 - 8 * count); // zeros in front
    v = v * 10 + (v >> 8);
    v = (((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32)))
         + (((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32))))
        >> 32;
    return v;
}

inline constexpr std::uint64_t powersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

inline constexpr double exactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

double inexactDecimalValue(std::uint64_t digits, long long power);
[[noreturn]] void stopOnSingleOverflow();

} // namespace numberDetail

namespace numberDetail {

// scanPlainNumber for the short forms: sign, at most seven digits, a point
// and at most seven digits again, then perhaps an exponent of at most five
// digits (too few to reach the cap on exponents). Each run of digits is
// measured and valued in one eight-byte word, read only where the text has
// those bytes. Returns null for any other shape. With formDigits false the
// digits of a number without exponent are only counted: number then gets
// the digits 1 in their place, a stand-in of the same order of size.
template <bool formDigits>
inline const char* scanShortNumber(const char* begin, const char* end, ScannedNumber& number)
{
    if constexpr (std::endian::native != std::endian::little) {
        return nullptr;
    } else {
        if (end - begin < 26)
            return nullptr;
        const char* p = begin;
        const bool negative = *p == '-';
        if (*p == '-' || *p == '+')
            ++p;
        const std::uint64_t integerWord = loadEight(p);
        const int integerCount = leadingDigitCount(integerWord);
        if (integerCount == 8)
            return nullptr;
        p += integerCount;
        std::uint64_t fractionWord = 0;
        int fractionCount = 0;
        if (*p == '.') {
            fractionWord = loadEight(p + 1);
            fractionCount = leadingDigitCount(fractionWord);
            if (fractionCount == 8)
                return nullptr;
            p += 1 + fractionCount;
        }
        const auto digitsOf = [&] {
            std::uint64_t digits = integerCount == 0 ? 0 : digitsValue(integerWord, integerCount);
            if (fractionCount > 0)
                digits = digits * powersOfTen[fractionCount] + digitsValue(fractionWord, fractionCount);
            return digits;
        };
        number.negative = negative;
        const int letter = static_cast<unsigned char>(*p) | 0x20; // a letter in small
        if (letter != 'e' && letter != 'd') {
            number.digits = formDigits ? digitsOf() : 1;
            number.powerOfTen = -fractionCount;
            return p;
        }
        ++p;
        const bool negativeExponent = *p == '-';
        if (*p == '-' || *p == '+')
            ++p;
        const std::uint64_t exponentWord = loadEight(p);
        const int exponentCount = leadingDigitCount(exponentWord);
        if (exponentCount > 5)
            return nullptr;
        const long long exponent =
            exponentCount == 0 ? 0 : static_cast<long long>(digitsValue(exponentWord, exponentCount));
        number.digits = digitsOf();
        number.powerOfTen = (negativeExponent ? -exponent : exponent) - fractionCount;
        return p + exponentCount;
    }
}

} // namespace numberDetail

inline const char* scanPlainNumber(const char* begin, const char* end, ScannedNumber& number)
{
    if (const char* stop = numberDetail::scanShortNumber<true>(begin, end, number))
        return stop;
    return scanPlainNumberByCharacter(begin, end, number);
}

inline const char* passPlainNumber(const char* begin, const char* end, ScannedNumber& number)
{
    if (const char* stop = numberDetail::scanShortNumber<false>(begin, end, number))
        return stop;
    return scanPlainNumberByCharacter(begin, end, number);
}

inline double decimalValue(std::uint64_t digits, long long power)
{
    // When both the digits and the power of ten are exact doubles, one
    // multiplication or division rounds correctly by itself.
    using namespace numberDetail;
    constexpr std::uint64_t exactIntegerLimit = std::uint64_t{1} << 53;
    constexpr long long exactPowerLimit = 22;
    if (digits <= exactIntegerLimit && power >= -exactPowerLimit && power <= exactPowerLimit) {
        const double exactDigits = static_cast<double>(digits);
        if (power >= 0)
            return exactDigits * exactPowersOfTen[power];
        return exactDigits / exactPowersOfTen[-power];
    }
    return inexactDecimalValue(digits, power);
}

inline double valueOfScanned(const ScannedNumber& number)
{
    if (number.digits == 0)
        return 0.0;
    const double magnitude = decimalValue(number.digits, number.powerOfTen);
    if (magnitude == 0.0)
        return 0.0; // underflow: +0 even under a minus sign
    return number.negative ? -magnitude : magnitude;
}

inline float singleFromNumber(double value)
{
    // Halfway between the largest single and the next power of two; from
    // there on the rounding to single gives an infinity (ties go to the even
    // power of two).
    constexpr double singleOverflowBound = 0x1.ffffffp+127;
    if (value >= singleOverflowBound || value <= -singleOverflowBound)
        numberDetail::stopOnSingleOverflow();
    const float single = static_cast<float>(value);
    if (single == 0.0f)
        return 0.0f;
    return single;
}

} // namespace talvoren
