// The number texts written straight into a writer's own buffer, with and
// without the cache of recent values. They must be the texts of numberText
// and its forms, and those must be the digit-string rounding of the exact
// value (decimalDigitsOf, then roundedToDigits to 7 digits) laid out in the
// fixed or the exponent form.

#include "text/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "test_routines.h"

namespace talvoren {
namespace {

float fromBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

// numberText by the slow road: the 16 exact digits rounded again as a digit
// string, then laid out.
std::string referenceNumberText(float x)
{
    if (std::isnan(x))
        return " NAN";
    if (std::isinf(x))
        return x < 0.0f ? "-INF" : " INF";
    const DecimalDigits value = roundedToDigits(decimalDigitsOf(x), 7);
    const std::string& digits = value.digits;
    const int n = static_cast<int>(digits.size());
    const int e = value.exponent;
    std::string text(1, value.negative ? '-' : ' ');
    if (n + e <= 7 && e >= -7) {
        if (e >= 0)
            return text + digits + std::string(static_cast<std::size_t>(e), '0');
        if (n + e > 0)
            return text + digits.substr(0, static_cast<std::size_t>(n + e)) + "." +
                   digits.substr(static_cast<std::size_t>(n + e));
        return text + "." + std::string(static_cast<std::size_t>(-(n + e)), '0') + digits;
    }
    text += digits[0];
    if (n > 1)
        text += "." + digits.substr(1);
    const int power = e + n - 1;
    const int magnitude = std::abs(power);
    text += power < 0 ? "E-" : "E+";
    if (magnitude < 10)
        text += '0';
    return text + std::to_string(magnitude);
}

// Strided over every sign, binade and significand, plus the neighbours of
// every power of ten, where the count of digits in front of the point, the
// carry of the 7-digit rounding and the choice of form all change.
std::vector<float> sweepValues()
{
    std::vector<float> values;
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 65521)
        values.push_back(fromBits(static_cast<std::uint32_t>(bits)));
    for (int power = -45; power <= 38; ++power) {
        const float near = std::strtof(("1e" + std::to_string(power)).c_str(), nullptr);
        const auto centre = std::bit_cast<std::uint32_t>(near);
        for (std::uint32_t bits = centre - 200; bits != centre + 200; ++bits) {
            values.push_back(fromBits(bits));
            values.push_back(-fromBits(bits));
        }
    }
    for (float x : {0.0f, -0.0f, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                    std::numeric_limits<float>::quiet_NaN(), 9999999.5f, 0.99999995f, 12.5f, 45.25f})
        values.push_back(x);
    return values;
}

// Writes into a buffer of twice the room a writer must offer; the second
// half must stay untouched.
template <typename Put>
std::string writtenText(Put put, float x)
{
    std::string buffer(2 * numberTextRoom, '#');
    const char* const start = buffer.data();
    const char* end = put(buffer.data(), x);
    EXPECT_EQ(buffer.substr(numberTextRoom), std::string(numberTextRoom, '#')) << x;
    return std::string(start, end);
}

TEST(NumberTextWriters, AgreeWithTheDigitStringRounding)
{
    int failures = 0;
    for (float x : sweepValues()) {
        const std::string expected = referenceNumberText(x);
        const std::string trimmed = expected[0] == ' ' ? expected.substr(1) : expected;
        const bool agree = numberText(x) == expected &&
                           writtenText([](char* at, float v) { return putNumberText(at, v); }, x) == expected &&
                           writtenText([](char* at, float v) { return putTrimmedNumberText(at, v); }, x) == trimmed &&
                           writtenText([](char* at, float v) { return putNumberItemText(at, v); }, x) == expected + " ";
        if (!agree && ++failures <= 10)
            ADD_FAILURE() << std::hex << "bits 0x" << std::bit_cast<std::uint32_t>(x) << ": " << numberText(x)
                          << ", expected " << expected;
    }
    EXPECT_EQ(failures, 0);
}

// One cache over the whole sweep, forwards and then backwards, so that
// texts are found again, and replaced by values that share their place.
TEST(NumberTextWriters, CachedTextsAreTheTextsOfTheValue)
{
    NumberTextCache cache;
    std::vector<float> values = sweepValues();
    const std::vector<float> forwards = values;
    values.insert(values.end(), forwards.rbegin(), forwards.rend());
    int failures = 0;
    for (float x : values) {
        const std::string trimmed =
            writtenText([&cache](char* at, float v) { return putTrimmedNumberText(at, v, cache); }, x);
        const std::string item = writtenText([&cache](char* at, float v) { return putNumberItemText(at, v, cache); }, x);
        if ((trimmed != trimmedNumberText(x) || item != numberItemText(x)) && ++failures <= 10)
            ADD_FAILURE() << std::hex << "bits 0x" << std::bit_cast<std::uint32_t>(x) << ": " << trimmed << " / "
                          << item << ", expected " << trimmedNumberText(x) << " / " << numberItemText(x);
    }
    EXPECT_EQ(failures, 0);
}

} // namespace
} // namespace talvoren
