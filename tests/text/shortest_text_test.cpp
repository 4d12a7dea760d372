// The shortest texts of the tables against std::to_chars, which the plain
// route is: over every whole number of tenths that the short route takes,
// over the floats beside each of them, which it must leave alone, and over
// the values where sign, zero and the exponent form decide.

#include "text/shortest_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

namespace talvoren {
namespace {

std::string toCharsText(float value)
{
    char digits[shortestTextRoom];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

std::string shortText(float value, bool plainRoutes)
{
    char digits[shortestTextRoom];
    return std::string(digits, putShortestText(digits, value, plainRoutes));
}

// The text of the short route, or nothing where it is not taken.
std::optional<std::string> wholeTenthsText(float value)
{
    char digits[shortestTextRoom];
    const char* end = putWholeTenthsText(digits, value);
    if (end == nullptr)
        return std::nullopt;
    return std::string(static_cast<const char*>(digits), end);
}

// k / 10 as a decimal text, written digit by digit, for strtof to round.
std::string decimalTenths(long k)
{
    const unsigned long magnitude = static_cast<unsigned long>(k < 0 ? -k : k);
    return (k < 0 ? "-" : "") + std::to_string(magnitude / 10) + "." + std::to_string(magnitude % 10);
}

TEST(ShortestText, EveryWholeNumberOfTenthsTakesTheShortRouteToTheSameText)
{
    int failures = 0;
    for (long k = -999999; k <= 999999 && failures < 5; ++k) {
        const float value = std::strtof(decimalTenths(k).c_str(), nullptr);
        const std::optional<std::string> text = wholeTenthsText(value);
        if (text != toCharsText(value)) {
            ++failures;
            ADD_FAILURE() << "k = " << k << ": " << text.value_or("not taken") << " against " << toCharsText(value);
        }
    }
}

TEST(ShortestText, TheFloatsBesideATenthAreLeftToToChars)
{
    int failures = 0;
    for (long k = -999999; k <= 999999 && failures < 5; ++k) {
        const float value = std::strtof(decimalTenths(k).c_str(), nullptr);
        for (float beside : {std::nextafter(value, -1e9f), std::nextafter(value, 1e9f)}) {
            if (wholeTenthsText(beside) || shortText(beside, false) != toCharsText(beside)) {
                ++failures;
                ADD_FAILURE() << "beside k = " << k << ": " << toCharsText(beside);
            }
        }
    }
}

TEST(ShortestText, SignZeroAndRangeDecideAsToCharsDoes)
{
    const float infinity = std::numeric_limits<float>::infinity();
    const struct {
        float value;
        const char* text;
        bool shortRoute;
    } cases[] = {
        {0.0f, "0", true},          {-0.0f, "-0", false},       {-0.5f, "-0.5", true},
        {16.1f, "16.1", true},      {360.0f, "360", true},      {-46.6f, "-46.6", true},
        {10000.0f, "10000", true},  {99999.9f, "99999.9", true}, {-99999.9f, "-99999.9", true},
        {100000.0f, "1e+05", false}, {46.815f, "46.815", false}, {0.05f, "0.05", false},
        {1e-7f, "1e-07", false},    {infinity, "inf", false},   {-infinity, "-inf", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wholeTenthsText(c.value).has_value(), c.shortRoute) << c.text;
        EXPECT_EQ(shortText(c.value, false), c.text);
        EXPECT_EQ(shortText(c.value, true), c.text);
    }
    EXPECT_FALSE(wholeTenthsText(std::numeric_limits<float>::quiet_NaN()));
}

TEST(ShortestText, TenthsAreWrittenWithAtMostOneDecimal)
{
    const struct {
        long tenths;
        const char* text;
    } cases[] = {{0, "0"}, {-5, "-0.5"}, {161, "16.1"}, {3600, "360"}, {-3600, "-360"}, {-466, "-46.6"},
                 {9, "0.9"}, {std::numeric_limits<long>::min(), "-922337203685477580.8"}};
    for (const auto& c : cases) {
        std::string text = "x";
        appendTenths(text, c.tenths);
        EXPECT_EQ(text, std::string("x") + c.text);
    }
}

} // namespace
} // namespace talvoren
