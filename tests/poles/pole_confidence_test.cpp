#include "poles/pole_confidence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace talvoren {
namespace {

long tenths(double degrees) { return tenthsAwayFromZero(degrees); }

struct ConfidenceCase {
    float inclination;
    float alpha95;
    long paleolat, dp, dm; // tenths of a degree
};

// Tenths of a degree, as a table shows them, worked out apart from the code (python3, math module, in double from the
// binary32 inputs): lambda = atan(tan I / 2), p = 90 - |lambda|,
// dp = a95 (1 + 3 cos^2 p) / 2, dm = a95 sin p / cos I, 2 a95 at |I| = 90.
constexpr ConfidenceCase confidenceCases[] = {
    {0.0f, 0.0f, 0, 0, 0},           {0.0f, 5.0f, 0, 25, 50},          {0.0f, 180.0f, 0, 900, 1800},
    {30.0f, 0.0f, 161, 0, 0},        {30.0f, 5.0f, 161, 31, 55},       {30.0f, 180.0f, 161, 1108, 1997},
    {-30.0f, 0.0f, -161, 0, 0},      {-30.0f, 5.0f, -161, 31, 55},     {-30.0f, 180.0f, -161, 1108, 1997},
    {60.0f, 0.0f, 409, 0, 0},        {60.0f, 5.0f, 409, 57, 76},       {60.0f, 180.0f, 409, 2057, 2721},
    {-60.0f, 0.0f, -409, 0, 0},      {-60.0f, 5.0f, -409, 57, 76},     {-60.0f, 180.0f, -409, 2057, 2721},
    {89.9f, 0.0f, 898, 0, 0},        {89.9f, 5.0f, 898, 100, 100},     {89.9f, 180.0f, 898, 3600, 3600},
    {-89.9f, 0.0f, -898, 0, 0},      {-89.9f, 5.0f, -898, 100, 100},   {-89.9f, 180.0f, -898, 3600, 3600},
    {90.0f, 0.0f, 900, 0, 0},        {90.0f, 5.0f, 900, 100, 100},     {90.0f, 180.0f, 900, 3600, 3600},
    {-90.0f, 0.0f, -900, 0, 0},      {-90.0f, 5.0f, -900, 100, 100},   {-90.0f, 180.0f, -900, 3600, 3600},
};

TEST(PoleConfidence, MatchesCasesWorkedOutApart)
{
    for (const ConfidenceCase& c : confidenceCases) {
        SCOPED_TRACE(testing::Message() << "I " << c.inclination << ", alpha95 " << c.alpha95);
        const auto confidence = poleConfidenceOf(c.inclination, c.alpha95);
        ASSERT_TRUE(confidence.has_value());
        EXPECT_EQ(tenths(confidence->paleolat), c.paleolat);
        EXPECT_EQ(tenths(confidence->dp), c.dp);
        EXPECT_EQ(tenths(confidence->dm), c.dm);
    }
}

TEST(PoleConfidence, DmAtAVerticalDirectionIsItsLimitNotZero)
{
    // Just short of the vertical the quotient is already close to 2 alpha95.
    const auto nearly = poleConfidenceOf(89.999f, 4.0f);
    const auto vertical = poleConfidenceOf(-90.0f, 4.0f);
    ASSERT_TRUE(nearly && vertical);
    EXPECT_NEAR(nearly->dm, 8.0, 1e-3);
    EXPECT_EQ(vertical->dm, 8.0);
    EXPECT_EQ(vertical->dp, 8.0);
}

TEST(PoleConfidence, NoFiguresOutsideTheirRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float outside[][2] = {{90.01f, 5.0f}, {-91.0f, 5.0f}, {30.0f, -0.1f}, {30.0f, 180.5f}, {nan, 5.0f},
                                {30.0f, nan}};
    for (const auto& pair : outside)
        EXPECT_FALSE(poleConfidenceOf(pair[0], pair[1]).has_value()) << pair[0] << " " << pair[1];
    EXPECT_TRUE(poleConfidenceOf(-90.0f, 180.0f).has_value());
}

TEST(PoleConfidence, TheMemoGivesTheFiguresWorkedOutAfresh)
{
    // More inclinations than the memo has slots, each met many times, and
    // alpha95 of every size: the same bits with the memo as without.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> tenthsOfInclination(-900, 900);
    std::uniform_real_distribution<float> alpha95(0.0f, 180.0f);
    PoleConfidenceMemo memo;
    for (int k = 0; k < 200000; ++k) {
        const float inclination = static_cast<float>(tenthsOfInclination(random)) / 10.0f;
        const float a95 = alpha95(random);
        const auto remembered = poleConfidenceOf(inclination, a95, &memo);
        const auto afresh = poleConfidenceOf(inclination, a95);
        ASSERT_TRUE(remembered && afresh);
        ASSERT_EQ(remembered->paleolat, afresh->paleolat) << inclination;
        ASSERT_EQ(remembered->dp, afresh->dp) << inclination << " " << a95;
        ASSERT_EQ(remembered->dm, afresh->dm) << inclination << " " << a95;
    }
    EXPECT_FALSE(poleConfidenceOf(95.0f, 1.0f, &memo).has_value());
}

TEST(PoleConfidence, TenthsRoundHalfAwayFromZero)
{
    EXPECT_EQ(tenthsAwayFromZero(0.25), 3);
    EXPECT_EQ(tenthsAwayFromZero(-0.25), -3);
    EXPECT_EQ(tenthsAwayFromZero(2.75), 28);
    EXPECT_EQ(tenthsAwayFromZero(-0.04), 0);
    EXPECT_EQ(tenthsAwayFromZero(359.96), 3600);
}

} // namespace
} // namespace talvoren
