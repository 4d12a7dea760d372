// Number texts: the worked table of texts, the corners where a binary or
// ties-to-even rounding would give another text, and a sweep of the exact
// digits against glibc's printing of the exact decimal expansion.

#include "text/number_text.h"
#include "text/plain_number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "test_routines.h"

namespace talvoren {
namespace {

float fromBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

constexpr std::string_view tenths = "####.#";
constexpr std::string_view tenThousandths = "####.####";

struct TextCase {
    float x;
    const char* number;
    const char* trimmed;
    const char* tenthsField;
    const char* tenThousandthsField;
};

// Every blank counts; each x is first rounded to the nearest binary32 value.
const TextCase workedExamples[] = {
    {0.0f, " 0", "0", "   0.0", "   0.0000"},
    {7.0f, " 7", "7", "   7.0", "   7.0000"},
    {-7.0f, "-7", "-7", "  -7.0", "  -7.0000"},
    {0.5f, " .5", ".5", "   0.5", "   0.5000"},
    {-0.5f, "-.5", "-.5", "  -0.5", "  -0.5000"},
    {0.05f, " .05", ".05", "   0.1", "   0.0500"},
    {12.34f, " 12.34", "12.34", "  12.3", "  12.3400"},
    {-12.34f, "-12.34", "-12.34", " -12.3", " -12.3400"},
    {0.25f, " .25", ".25", "   0.3", "   0.2500"},
    {45.25f, " 45.25", "45.25", "  45.3", "  45.2500"},
    {-123.45f, "-123.45", "-123.45", "-123.4", "-123.4500"},
    {9.96f, " 9.96", "9.96", "  10.0", "   9.9600"},
    {359.96f, " 359.96", "359.96", " 360.0", " 359.9600"},
    {1.0f / 3.0f, " .3333333", ".3333333", "   0.3", "   0.3333"},
    {2.0f / 3.0f, " .6666667", ".6666667", "   0.7", "   0.6667"},
    {1234.5678f, " 1234.568", "1234.568", "1234.6", "1234.5677"},
    {12345.6f, " 12345.6", "12345.6", "%12345.6", "%12345.5996"},
    {-1234.5f, "-1234.5", "-1234.5", "%-1234.5", "%-1234.5000"},
    {1234567.0f, " 1234567", "1234567", "%1234567.0", "%1234567.0000"},
    {12345678.0f, " 1.234568E+07", "1.234568E+07", "%12345678.0", "%12345678.0000"},
    {10000000.0f, " 1E+07", "1E+07", "%10000000.0", "%10000000.0000"},
    {123456789.0f, " 1.234568E+08", "1.234568E+08", "% 123.5E+06", "% 123.4568E+06"},
    {0.0000001f, " .0000001", ".0000001", "   0.0", "   0.0000"},
    {0.00000015f, " 1.5E-07", "1.5E-07", "   0.0", "   0.0000"},
    {0.001234567f, " 1.234567E-03", "1.234567E-03", "   0.0", "   0.0012"},
};

TEST(NumberText, WorkedExamplesInEveryForm) {
    for (const TextCase& c : workedExamples) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(numberText(c.x), c.number);
        EXPECT_EQ(trimmedNumberText(c.x), c.trimmed);
        EXPECT_EQ(numberItemText(c.x), std::string(c.number) + " ");
        EXPECT_EQ(patternNumberText(c.x, tenths), c.tenthsField);
        EXPECT_EQ(patternNumberText(c.x, tenThousandths), c.tenThousandthsField);
    }
}

struct DigitsCase {
    std::uint32_t bits;
    bool negative;
    const char* digits;
    int exponent;
};

// Exact expansions worked out independently (the value m × 2^q written out
// in decimal); the last group needs the 17th digit to round the 16th up.
TEST(DecimalDigits, ExactValueCutToSixteenDigits) {
    const DigitsCase cases[] = {
        {0x3DCCCCCDu, false, "1000000014901161", -16}, // 0.1 = 0.100000001490116119384765625
        {0x414570A4u, false, "1234000015258789", -14}, // 12.34 = 12.340000152587890625
        {0x00000000u, false, "0", 0},
        {0x80000000u, false, "0", 0},                  // negative zero counts as zero
        {0x3E800000u, false, "25", -2},                // 0.25
        {0xC2F6E666u, true, "1234499969482422", -13},  // -123.45 = -123.4499969482421875
        {0x4CEB79A3u, false, "123456792", 0},          // 123456789 stored as 123456792
        {0x33800000u, false, "5960464477539063", -23}, // 2^-24 = 5.9604644775390625e-8, a tie
        {0x7F7FFFFFu, false, "3402823466385289", 23},  // 340282346638528859811704183484516925440
        {0x00000001u, false, "1401298464324817", -60}, // 2^-149 = 1.4012984643248170709e-45
        {0x3F7FFFFFu, false, "9999999403953552", -16}, // 0.999999940395355224609375
    };
    for (const DigitsCase& c : cases) {
        SCOPED_TRACE(c.digits);
        const DecimalDigits value = decimalDigitsOf(fromBits(c.bits));
        EXPECT_EQ(value.negative, c.negative);
        EXPECT_EQ(value.digits, c.digits);
        EXPECT_EQ(value.exponent, c.exponent);
    }
}

struct RoundingCase {
    const char* digits;
    int exponent;
    int k;
    const char* roundedDigits;
    int roundedExponent;
};

TEST(DecimalDigits, RoundingWorksOnTheDigitString) {
    const RoundingCase cases[] = {
        {"123", 0, 5, "123", 0},     // nothing to drop
        {"123", 0, 3, "123", 0},
        {"125", -2, 2, "13", -1},    // a dropped 5 rounds up: ties away from zero
        {"1249", -3, 2, "12", -1},   // only the first dropped digit counts
        {"124999", -3, 3, "125", 0},
        {"1995", 0, 3, "2", 3},      // carry through nines, zeros dropped
        {"999", 0, 2, "1", 3},       // every kept digit a nine
        {"1204", 0, 3, "12", 2},     // trailing zero after the cut
        {"7", -1, 0, "1", 0},        // k = 0: the place before the first digit
        {"5", 3, 0, "1", 4},
        {"4999", -4, 0, "0", 0},     // rounds to zero
        {"25", 0, 1, "3", 1},
    };
    for (const RoundingCase& c : cases) {
        SCOPED_TRACE(std::string(c.digits) + " k=" + std::to_string(c.k));
        for (const bool negative : {false, true}) {
            const DecimalDigits rounded =
                roundedToDigits(DecimalDigits{negative, c.digits, c.exponent}, c.k);
            EXPECT_EQ(rounded.negative, negative);
            EXPECT_EQ(rounded.digits, c.roundedDigits);
            EXPECT_EQ(rounded.exponent, c.roundedExponent);
        }
    }
}

// Exact binary halves: a routine that rounds the binary value ties-to-even
// (printf "%.1f", "%.7g" and the like) gives the other neighbour here.
TEST(NumberText, TiesRoundAwayFromZeroOnTheDecimalExpansion) {
    const DecimalDigits twoAndAHalf = roundedToDigits(decimalDigitsOf(2.5f), 1);
    EXPECT_EQ(twoAndAHalf.digits, "3");
    EXPECT_EQ(twoAndAHalf.exponent, 0);

    struct FieldCase {
        float x;
        std::string_view pattern;
        const char* text;
    };
    const FieldCase cases[] = {
        {0.25f, tenths, "   0.3"},
        {-0.25f, tenths, "  -0.3"},
        {45.25f, tenths, "  45.3"},
        {0.125f, "####.##", "   0.13"},
        {fromBits(0x3D000000u), tenThousandths, "   0.0313"},  // 1/32 = 0.03125
        {fromBits(0x3F840000u), tenThousandths, "   1.0313"},  // 1.03125
        {fromBits(0xC2C88000u), tenths, "-100.3"},             // -100.25
    };
    for (const FieldCase& c : cases) {
        EXPECT_EQ(patternNumberText(c.x, c.pattern), c.text) << c.x;
    }
    EXPECT_EQ(numberText(fromBits(0x4996B444u)), " 1234569");  // 1234568.5
    EXPECT_EQ(numberText(fromBits(0xC996B444u)), "-1234569");
}

// Later roundings start from the 16 digits, not from the exact value:
// 2.82164404999999993…e-37 keeps 282164405, which rounds up at 8 digits.
TEST(DecimalDigits, LaterRoundingsStartFromSixteenDigits) {
    const DecimalDigits cut = decimalDigitsOf(fromBits(0x02C007F9u));
    EXPECT_EQ(cut.digits, "282164405");
    EXPECT_EQ(cut.exponent, -45);
    const DecimalDigits rounded = roundedToDigits(cut, 8);
    EXPECT_EQ(rounded.digits, "28216441");
    EXPECT_EQ(rounded.exponent, -44);
}

TEST(NumberText, FixedAndExponentFormLimits) {
    struct Case {
        float x;
        const char* text;
    };
    const Case cases[] = {
        {12.0f, " 12"},                        // whole: no point, no trailing zeros
        {1200000.0f, " 1200000"},              // digits 12 followed by five zeros
        {fromBits(0x4B18967Fu), " 9999999"},   // 9999999: seven integer places stay fixed
        {fromBits(0x4B189680u), " 1E+07"},     // 10000000
        {0.1234567f, " .1234567"},             // seven places behind the point
        {0.01234567f, " 1.234567E-02"},        // eight places behind it
        {0.00000012f, " 1.2E-07"},
        {-0.00000012f, "-1.2E-07"},
        {fromBits(0x7F7FFFFFu), " 3.402823E+38"},
        {fromBits(0x00000001u), " 1.401298E-45"},
        {fromBits(0x80000001u), "-1.401298E-45"},
        {-0.0f, " 0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(numberText(c.x), c.text);
    }
    EXPECT_EQ(trimmedNumberText(-0.0f), "0");
    EXPECT_EQ(trimmedNumberText(-1.5f), "-1.5");
}

// Fields of "####.#" and "####.####" and a few other shapes: carries that add
// an integer digit, the two "%" forms, signs that survive rounding to zero;
// the fast writer and the plain one alike.
TEST(PatternNumberText, FieldForms) {
    struct Case {
        float x;
        std::string_view pattern;
        const char* text;
    };
    const Case cases[] = {
        {99.96f, tenths, " 100.0"},
        {9999.96f, tenths, "%10000.0"},          // the carry pushes it out of the field
        {-1234567.0f, tenths, "%-1234567.0"},    // need = i + 4 still writes all digits
        {-12345678.0f, tenths, "%-123.5E+05"},
        {-12345678.0f, tenThousandths, "%-123.4568E+05"},
        {fromBits(0x4CBEBC20u), tenths, "% 100.0E+06"},  // 99999999 stored as 100000000
        {fromBits(0x7F7FFFFFu), tenths, "% 340.3E+36"},
        {-0.04f, tenths, "  -0.0"},
        {-0.00004f, tenThousandths, "  -0.0000"},
        {fromBits(0x80000001u), tenths, "  -0.0"},   // far below the last decimal
        {fromBits(0x00000001u), tenths, "   0.0"},
        {-0.0f, tenths, "   0.0"},
        {-0.0f, tenThousandths, "   0.0000"},
        {0.05f, tenths, "   0.1"},                   // rounds at the place before its first digit
        {3.14159f, "##.##", " 3.14"},
        {123.4f, "##.##", "%123.40"},
        {0.5f, "#.###", "0.500"},
        {-0.5f, "#.###", "-.500"},                   // no room left for the units zero
    };
    for (const Case& c : cases) {
        EXPECT_EQ(patternNumberText(c.x, c.pattern), c.text) << c.x << " " << c.pattern;
        EXPECT_EQ(plainPatternNumberText(c.x, c.pattern), c.text) << c.x << " " << c.pattern;
    }
}

// The append forms add the worked texts behind what the line holds.
TEST(NumberText, AppendFormsAddToTheLine) {
    for (const TextCase& c : workedExamples) {
        SCOPED_TRACE(c.number);
        std::string line = "A ";
        appendNumberText(line, c.x);
        appendTrimmedNumberText(line, c.x);
        appendNumberItemText(line, c.x);
        appendPatternNumberText(line, c.x, tenths);
        appendPatternNumberText(line, c.x, tenThousandths);
        EXPECT_EQ(line, std::string("A ") + c.number + c.trimmed + c.number + " " + c.tenthsField +
                            c.tenThousandthsField);
    }
}

// The 16 digits of the exact value by another road: glibc prints the exact
// decimal expansion of a double, and a binary32 value has fewer than 120
// significant digits; the 17th digit then rounds half up.
DecimalDigits referenceDigits(float x) {
    DecimalDigits value;
    value.negative = x < 0.0f;
    if (x == 0.0f) {
        return value;
    }
    char printed[200];
    std::snprintf(printed, sizeof printed, "%.120e", std::fabs(static_cast<double>(x)));
    std::string digits;
    const char* p = printed;
    for (; *p != 'e'; ++p) {
        if (*p != '.') {
            digits.push_back(*p);
        }
    }
    const int firstDigitPower = std::atoi(p + 1);
    const bool up = digits[16] >= '5';
    digits.resize(16);
    int exponent = firstDigitPower - 15;
    if (up) {
        int last = 15;
        while (last >= 0 && digits[static_cast<std::size_t>(last)] == '9') {
            digits[static_cast<std::size_t>(last)] = '0';
            --last;
        }
        if (last < 0) {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++exponent;
        } else {
            ++digits[static_cast<std::size_t>(last)];
        }
    }
    while (digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    value.digits = digits;
    value.exponent = exponent;
    return value;
}

void expectReferenceDigits(std::uint32_t bits, int& failures) {
    const float x = fromBits(bits);
    if (!std::isfinite(x) || failures > 10) {
        return;
    }
    const DecimalDigits expected = referenceDigits(x);
    const DecimalDigits actual = decimalDigitsOf(x);
    if (actual.negative != expected.negative || actual.digits != expected.digits ||
        actual.exponent != expected.exponent) {
        ++failures;
        ADD_FAILURE() << std::hex << "bits 0x" << bits << std::dec << ": " << actual.digits
                      << "e" << actual.exponent << ", expected " << expected.digits << "e"
                      << expected.exponent;
    }
}

TEST(DecimalDigits, AgreesWithExactPrintingOverTheWholeRange) {
    int failures = 0;
    // Strided over every sign, binade and significand.
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 21481) {
        expectReferenceDigits(static_cast<std::uint32_t>(bits), failures);
    }
    // Every value of the smallest binades: subnormals up to 2^-133.
    for (std::uint32_t bits = 1; bits < (1u << 17); ++bits) {
        expectReferenceDigits(bits, failures);
    }
    // Runs of neighbours where the number of digits in front of the point
    // changes, around every power of ten, and dense stretches of everyday
    // values.
    for (int power = -45; power <= 38; ++power) {
        const float near = std::strtof(("1e" + std::to_string(power)).c_str(), nullptr);
        const auto centre = std::bit_cast<std::uint32_t>(near);
        for (std::uint32_t bits = centre - 256; bits != centre + 256; ++bits) {
            expectReferenceDigits(bits, failures);
        }
    }
    for (const float start : {1.0f, 0.1f, 359.0f, -45.0f}) {
        const auto first = std::bit_cast<std::uint32_t>(start);
        for (std::uint32_t bits = first; bits != first + 16384; ++bits) {
            expectReferenceDigits(bits, failures);
        }
    }
    EXPECT_EQ(failures, 0);
}

// Whole numbers below 10^7 are their own digits in every form; from 10^7 on
// the seventh digit rounds.
TEST(NumberText, WholeNumbersBelowTenMillionAreTheirDigits) {
    std::size_t differences = 0;
    const auto check = [&](std::uint32_t n) {
        const std::string digits = std::to_string(n);
        const auto x = static_cast<float>(n);
        if ((trimmedNumberText(x) != digits || numberText(x) != " " + digits || numberText(-x) != (n == 0 ? " 0" : "-" + digits)) &&
            ++differences <= 5)
            ADD_FAILURE() << n << ": \"" << numberText(x) << "\"";
    };
    for (std::uint32_t n = 0; n < 100000; ++n)
        check(n);
    for (std::uint32_t n = 100000; n < 10000000; n += 97)
        check(n);
    for (const std::uint32_t n : {999999u, 1000000u, 9999998u, 9999999u})
        check(n);
    EXPECT_EQ(differences, 0u);
    EXPECT_EQ(trimmedNumberText(10000000.0f), "1E+07");
    EXPECT_EQ(trimmedNumberText(12345678.0f), "1.234568E+07");
    EXPECT_EQ(trimmedNumberText(16777217.0f), "1.677722E+07");
}

} // namespace
} // namespace talvoren
