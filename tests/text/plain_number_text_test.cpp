// The plain number texts against the fast writers, on values that reach
// every road of the fast ones: whole numbers below and above ten million,
// every power of ten's neighbours, ties of the 16- and 7-digit roundings,
// subnormals, the extremes, and a sweep of bit patterns. The fast writers
// with a cache are checked with the cache in use and with its plain route.

#include "text/number_text.h"
#include "text/plain_number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace talvoren {
namespace {

std::vector<float> valuesToCompare()
{
    std::vector<float> values{0.0f, -0.0f, 1.0f, -1.0f, 9999999.0f, 10000000.0f, 10000001.0f, 0.1f, 0.5f,
                              .9289f, 5.0f, 123.45f, -12.34f, 1.0e-7f, 1.0e-8f, 9.999999e-8f, 99999995.0f,
                              std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                              std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    // Each power of ten and its neighbouring floats on both sides.
    for (int power = -45; power <= 38; ++power) {
        const float p = std::pow(10.0f, static_cast<float>(power));
        for (float v : {p, std::nextafter(p, 0.0f), std::nextafter(p, std::numeric_limits<float>::infinity())}) {
            values.push_back(v);
            values.push_back(-v);
        }
    }
    // Whole numbers and tenths as the data files have them.
    for (int k = -3000; k <= 3000; ++k) {
        values.push_back(static_cast<float>(k));
        values.push_back(static_cast<float>(k) / 10.0f);
        values.push_back(static_cast<float>(k) / 10000.0f);
    }
    // A sweep of bit patterns, spread over every exponent.
    std::uint64_t state = 1;
    for (int k = 0; k < 20000; ++k) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        values.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(state >> 32)));
    }
    return values;
}

TEST(PlainNumberText, GivesTheFastWritersTextsForEveryKindOfValue)
{
    NumberTextCache cache;
    NumberTextCache plainCache;
    plainCache.plainRoutes = true;
    int compared = 0;
    for (const float x : valuesToCompare()) {
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(x);
        ASSERT_EQ(plainNumberText(x), numberText(x)) << std::hex << bits;
        ASSERT_EQ(plainTrimmedNumberText(x), trimmedNumberText(x)) << std::hex << bits;
        ASSERT_EQ(plainNumberItemText(x), numberItemText(x)) << std::hex << bits;
        for (NumberTextCache* writer : {&cache, &plainCache}) {
            char room[numberTextRoom * 2] = {};
            ASSERT_EQ(std::string(room, putTrimmedNumberText(room, x, *writer)), trimmedNumberText(x)) << std::hex << bits;
            ASSERT_EQ(std::string(room, putNumberItemText(room, x, *writer)), numberItemText(x)) << std::hex << bits;
        }
        ++compared;
    }
    EXPECT_GT(compared, 30000);
}

// Fields of the program's own patterns, and of shapes that reach the "%"
// forms and the exponent form at once: no integer place, no decimal, one of
// each.
TEST(PlainNumberText, GivesTheFastWritersFieldsForEveryKindOfValue)
{
    const std::string_view patterns[] = {"####.#", "####.####", "##.##", "#.###", "#", ".##", "###", ""};
    for (const float x : valuesToCompare()) {
        for (const std::string_view pattern : patterns) {
            ASSERT_EQ(plainPatternNumberText(x, pattern), patternNumberText(x, pattern))
                << std::hex << std::bit_cast<std::uint32_t>(x) << " " << pattern;
        }
    }
}

TEST(PlainNumberText, WritesTheWorkedTextsItself)
{
    EXPECT_EQ(plainNumberText(0.0f), " 0");
    EXPECT_EQ(plainNumberText(-0.0f), " 0");
    EXPECT_EQ(plainNumberText(.9289f), " .9289");
    EXPECT_EQ(plainNumberText(5.0f), " 5");
    EXPECT_EQ(plainNumberText(12345678.0f), " 1.234568E+07");
    EXPECT_EQ(plainNumberText(-0.5f), "-.5");
    EXPECT_EQ(plainNumberText(1.0e-8f), " 1E-08");
    EXPECT_EQ(plainTrimmedNumberText(123.45f), "123.45");
}

} // namespace
} // namespace talvoren
