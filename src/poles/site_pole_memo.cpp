#include "poles/site_pole_memo.h"

#include <bit>
#include <cmath>

namespace talvoren {

std::size_t directionSlotOf(float argument)
{
    // Tenths of a degree differ mostly in their low mantissa bits; the
    // multiplication carries those into the top bits, which pick the slot.
    static_assert(std::has_single_bit(directionMemoSlots));
    constexpr int slotBits = std::countr_zero(directionMemoSlots);
    const std::uint32_t mixed = std::bit_cast<std::uint32_t>(argument) * 2654435761u;
    return static_cast<std::size_t>(mixed >> (32 - slotBits));
}

namespace {

const SiteRotation& rememberedSite(SitePoleMemo& memo, float siteLat, float siteLon)
{
    const std::uint32_t latBits = std::bit_cast<std::uint32_t>(siteLat);
    const std::uint32_t lonBits = std::bit_cast<std::uint32_t>(siteLon);
    if (!memo.siteKnown || memo.siteLatBits != latBits || memo.siteLonBits != lonBits) {
        memo.siteKnown = true;
        memo.siteLatBits = latBits;
        memo.siteLonBits = lonBits;
        memo.site = siteRotation(siteLat, siteLon);
    }
    return memo.site;
}

} // namespace

LatLon memoisedSitePole(SitePoleMemo& memo, float declination, float inclination, float siteLat, float siteLon)
{
    return sitePoleOf(rememberedTerms(memo.declinations, declination, declinationTerms),
                      rememberedTerms(memo.inclinations, inclination, inclinationTerms),
                      rememberedSite(memo, siteLat, siteLon));
}

} // namespace talvoren
