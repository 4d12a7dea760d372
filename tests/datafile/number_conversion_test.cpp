#include "datafile/number_conversion.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "platform/run_stop.h"

namespace talvoren {
namespace {

struct ConversionCase {
    std::string text;
    double expected;
};

void PrintTo(const ConversionCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

// Bit for bit, so that -0 is told from +0.
void expectSameDouble(double actual, double expected, const std::string& text)
{
    EXPECT_EQ(std::memcmp(&actual, &expected, sizeof actual), 0)
        << "text \"" << text << "\" gave " << actual << ", expected " << expected;
}

class Conversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(Conversion, GivesValue)
{
    expectSameDouble(numberFromText(GetParam().text), GetParam().expected, GetParam().text);
}

// Blanks, tabs and line ends vanish wherever they stand.
INSTANTIATE_TEST_SUITE_P(IgnoredCharacters, Conversion, ::testing::Values(
    ConversionCase{" 1 2 ", 12.0},
    ConversionCase{"1\t2", 12.0},
    ConversionCase{"\r\n-\t1\n.\r5", -1.5},
    ConversionCase{"1 E 2", 100.0},
    ConversionCase{"& H 1 F", 31.0}));

// One optional sign; no digits and all-zero digits give +0, whatever the sign.
INSTANTIATE_TEST_SUITE_P(SignsAndZeros, Conversion, ::testing::Values(
    ConversionCase{"+5", 5.0},
    ConversionCase{"-5", -5.0},
    ConversionCase{"+-5", 0.0},
    ConversionCase{"--5", 0.0},
    ConversionCase{"-0", 0.0},
    ConversionCase{"-0.000", 0.0},
    ConversionCase{"-0E5", 0.0},
    ConversionCase{"-", 0.0},
    ConversionCase{"", 0.0},
    ConversionCase{"abc", 0.0},
    ConversionCase{".", 0.0}));

// The number ends at the first character that cannot continue it.
INSTANTIATE_TEST_SUITE_P(Endings, Conversion, ::testing::Values(
    ConversionCase{"1.5", 1.5},
    ConversionCase{".25", 0.25},
    ConversionCase{"7.", 7.0},
    ConversionCase{"1.2.3", 1.2},
    ConversionCase{"12,5", 12.0},
    ConversionCase{"12\"", 12.0},
    ConversionCase{"\"12\"", 0.0},
    ConversionCase{"12x3", 12.0},
    ConversionCase{"12!", 12.0},
    ConversionCase{"12#", 12.0},
    ConversionCase{"12%", 12.0},
    ConversionCase{"12&", 12.0},
    ConversionCase{"-2.5E1!", -25.0}));

// E or D in either case; the letter without digits changes nothing.
INSTANTIATE_TEST_SUITE_P(Exponents, Conversion, ::testing::Values(
    ConversionCase{"1E5", 1e5},
    ConversionCase{"1e5", 1e5},
    ConversionCase{"1D5", 1e5},
    ConversionCase{"25d-2", 0.25},
    ConversionCase{"1E+2", 100.0},
    ConversionCase{"3E", 3.0},
    ConversionCase{"3E+", 3.0},
    ConversionCase{"3E-x", 3.0},
    ConversionCase{"2E3.5", 2000.0},
    ConversionCase{"1E0000000000000000002", 100.0},
    ConversionCase{"0E999", 0.0},
    ConversionCase{".5E1", 5.0},
    ConversionCase{"1E-999", 0.0},
    ConversionCase{"-1E-999", 0.0},
    ConversionCase{"1E-99999999999999999999", 0.0},
    ConversionCase{"E5", 0.0}));

// At most 18 significant digits count. The cases sit on exact halfway points
// between doubles, so a 19th digit that were wrongly kept would round the
// other way: 1152921504606848640 and 9007199254740993 are both halfway and
// round to the even neighbour below.
INSTANTIATE_TEST_SUITE_P(SignificantDigits, Conversion, ::testing::Values(
    ConversionCase{"1152921504606848641", 1152921504606848512.0},
    ConversionCase{"9007199254740993.00000000000000001", 9007199254740992.0},
    ConversionCase{"0.0000000000000000000009007199254740993000001E37", 9007199254740992.0},
    ConversionCase{"000000000000000000000000012", 12.0},
    ConversionCase{"1234567890123456789012", 1234567890123456780000.0},
    ConversionCase{"0.1234567890123456789", 0.123456789012345678}));

// Rounded correctly to double, down to the subnormals.
INSTANTIATE_TEST_SUITE_P(CorrectRounding, Conversion, ::testing::Values(
    ConversionCase{"0.1", 0.1},
    ConversionCase{"2.2250738585072011E-308", 2.2250738585072011e-308},
    ConversionCase{"4.9E-324", 4.9e-324},
    ConversionCase{"2.4E-324", 0.0},
    ConversionCase{"1.7976931348623157E308", DBL_MAX},
    ConversionCase{"1.7976931348623158E308", DBL_MAX},
    ConversionCase{"123456789012345678E-10", 12345678.9012345678}));

// Unsigned integer forms after an ampersand.
INSTANTIATE_TEST_SUITE_P(IntegerForms, Conversion, ::testing::Values(
    ConversionCase{"&H1F", 31.0},
    ConversionCase{"&h1f", 31.0},
    ConversionCase{"&HFFFFFFFFFFFFFFFF", 18446744073709551616.0},
    ConversionCase{"&H1" + std::string(255, '0'), std::ldexp(1.0, 1020)},
    ConversionCase{"&O17", 15.0},
    ConversionCase{"&o17", 15.0},
    ConversionCase{"&17", 15.0},
    ConversionCase{"&18", 1.0},
    ConversionCase{"&O1" + std::string(341, '0'), std::ldexp(1.0, 1023)},
    ConversionCase{"&O" + std::string(20, '7'), 1152921504606846976.0},
    ConversionCase{"&H" + std::string(1000, '0') + "1", 1.0},
    ConversionCase{"&H", 0.0},
    ConversionCase{"&", 0.0},
    ConversionCase{"&HG", 0.0},
    ConversionCase{"&H10&", 16.0},
    ConversionCase{"&H1.5", 1.0},
    ConversionCase{"-&H10", 0.0}));

class ConversionOverflow : public ::testing::TestWithParam<std::string> {};

TEST_P(ConversionOverflow, StopsWithoutFile)
{
    try {
        numberFromText(GetParam());
        FAIL() << "no stop for \"" << GetParam() << '"';
    } catch (const RunStop& stop) {
        EXPECT_EQ(stop.message, "Overflow");
        EXPECT_EQ(stop.fileName, "");
        EXPECT_EQ(stop.line, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(BeyondDouble, ConversionOverflow, ::testing::Values(
    "1E999",
    "-1E999",
    "1.7976931348623159E308",
    "1E99999999999999999999",
    "1" + std::string(400, '0'),
    "&H1" + std::string(256, '0'),
    "&" + std::string(400, '7')));

// The rounding to single: the largest single and what rounds to it pass;
// from halfway to the next power of two on, the run stops.
TEST(SingleFromNumber, RangeEdges)
{
    const double halfwayAboveMax = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
    EXPECT_EQ(singleFromNumber(static_cast<double>(FLT_MAX)), FLT_MAX);
    EXPECT_EQ(singleFromNumber(std::nextafter(halfwayAboveMax, 0.0)), FLT_MAX);
    EXPECT_EQ(singleFromNumber(-std::nextafter(halfwayAboveMax, 0.0)), -FLT_MAX);
    EXPECT_THROW(singleFromNumber(halfwayAboveMax), RunStop);
    EXPECT_THROW(singleFromNumber(-halfwayAboveMax), RunStop);
    EXPECT_THROW(singleFromNumber(1e300), RunStop);
    EXPECT_EQ(singleFromNumber(0.1), 0.1f);
    EXPECT_EQ(singleFromNumber(1.4e-45), std::nextafter(0.0f, 1.0f));
}

TEST(SingleFromNumber, UnderflowGivesPositiveZero)
{
    for (const double value : {1e-46, -1e-46, -0.0, -1e-300}) {
        const float single = singleFromNumber(value);
        EXPECT_EQ(single, 0.0f) << value;
        EXPECT_FALSE(std::signbit(single)) << value;
    }
}

TEST(SingleFromNumber, OverflowMessage)
{
    try {
        singleFromNumber(1e39);
        FAIL() << "no stop";
    } catch (const RunStop& stop) {
        EXPECT_EQ(describeStop(stop), "Overflow");
    }
}

} // namespace
} // namespace talvoren
