// The short reading of a number cell against std::from_chars: every text
// it takes gives the same binary32 value, and texts of other forms are
// left to the general reading.

#include "import/short_decimal.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>

namespace talvoren {
namespace {

float generalValue(const std::string& text)
{
    float value = 0;
    const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(read.ec == std::errc() && read.ptr == text.data() + text.size()) << text;
    return value;
}

// k with the point put `decimals` places from its end, as a table writes it.
std::string decimalText(long k, int decimals, bool negative)
{
    std::string digits = std::to_string(k);
    if (static_cast<int>(digits.size()) <= decimals)
        digits.insert(0, static_cast<std::size_t>(decimals + 1) - digits.size(), '0');
    if (decimals > 0)
        digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
    return (negative ? "-" : "") + digits;
}

long checkedDifferences(const std::string& text)
{
    float value = -1;
    if (!readShortDecimal(text, value)) {
        ADD_FAILURE() << text << " is not taken";
        return 1;
    }
    const float general = generalValue(text);
    if (std::bit_cast<std::uint32_t>(value) == std::bit_cast<std::uint32_t>(general))
        return 0;
    ADD_FAILURE() << text << ": " << value << " against " << general;
    return 1;
}

// Every text of up to six digits with one or two decimals, as most cells
// are, random ones of up to seven digits and six decimals, and a few others.
TEST(ShortDecimal, GivesTheBinary32ValueOfTheGeneralReading)
{
    long differences = 0;
    for (int decimals = 1; decimals <= 2 && differences < 5; ++decimals) {
        for (long k = 0; k < 1000000 && differences < 5; ++k)
            differences += checkedDifferences(decimalText(k, decimals, k % 2 == 1));
    }
    std::mt19937_64 random(22);
    for (int n = 0; n < 400000 && differences < 5; ++n) {
        const int digits = 1 + static_cast<int>(random() % 7);
        const int decimals = static_cast<int>(random() % static_cast<unsigned>(digits));
        long top = 1;
        for (int d = 0; d < digits; ++d)
            top *= 10;
        differences += checkedDifferences(decimalText(static_cast<long>(random() % static_cast<unsigned long>(top)),
                                                      decimals, random() % 2 == 0));
    }
    for (const char* text : {"0", "-0", "0.0", "-0.0", "007", "1234567", "-9999999", "0.000001", "999999.9"})
        differences += checkedDifferences(text);
    EXPECT_EQ(differences, 0);
}

TEST(ShortDecimal, LeavesEveryOtherFormToTheGeneralReading)
{
    for (const char* text : {"", "-", "+5", "5.", ".5", "-.5", "1.2.3", "1e5", "1E-3", "12345678", "1234567.8",
                             "0.12345678", "inf", "nan", " 5", "5 ", "--5", "5-", "0x10", "1,5"}) {
        float value = 42;
        EXPECT_FALSE(readShortDecimal(text, value)) << text;
        EXPECT_EQ(value, 42) << text;
    }
}

} // namespace
} // namespace talvoren
