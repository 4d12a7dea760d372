#pragma once
// The conversion of a number text of the data-file format to a value.

#include <cstddef>
#include <cstdint>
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
// value = digits x 10^powerOfTen, negated when negative.
struct ScannedNumber {
    bool negative = false;
    std::uint64_t digits = 0;   // the significant digits kept (at most 18), as an integer
    std::size_t digitCount = 0; // how many were kept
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
// The double of a scanned number, as numberFromText gives it; stops the run
// with "Overflow" beyond the double range.
double valueOfScanned(const ScannedNumber& number);

// value rounded to the nearest single-precision value, ties to even; a zero
// result is +0. Stops the run with "Overflow" (no file named) when the
// rounding would give an infinity, so that no infinity enters the
// computations.
float singleFromNumber(double value);

} // namespace talvoren
