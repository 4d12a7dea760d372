#include "poles/site_pole.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <random>

namespace talvoren {
namespace {

double wide(float value) { return static_cast<double>(value); }

double degreesOf(float angleRad) { return wide(angleRad) * wide(DEG); }

// The constants are given by their bits: a decimal literal could hide a
// constant formed in the wrong precision.
TEST(SitePoleConstants, HaveTheirBitPatterns)
{
    EXPECT_EQ(std::bit_cast<std::uint32_t>(PI), 0x40490FDBu);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(RAD), 0x3C8EFA35u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(DEG), 0x42652EE0u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(sitePoleGuard), 0x2EDBE6FFu);
}

// Poles whose place follows from the geometry of the dipole: the pole lies
// 90 degrees minus the palaeolatitude from the site, in the azimuth D.
struct KnownPole {
    const char* what;
    float siteLat, siteLon, declination, inclination;
    float poleLat;
    std::optional<float> poleLon; // none where the pole sits on the axis
};

std::ostream& operator<<(std::ostream& out, const KnownPole& c) { return out << c.what; }

class EntryPoleKnown : public ::testing::TestWithParam<KnownPole> {};

TEST_P(EntryPoleKnown, RoundsToTheGeometricPole)
{
    const KnownPole& c = GetParam();
    const EntryPole pole = entryPole(c.declination, c.inclination, c.siteLat, c.siteLon);
    EXPECT_EQ(pole.poleLat, c.poleLat);
    if (c.poleLon) {
        EXPECT_EQ(pole.poleLon, *c.poleLon);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EntryPoleKnown,
    ::testing::Values(
        // A site at the origin (also the position before any site record).
        KnownPole{"equator, D 0, I 0", 0.0f, 0.0f, 0.0f, 0.0f, 90.0f, std::nullopt},
        KnownPole{"45N, D 0, I 0", 45.0f, 0.0f, 0.0f, 0.0f, 45.0f, 180.0f},
        KnownPole{"45N 30E, D 90, I 0", 45.0f, 30.0f, 90.0f, 0.0f, 0.0f, 120.0f},
        // tan I = 2: the palaeolatitude is the site's own.
        KnownPole{"45N, tan I = 2", 45.0f, 0.0f, 0.0f, 63.43495f, 90.0f, std::nullopt},
        KnownPole{"23.5S 46.6W, D 180, I -30", -23.5f, -46.6f, 180.0f, -30.0f, -50.4f, 133.4f}));

TEST(SitePole, LatitudeOfAFewMillionthsRoundsToZero)
{
    const LatLon pole = sitePole(90.0f, 0.0f, 45.0f, 30.0f);
    const double latDeg = degreesOf(pole.lat);
    EXPECT_NE(latDeg, 0.0);
    EXPECT_LT(std::fabs(latDeg), 1E-5);
    EXPECT_EQ(roundToTenth(pole.lat), 0.0f);
}

// The longitude follows the signs of x and y; y of exactly 0 (the pole on the
// x axis) gives 0 for x > 0 and PI for x < 0.
struct Quadrant {
    float x, y;
    float lonDeg; // rounded to 0.1
};

void PrintTo(const Quadrant& c, std::ostream* out) { *out << "x " << c.x << " y " << c.y; }

class VectorLatLonQuadrant : public ::testing::TestWithParam<Quadrant> {};

TEST_P(VectorLatLonQuadrant, LongitudeFollowsTheSigns)
{
    const Quadrant& c = GetParam();
    const VectorDirection d = vectorLatLon(c.x, c.y, 0.0f, sitePoleGuard);
    EXPECT_EQ(roundToTenth(d.lon), c.lonDeg);
    EXPECT_GE(d.lon, 0.0f);
    EXPECT_LE(wide(d.lon), 2.0 * wide(PI));
    EXPECT_EQ(d.lat, 0.0f);
    EXPECT_EQ(d.usedX, c.x);
}

INSTANTIATE_TEST_SUITE_P(Cases, VectorLatLonQuadrant,
                         ::testing::Values(Quadrant{1.0f, 0.0f, 0.0f}, Quadrant{-1.0f, 0.0f, 180.0f},
                                           Quadrant{1.0f, 1.0f, 45.0f}, Quadrant{-1.0f, 1.0f, 135.0f},
                                           Quadrant{-1.0f, -1.0f, 225.0f}, Quadrant{1.0f, -1.0f, 315.0f},
                                           Quadrant{0.5f, -0.0f, 0.0f}));

TEST(VectorLatLon, YOfExactlyZeroGivesZeroOrPi)
{
    EXPECT_EQ(vectorLatLon(0.3f, 0.0f, 0.5f, sitePoleGuard).lon, 0.0f);
    EXPECT_EQ(vectorLatLon(-0.3f, 0.0f, 0.5f, sitePoleGuard).lon, PI);
}

// A zero horizontal length and a zero x are replaced by the guard before
// they divide: the vector on the axis points to a geographic pole, and the
// guard is the x the mean's resultant is taken with.
struct OnAnAxis {
    float x, y, z;
    float latDeg, lonDeg;
};

void PrintTo(const OnAnAxis& c, std::ostream* out) { *out << "x " << c.x << " y " << c.y << " z " << c.z; }

class VectorLatLonGuard : public ::testing::TestWithParam<OnAnAxis> {};

TEST_P(VectorLatLonGuard, GuardStandsInForZero)
{
    const OnAnAxis& c = GetParam();
    const VectorDirection d = vectorLatLon(c.x, c.y, c.z, sitePoleGuard);
    EXPECT_EQ(roundToTenth(d.lat), c.latDeg);
    EXPECT_EQ(roundToTenth(d.lon), c.lonDeg);
    EXPECT_EQ(d.usedX, sitePoleGuard);
}

INSTANTIATE_TEST_SUITE_P(Cases, VectorLatLonGuard,
                         ::testing::Values(OnAnAxis{0.0f, 0.0f, 1.0f, 90.0f, 0.0f},
                                           OnAnAxis{0.0f, 0.0f, -1.0f, -90.0f, 0.0f},
                                           OnAnAxis{-0.0f, 0.0f, 0.2f, 90.0f, 0.0f},
                                           OnAnAxis{0.0f, 1.0f, 0.0f, 0.0f, 90.0f},
                                           OnAnAxis{0.0f, -1.0f, 0.0f, 0.0f, 270.0f}));

// Rounding to a tenth of a degree: nearest tenth, an exact half upwards.
struct Tenth {
    double degrees;
    float rounded;
};

void PrintTo(const Tenth& c, std::ostream* out) { *out << c.degrees << " degrees"; }

class RoundDegreesToTenth : public ::testing::TestWithParam<Tenth> {};

TEST_P(RoundDegreesToTenth, NearestTenthHalfUp)
{
    EXPECT_EQ(roundDegreesToTenth(GetParam().degrees), GetParam().rounded);
}

INSTANTIATE_TEST_SUITE_P(Cases, RoundDegreesToTenth,
                         ::testing::Values(Tenth{0.25, 0.3f}, Tenth{-0.25, -0.2f}, Tenth{0.2499, 0.2f},
                                           Tenth{-0.2501, -0.3f}, Tenth{359.96, 360.0f},
                                           Tenth{-0.04, 0.0f}, Tenth{89.99999, 90.0f},
                                           Tenth{-50.397, -50.4f}, Tenth{-90.0, -90.0f}));

TEST(RoundToTenth, LongitudeJustBelow360IsNotFolded)
{
    const float angle = static_cast<float>(359.96 / wide(DEG));
    ASSERT_GT(degreesOf(angle), 359.95);
    ASSERT_LT(degreesOf(angle), 360.0);
    EXPECT_EQ(roundToTenth(angle), 360.0f);
}

// The filter works on the rounded latitude; 0.0 passes every filter.
struct FilterCase {
    PolarityFilter filter;
    float poleLat;
    bool kept;
};

void PrintTo(const FilterCase& c, std::ostream* out)
{
    const char* name = c.filter == PolarityFilter::All      ? "all"
                       : c.filter == PolarityFilter::Normal ? "normal"
                                                            : "reversed";
    *out << name << " at latitude " << c.poleLat;
}

class FilterKeeps : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterKeeps, DropsOnlyTheOtherHemisphere)
{
    EXPECT_EQ(filterKeeps(GetParam().filter, GetParam().poleLat), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FilterKeeps,
    ::testing::Values(FilterCase{PolarityFilter::Normal, -0.1f, false}, FilterCase{PolarityFilter::Normal, 0.0f, true},
                      FilterCase{PolarityFilter::Normal, 0.1f, true}, FilterCase{PolarityFilter::Reversed, 0.1f, false},
                      FilterCase{PolarityFilter::Reversed, 0.0f, true}, FilterCase{PolarityFilter::Reversed, -0.1f, true},
                      FilterCase{PolarityFilter::All, -90.0f, true}, FilterCase{PolarityFilter::All, 90.0f, true}));

// Every named quantity is its formula worked out in double over the floats
// stored before it, rounded to single once. Evaluating in single precision,
// or keeping an intermediate in double, changes the rounded pole of some
// site means, so each store is checked over a spread of directions and sites.
TEST(SitePole, EveryQuantityIsRoundedOnceFromTheStoredOnes)
{
    std::mt19937 random(20240611u);
    std::uniform_real_distribution<float> declination(0.0f, 360.0f);
    std::uniform_real_distribution<float> inclination(-89.9f, 89.9f);
    std::uniform_real_distribution<float> latitude(-90.0f, 90.0f);
    std::uniform_real_distribution<float> longitude(-180.0f, 360.0f);
    const double pi = wide(PI);
    const double rad = wide(RAD);
    for (int i = 0; i < 2000; ++i) {
        const float d = declination(random);
        const float inc = inclination(random);
        const float lat = latitude(random);
        const float lon = longitude(random);
        SCOPED_TRACE(testing::Message() << "D " << d << " I " << inc << " site " << lat << " " << lon);
        // Steps 1 to 5, each quantity stored as a float, written out here.
        struct {
            float phi, lambda, ux, uy, uz, alpha, beta, vx, vy, vz;
        } f{};
        f.phi = static_cast<float>(3.0 * pi / 2.0 - wide(d) * rad);
        f.lambda = static_cast<float>(std::atan(std::tan(wide(inc) * rad) * 0.5));
        f.ux = static_cast<float>(std::cos(wide(f.lambda)) * std::cos(wide(f.phi)));
        f.uy = static_cast<float>(std::cos(wide(f.lambda)) * std::sin(wide(f.phi)));
        f.uz = static_cast<float>(std::sin(wide(f.lambda)));
        f.alpha = static_cast<float>(pi / 2.0 - wide(lat) * rad);
        f.beta = static_cast<float>(pi / 2.0 - wide(lon) * rad);
        f.vx = f.ux;
        f.vy = static_cast<float>(std::cos(wide(f.alpha)) * wide(f.uy) + std::sin(wide(f.alpha)) * wide(f.uz));
        f.vz = static_cast<float>(-std::sin(wide(f.alpha)) * wide(f.uy) + std::cos(wide(f.alpha)) * wide(f.uz));
        const SiteAxesVector v =
            poleInSiteAxes(declinationTerms(d), inclinationTerms(inc), siteRotation(lat, lon));
        ASSERT_EQ(v.vx, f.vx);
        ASSERT_EQ(v.vy, f.vy);
        ASSERT_EQ(v.vz, f.vz);

        const float px = static_cast<float>(std::cos(wide(f.beta)) * wide(f.vx) + std::sin(wide(f.beta)) * wide(f.vy));
        const float py = static_cast<float>(-std::sin(wide(f.beta)) * wide(f.vx) + std::cos(wide(f.beta)) * wide(f.vy));
        const VectorDirection expected = vectorLatLon(px, py, f.vz, sitePoleGuard);
        const LatLon pole = sitePole(d, inc, lat, lon);
        ASSERT_EQ(pole.lat, expected.lat);
        ASSERT_EQ(pole.lon, expected.lon);

        const float h = static_cast<float>(std::sqrt(wide(px) * wide(px) + wide(py) * wide(py)));
        ASSERT_EQ(expected.lat, static_cast<float>(std::atan(wide(f.vz) / wide(h))));
        const float a = static_cast<float>(std::atan(std::fabs(wide(py) / wide(px))));
        const double lonByQuadrant = px > 0 ? (py >= 0 ? wide(a) : 2.0 * pi - wide(a))
                                            : (py >= 0 ? pi - wide(a) : pi + wide(a));
        ASSERT_EQ(expected.lon, static_cast<float>(lonByQuadrant));

        const EntryPole rounded = entryPole(d, inc, lat, lon);
        ASSERT_EQ(rounded.poleLat, roundDegreesToTenth(degreesOf(pole.lat)));
        ASSERT_EQ(rounded.poleLon, roundDegreesToTenth(degreesOf(pole.lon)));
    }
}

} // namespace
} // namespace talvoren
