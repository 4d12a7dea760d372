#include "poles/mean_pole.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "poles/site_pole.h"

namespace talvoren {
namespace {

double wide(float value) { return static_cast<double>(value); }

// A value in units of its last shown decimal, so that a case states the
// digits a report shows (R 1.9696 is 19696 at four decimals).
long shown(double value, int decimals) { return std::lround(value * std::pow(10.0, decimals)); }

long shownDegrees(float angleRad, int decimals) { return shown(wide(angleRad) * wide(DEG), decimals); }

bool allFinite(const MeanPole& m)
{
    for (float v : {m.meanLon, m.meanLat, m.meanA95, m.secondLon, m.secondLat, m.secondA95, m.resultantLength, m.fisherK}) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    return true;
}

TEST(MeanPoleConstants, HaveTheirBitPatterns)
{
    EXPECT_EQ(std::bit_cast<std::uint32_t>(meanGuard), 0x33D6BF95u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(alphaExponentNumerator), 0x403FB98Cu);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(singleEntryK), 0x47C35000u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(cosineFloor), 0xBF7FFFFEu);
}

// No marked entry: every sum is 0, the guard stands in for x, and the
// ordinary formulas give a finite K and alpha95.
TEST(ComputeMeanPole, NoMarkedEntryGivesTheGuardedMean)
{
    const MeanPole m = computeMeanPole({}, 12.0f, 34.0f);
    EXPECT_EQ(m.meanLat, 0.0f);
    EXPECT_EQ(m.meanLon, 0.0f);
    EXPECT_EQ(m.secondLat, 0.0f);
    EXPECT_EQ(m.secondLon, 0.0f);
    EXPECT_EQ(m.resultantLength, meanGuard);
    EXPECT_EQ(m.fisherK, 1E7f);
    EXPECT_EQ(shownDegrees(m.meanA95, 3), 87134);
    EXPECT_EQ(m.secondA95, m.meanA95);
    EXPECT_EQ(shown(wide(alpha95Cosine(0, meanGuard)), 7), 500016);
}

TEST(ComputeMeanPole, OneEntryIsItsOwnMean)
{
    const MeanPole m = computeMeanPole({{123.4f, 45.3f, 5.3f}}, -23.5f, -46.6f);
    EXPECT_EQ(roundToTenth(m.meanLon), 123.4f);
    EXPECT_EQ(roundToTenth(m.meanLat), 45.3f);
    EXPECT_EQ(shown(wide(m.resultantLength), 4), 10000);
    EXPECT_EQ(m.fisherK, singleEntryK);
    EXPECT_EQ(roundToTenth(m.meanA95), 5.3f);
    EXPECT_EQ(m.secondA95, m.meanA95);
}

// Two poles on the equator, 0 and lon2 apart. With the site at the origin
// and inclination 0, both poles of the second mean lie 90 degrees from the
// site, as far apart as the first two: its alpha95 is the same to the tenth.
struct TwoPoles {
    float lon2;
    long meanLon10; // tenths of a degree
    long r10000;    // four decimals
    long k10000;    // four decimals
    std::optional<double> cos95;
    double cos95Tolerance;
    double alpha95Deg;
    double alpha95Tolerance;
};

void PrintTo(const TwoPoles& c, std::ostream* out) { *out << "second pole at longitude " << c.lon2; }

class ComputeMeanPoleTwo : public ::testing::TestWithParam<TwoPoles> {};

TEST_P(ComputeMeanPoleTwo, GivesTheFisherStatistics)
{
    const TwoPoles& c = GetParam();
    const MeanPole m = computeMeanPole({{0.0f, 0.0f, 3.0f}, {c.lon2, 0.0f, 4.0f}}, 0.0f, 0.0f);
    EXPECT_EQ(shownDegrees(m.meanLon, 1), c.meanLon10);
    EXPECT_EQ(shownDegrees(m.meanLat, 1), 0);
    EXPECT_EQ(shown(wide(m.resultantLength), 4), c.r10000);
    EXPECT_EQ(shown(wide(m.fisherK), 4), c.k10000);
    if (c.cos95) {
        EXPECT_NEAR(wide(alpha95Cosine(2, m.resultantLength)), *c.cos95, c.cos95Tolerance);
    }
    EXPECT_NEAR(wide(m.meanA95) * wide(DEG), c.alpha95Deg, c.alpha95Tolerance);
    EXPECT_EQ(shownDegrees(m.secondA95, 1), shownDegrees(m.meanA95, 1));
}

INSTANTIATE_TEST_SUITE_P(Cases, ComputeMeanPoleTwo,
                         ::testing::Values(TwoPoles{20.0f, 100, 19696, 329115, std::nullopt, 0.0, 45.0, 0.05},
                                           TwoPoles{40.0f, 200, 18794, 82909, -0.2193, 0.00005, 102.7, 0.05},
                                           // cos95 near -1.94 is raised to the floor, not to -1:
                                           // 179.97 degrees, not 180.00.
                                           TwoPoles{60.0f, 300, 17321, 37321, -1.94, 0.005, 179.97, 0.005}));

TEST(Alpha95FromCosine, FloorsOnlyBelowMinusOne)
{
    EXPECT_EQ(shownDegrees(alpha95FromCosine(0.0f), 1), 900);
    EXPECT_EQ(alpha95FromCosine(1.0f), 0.0f);
    EXPECT_EQ(alpha95FromCosine(-1.0f), PI);
    EXPECT_EQ(alpha95FromCosine(-1.5f), alpha95FromCosine(cosineFloor));
    EXPECT_LT(alpha95FromCosine(-1.5f), PI);
    EXPECT_EQ(shownDegrees(alpha95FromCosine(-1.5f), 2), 17997);
}

// One entry takes its own alpha95 whatever R is; n of 2 or more with R at n
// or beyond (coincident poles after rounding) is as sure as one entry.
struct StatisticsCase {
    int n;
    float r;
    float k;
    std::optional<float> alpha95; // radians, where it is exact
};

void PrintTo(const StatisticsCase& c, std::ostream* out) { *out << "n " << c.n << " R " << c.r; }

class VectorStatisticsRule : public ::testing::TestWithParam<StatisticsCase> {};

TEST_P(VectorStatisticsRule, GivesFiniteKAndAlpha)
{
    const StatisticsCase& c = GetParam();
    const FisherStatistics s = vectorStatistics(c.n, c.r, 5.3f);
    EXPECT_EQ(s.k, c.k);
    if (c.alpha95) {
        EXPECT_EQ(s.alpha95, *c.alpha95);
    }
    EXPECT_TRUE(std::isfinite(s.alpha95));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VectorStatisticsRule,
    ::testing::Values(StatisticsCase{1, 1.0f, singleEntryK, static_cast<float>(wide(5.3f) * wide(RAD))},
                      StatisticsCase{1, 0.5f, singleEntryK, static_cast<float>(wide(5.3f) * wide(RAD))},
                      StatisticsCase{2, 2.0f, singleEntryK, 0.0f}, StatisticsCase{3, 3.0000002f, singleEntryK, 0.0f},
                      // One unit in the last place below 2: n - R = 2^-23.
                      StatisticsCase{2, 1.99999988f, 8388608.0f, std::nullopt},
                      StatisticsCase{0, meanGuard, 1E7f, std::nullopt}));

// Coincident poles on the equator at longitude 0 add up to R = n exactly.
TEST(ComputeMeanPole, CoincidentPolesStayFinite)
{
    const MeanPole m = computeMeanPole({{0.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 2.0f}}, 10.0f, 20.0f);
    EXPECT_EQ(m.resultantLength, 3.0f);
    EXPECT_EQ(m.fisherK, singleEntryK);
    EXPECT_EQ(m.meanA95, 0.0f);
    EXPECT_TRUE(allFinite(m));
}

// Poles of longitude 0.0 leave Sy exactly 0: the mean stays on that meridian.
TEST(ComputeMeanPole, ZeroSyGivesLongitudeZero)
{
    const MeanPole m = computeMeanPole({{0.0f, 10.0f, 1.0f}, {0.0f, 30.0f, 1.0f}}, 0.0f, 0.0f);
    EXPECT_EQ(m.meanLon, 0.0f);
    EXPECT_EQ(roundToTenth(m.meanLat), 20.0f);
}

// The sums are stored after every addition, in table order, and the second
// sums take the last rotation of the site pole straight in, in the order
// (cos b Vx + Tx) + sin b Vy.
TEST(MarkedSums, StoreEveryAdditionInTableOrder)
{
    const std::vector<MarkedPole> poles = {
        {123.4f, 45.3f, 5.3f}, {200.1f, -60.2f, 3.1f}, {10.0f, 80.5f, 12.0f},
        {359.9f, -0.1f, 7.7f}, {90.0f, 33.3f, 2.2f},   {271.7f, 15.0f, 9.9f},
    };
    const float siteLat = -23.5f;
    const float siteLon = -46.6f;
    const double rad = wide(RAD);
    MeanSums before;
    for (std::size_t k = 1; k <= poles.size(); ++k) {
        const std::vector<MarkedPole> prefix(poles.begin(), poles.begin() + static_cast<long>(k));
        const MeanSums s = markedSums(prefix, siteLat, siteLon);
        const MarkedPole& p = poles[k - 1];
        SCOPED_TRACE(testing::Message() << "after pole " << k);
        EXPECT_EQ(s.n, static_cast<int>(k));
        EXPECT_EQ(s.lastAlpha95, p.siteAlpha95);
        const double lon = wide(p.poleLon) * rad;
        const double lat = wide(p.poleLat) * rad;
        EXPECT_EQ(s.sx, static_cast<float>(std::cos(lon) * std::cos(lat) + wide(before.sx)));
        EXPECT_EQ(s.sy, static_cast<float>(std::sin(lon) * std::cos(lat) + wide(before.sy)));
        EXPECT_EQ(s.sz, static_cast<float>(std::sin(lat) + wide(before.sz)));
        // Steps 1 to 5 of the site pole, each quantity stored as a float.
        const double pi = wide(PI);
        const float phi = static_cast<float>(3.0 * pi / 2.0 - wide(p.poleLon) * rad);
        const float lambda = static_cast<float>(std::atan(std::tan(wide(p.poleLat) * rad) * 0.5));
        const float ux = static_cast<float>(std::cos(wide(lambda)) * std::cos(wide(phi)));
        const float uy = static_cast<float>(std::cos(wide(lambda)) * std::sin(wide(phi)));
        const float uz = static_cast<float>(std::sin(wide(lambda)));
        const float alpha = static_cast<float>(pi / 2.0 - wide(siteLat) * rad);
        const float beta = static_cast<float>(pi / 2.0 - wide(siteLon) * rad);
        const float vx = ux;
        const float vy = static_cast<float>(std::cos(wide(alpha)) * wide(uy) + std::sin(wide(alpha)) * wide(uz));
        const float vz = static_cast<float>(-std::sin(wide(alpha)) * wide(uy) + std::cos(wide(alpha)) * wide(uz));
        const double cb = std::cos(wide(beta));
        const double sb = std::sin(wide(beta));
        EXPECT_EQ(s.tx, static_cast<float>((cb * wide(vx) + wide(before.tx)) + sb * wide(vy)));
        EXPECT_EQ(s.ty, static_cast<float>((wide(before.ty) - sb * wide(vx)) + cb * wide(vy)));
        EXPECT_EQ(s.tz, static_cast<float>(wide(before.tz) + wide(vz)));
        before = s;
    }
}

} // namespace
} // namespace talvoren
