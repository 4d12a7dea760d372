// The site pole, the mean pole and the screen projection of chosen inputs
// against bit patterns worked out apart from the program, by
// independent_bits.py in Python's double arithmetic with struct for every
// rounding to single. They hold whatever compiler, flags or processor built
// the program: a fused multiply-add, a rounding the vectoriser dropped or a
// formula put together in another order changes a last bit here.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "plot/pole_plot.h"
#include "poles/mean_pole.h"
#include "poles/site_pole.h"

namespace talvoren {
namespace {

struct SitePoleBits {
    std::uint32_t declination, inclination, siteLat, siteLon;
    std::uint32_t poleLat, poleLon, roundedLat, roundedLon;
};

struct MarkedPoleBits {
    std::uint32_t lon, lat, alpha95;
};

struct MeanPoleBits {
    std::uint32_t siteLat, siteLon;
    std::vector<MarkedPoleBits> marked;
    std::uint32_t expected[8]; // meanLon, meanLat, meanA95, secondLon, secondLat, secondA95, R, K
};

struct ProjectionBits {
    std::uint32_t lon, lat, x, y;
};

// Produced by independent_bits.py: declination, inclination, site latitude and
// longitude as given, then the pole latitude and longitude (radians) and the
// pole rounded to tenths (degrees).
const SitePoleBits sitePoleBits[] = {
    {0x43B3199A, 0xC238CCCD, 0xC1ED7E4B, 0xC2573BBC, 0x3FC31A39, 0x40967AEE, 0x42AE999A, 0x4386B333},
    {0x433BCCCD, 0x42380000, 0xC1ED2D83, 0xC25767D3, 0xBFB8EF00, 0x405F0DD3, 0xC2A5999A, 0x4347B333},
    {0x40F9999A, 0xC2393333, 0xC1EAF777, 0xC254B60B, 0x3FB94263, 0x3ED9D23B, 0x42A5CCCD, 0x41C33333},
    {0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x3FC90FDA, 0x40C08A17, 0x42B40000, 0x43AC599A},
    {0x42B40000, 0x00000000, 0x00000000, 0x00000000, 0x33BBBD2E, 0x3FC90FDA, 0x00000000, 0x42B40000},
    {0x43340000, 0xC2B3CCCD, 0x42B3CCCD, 0x4333E666, 0xBFC8D6AA, 0x4048F343, 0xC2B3CCCD, 0x4333E666},
    {0x43B3F333, 0x42B3CCCD, 0xC2B3CCCD, 0xC333E666, 0xBFC86448, 0x40491962, 0xC2B36666, 0x43340000},
    {0x42360000, 0x42710000, 0x41480000, 0x43966000, 0x3F37B156, 0x40C15958, 0x42246666, 0x43AD199A},
    {0x4387A666, 0xC121999A, 0xC2340000, 0x43070000, 0x3DA15C62, 0x3F3D0D5D, 0x40900000, 0x42293333},
    {0x42F6CCCD, 0xC2366666, 0x4280999A, 0xC1AF3333, 0xBF2BF880, 0x3F5EEBE6, 0xC21A0000, 0x4247999A},
    {0x4123A4C8, 0x4245D986, 0xC26D24D0, 0xC31CF085, 0x3302F894, 0x406CAB7A, 0x00000000, 0x4353E666},
    {0x433E1DAB, 0xC2706E72, 0xC2422719, 0xC1A48D25, 0xB244655E, 0x403A97BD, 0x00000000, 0x43270000},
    {0x43375ED2, 0x4238ACBC, 0x4279CA76, 0x42EA22C4, 0xB0EC9A20, 0x3FFEDAE0, 0x00000000, 0x42E43333},
    {0x439B4A59, 0xC23D1100, 0x4248F66E, 0xC228895F, 0x2EA51129, 0x4048CF43, 0x00000000, 0x4333CCCD},
};
// Site latitude and longitude, the marked poles, then meanLon, meanLat,
// meanA95, secondLon, secondLat, secondA95, R and K.
const MeanPoleBits meanPoleBits[] = {
    {0xC1EC0000, 0xC2560000, {{0x43A54000, 0x42A06666, 0x40E33333}, {0x43164CCD, 0xC2A4CCCD, 0x40A33333}, {0x41200000, 0x42970000, 0x40333333}}, {0x3DB7DC8C, 0x3FA4B384, 0x404907DB, 0x40ACAA64, 0x3C9BAF19, 0x404907DB, 0x3F80527F, 0x3F80294D}},
    {0x41400000, 0x42340000, {{0x43480000, 0xC2700000, 0x40600000}}, {0x405F66F3, 0xBF860A92, 0x3D7A35DD, 0x408D20F5, 0xBF7B1405, 0x3D7A35DD, 0x3F800000, 0x47C35000}},
    {0x00000000, 0x00000000, {{0x41200000, 0x41A00000, 0x3F800000}, {0x41200000, 0x41A00000, 0x40000000}}, {0x3E32B8C2, 0x3EB2B8C3, 0x00000000, 0x3F430FC9, 0x3FA90D72, 0x00000000, 0x40000000, 0x47C35000}},
    {0xC2B20000, 0x43330000, {{0x00000000, 0x42B40000, 0x40800000}, {0x42F00000, 0x42B20000, 0x40400000}, {0x43700000, 0x42B00000, 0x40000000}, {0x43B3F333, 0xBFC00000, 0x411E6666}}, {0x40C88209, 0x3FA08D95, 0x3F82B582, 0x4045E7B7, 0xBF9F7264, 0x3F827308, 0x4048381D, 0x405C4A73}},
};
// Pole longitude and latitude (degrees), then the screen x and y.
const ProjectionBits projectionBits[] = {
    {0x00000000, 0x42B40000, 0x43340000, 0x42980000},
    {0x00000000, 0x00000000, 0x43340000, 0x41400000},
    {0x42B40000, 0x42340000, 0x4372F5E1, 0x42980000},
    {0x4334B333, 0xC2713333, 0x433381F4, 0x42B9EFA1},
    {0x43B3F333, 0x3DCCCCCD, 0x4333BC33, 0x4141C988},
    {0x42F6CCCD, 0xC2B3CCCD, 0x43341C59, 0x42980FBE},
    {0x4387A666, 0x4121999A, 0x4252DCAD, 0x4295914F},
    {0x42340000, 0x41F00000, 0x43720DC2, 0x42477D0A},
    {0x4396199A, 0xC2973333, 0x43236776, 0x428FDDB8},
};

float f(std::uint32_t bits) { return std::bit_cast<float>(bits); }
std::uint32_t b(float value) { return std::bit_cast<std::uint32_t>(value); }

TEST(IndependentBits, SitePoles)
{
    for (const SitePoleBits& c : sitePoleBits) {
        const LatLon pole = sitePole(f(c.declination), f(c.inclination), f(c.siteLat), f(c.siteLon));
        const EntryPole rounded = entryPole(f(c.declination), f(c.inclination), f(c.siteLat), f(c.siteLon));
        EXPECT_EQ(b(pole.lat), c.poleLat) << std::hex << c.declination;
        EXPECT_EQ(b(pole.lon), c.poleLon) << std::hex << c.declination;
        EXPECT_EQ(b(rounded.poleLat), c.roundedLat) << std::hex << c.declination;
        EXPECT_EQ(b(rounded.poleLon), c.roundedLon) << std::hex << c.declination;
    }
}

TEST(IndependentBits, MeanPoles)
{
    for (const MeanPoleBits& c : meanPoleBits) {
        std::vector<MarkedPole> marked;
        for (const MarkedPoleBits& m : c.marked)
            marked.push_back({f(m.lon), f(m.lat), f(m.alpha95)});
        const MeanPole mean = computeMeanPole(marked, f(c.siteLat), f(c.siteLon));
        const float got[8] = {mean.meanLon,   mean.meanLat,   mean.meanA95,         mean.secondLon,
                              mean.secondLat, mean.secondA95, mean.resultantLength, mean.fisherK};
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(b(got[k]), c.expected[k]) << "field " << k << " of " << c.marked.size() << " poles";
    }
}

TEST(IndependentBits, ScreenProjection)
{
    for (const ProjectionBits& c : projectionBits) {
        const ScreenPoint p = screenPointOf(f(c.lon), f(c.lat));
        EXPECT_EQ(b(p.x), c.x) << std::hex << c.lon << " " << c.lat;
        EXPECT_EQ(b(p.y), c.y) << std::hex << c.lon << " " << c.lat;
    }
}

} // namespace
} // namespace talvoren
