#include "poles/site_pole_memo.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "poles/site_pole.h"

namespace talvoren {
namespace {

std::uint32_t bitsOf(float value) { return std::bit_cast<std::uint32_t>(value); }

float tenthOf(int tenths) { return static_cast<float>(tenths) / 10.0f; }

struct SitePosition {
    float lat;
    float lon;
};

// The origin (the position before any site record), both hemispheres, sites
// close to a geographic pole and longitudes given past 180 or below 0.
const SitePosition sitePositions[] = {
    {0.0f, 0.0f},         {-23.5f, -46.6f}, {45.0f, 30.0f},        {61.2302778f, -20.0336111f},
    {-89.99f, 359.99f},   {89.5f, 181.25f}, {-0.0f, -0.0f},        {12.3456789f, -179.9999f},
};

// The memoised pole and the pole of the plain formulas, bit for bit: the
// unrounded latitude and longitude show a last-bit difference in any of the
// stored quantities before it, which the rounding to tenths would mostly
// hide; the rounded pole is what the entries keep.
void expectSamePole(SitePoleMemo& memo, float declination, float inclination, SitePosition site)
{
    const LatLon direct = sitePole(declination, inclination, site.lat, site.lon);
    const LatLon memoised = memoisedSitePole(memo, declination, inclination, site.lat, site.lon);
    ASSERT_EQ(bitsOf(memoised.lat), bitsOf(direct.lat))
        << "D " << declination << " I " << inclination << " site " << site.lat << " " << site.lon;
    ASSERT_EQ(bitsOf(memoised.lon), bitsOf(direct.lon))
        << "D " << declination << " I " << inclination << " site " << site.lat << " " << site.lon;

    const EntryPole directEntry = entryPole(declination, inclination, site.lat, site.lon);
    const EntryPole memoisedEntry = entryPole(declination, inclination, site.lat, site.lon, &memo);
    ASSERT_EQ(bitsOf(memoisedEntry.poleLat), bitsOf(directEntry.poleLat));
    ASSERT_EQ(bitsOf(memoisedEntry.poleLon), bitsOf(directEntry.poleLon));
}

// Every tenth of a degree of a declination from -360 to 360 and of an
// inclination from -90 to 90, at each site. 7201 and 1801 have no common
// factor, so stepping both together meets every pair of a declination and
// an inclination once over 7201 x 1801 steps; ten rounds of the declinations
// give every declination with ten inclinations and every inclination with
// forty declinations, through a memo whose slots keep filling and turning over.
TEST(MemoisedSitePole, EqualsThePlainFormulasOverEveryTenthOfADegree)
{
    auto memo = std::make_unique<SitePoleMemo>();
    constexpr int declinationTenths = 7201;
    constexpr int inclinationTenths = 1801;
    for (const SitePosition& site : sitePositions) {
        for (int k = 0; k < 10 * declinationTenths; ++k) {
            const float declination = tenthOf(k % declinationTenths - 3600);
            const float inclination = tenthOf(k % inclinationTenths - 900);
            expectSamePole(*memo, declination, inclination, site);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
}

// Random directions and sites: floats of every fraction, not only tenths,
// and the site changing from one site mean to the next, so the remembered
// rotation is replaced at every call.
TEST(MemoisedSitePole, EqualsThePlainFormulasForRandomFloats)
{
    auto memo = std::make_unique<SitePoleMemo>();
    std::mt19937 random(7031u);
    std::uniform_real_distribution<float> declination(-720.0f, 720.0f);
    std::uniform_real_distribution<float> inclination(-90.0f, 90.0f);
    std::uniform_real_distribution<float> latitude(-90.0f, 90.0f);
    std::uniform_real_distribution<float> longitude(-360.0f, 360.0f);
    for (int i = 0; i < 200000; ++i) {
        const SitePosition site{latitude(random), longitude(random)};
        expectSamePole(*memo, declination(random), inclination(random), site);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// A key is every bit of its float: a tenth of a degree and the floats one
// unit in the last place on either side of it are three values, never one.
TEST(MemoisedSitePole, NeighbouringFloatsAreDifferentValues)
{
    auto memo = std::make_unique<SitePoleMemo>();
    const SitePosition site{45.0f, 30.0f};
    for (int tenths = -900; tenths <= 900; ++tenths) {
        const float value = tenthOf(tenths);
        for (const float nearby : {value, std::nextafter(value, -100.0f), std::nextafter(value, 100.0f)}) {
            expectSamePole(*memo, nearby, nearby, site);
            expectSamePole(*memo, nearby + 180.0f, value, site);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
}

// Any finite float at all, by its bits: far beyond the ranges of real
// directions the memo still gives back what the calls give.
TEST(MemoisedSitePole, EqualsThePlainFormulasForAnyFiniteBits)
{
    auto memo = std::make_unique<SitePoleMemo>();
    std::mt19937 random(99u);
    auto finiteFloat = [&random] {
        for (;;) {
            const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
            if (std::isfinite(value))
                return value;
        }
    };
    for (int i = 0; i < 50000; ++i) {
        const float d = finiteFloat();
        const float inc = finiteFloat();
        const SitePosition site{finiteFloat(), finiteFloat()};
        expectSamePole(*memo, d, inc, site);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// The largest group of tenths of a degree from fromTenths to toTenths that
// share one slot, found by the slot function itself.
std::vector<float> tenthsInOneSlot(int fromTenths, int toTenths)
{
    std::vector<std::vector<float>> bySlot(directionMemoSlots);
    for (int tenths = fromTenths; tenths <= toTenths; ++tenths)
        bySlot[directionSlotOf(tenthOf(tenths))].push_back(tenthOf(tenths));
    std::vector<float> largest;
    for (const std::vector<float>& group : bySlot) {
        if (group.size() > largest.size())
            largest = group;
    }
    return largest;
}

// Values that meet in a slot take it over from each other; each one must
// still get its own terms, never those of the value it displaced, nor of
// one that came back after being displaced.
TEST(MemoisedSitePole, ValuesThatShareASlotEachGetTheirOwnTerms)
{
    const std::vector<float> declinations = tenthsInOneSlot(-3600, 3600);
    const std::vector<float> inclinations = tenthsInOneSlot(-900, 900);
    ASSERT_GE(declinations.size(), 3u);
    ASSERT_GE(inclinations.size(), 2u);
    auto memo = std::make_unique<SitePoleMemo>();
    const SitePosition site{-23.5f, -46.6f};
    for (int round = 0; round < 3; ++round) {
        for (const float declination : declinations) {
            for (const float inclination : inclinations) {
                expectSamePole(*memo, declination, inclination, site);
                expectSamePole(*memo, declination, -30.0f, site);
                expectSamePole(*memo, 10.0f, inclination, site);
                if (::testing::Test::HasFatalFailure())
                    return;
            }
        }
    }
}

// The slot of a value holds that value's terms once it has been asked for,
// and a value that shares the slot takes it over.
TEST(SitePoleMemo, ASlotHoldsTheTermsOfTheLastValueInIt)
{
    const std::vector<float> sharing = tenthsInOneSlot(-900, 900);
    ASSERT_GE(sharing.size(), 2u);
    const float first = sharing[0];
    const float second = sharing[1];
    auto memo = std::make_unique<SitePoleMemo>();
    const DeclinationSlot& declinationSlot = memo->declinations[directionSlotOf(first)];
    const InclinationSlot& inclinationSlot = memo->inclinations[directionSlotOf(first)];
    EXPECT_EQ(declinationSlot.key, 0u);

    for (const float value : {first, second, first}) {
        memoisedSitePole(*memo, value, value, 10.0f, 20.0f);
        EXPECT_EQ(declinationSlot.key, (std::uint64_t{1} << 32) | bitsOf(value));
        EXPECT_EQ(inclinationSlot.key, (std::uint64_t{1} << 32) | bitsOf(value));
        const DeclinationTerms d = declinationTerms(value);
        const InclinationTerms i = inclinationTerms(value);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(declinationSlot.terms.cosPhi), std::bit_cast<std::uint64_t>(d.cosPhi));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(declinationSlot.terms.sinPhi), std::bit_cast<std::uint64_t>(d.sinPhi));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(inclinationSlot.terms.cosLambda),
                  std::bit_cast<std::uint64_t>(i.cosLambda));
        EXPECT_EQ(bitsOf(inclinationSlot.terms.uz), bitsOf(i.uz));
    }
}

// The remembered rotation belongs to one position: a site that differs from
// the last in its latitude only, in its longitude only, or in the sign of a
// zero gets its own, and going back to an earlier site gives the same pole.
TEST(MemoisedSitePole, RotationFollowsTheSitePosition)
{
    auto memo = std::make_unique<SitePoleMemo>();
    const SitePosition sequence[] = {{10.0f, 20.0f}, {10.0f, 20.0f}, {10.5f, 20.0f}, {10.5f, 21.0f},
                                     {0.0f, 0.0f},   {-0.0f, 0.0f},  {-0.0f, -0.0f}, {10.0f, 20.0f}};
    for (const SitePosition& site : sequence) {
        for (int tenths = -900; tenths <= 900; tenths += 37) {
            expectSamePole(*memo, tenthOf(3600 - tenths), tenthOf(tenths), site);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
}

} // namespace
} // namespace talvoren
