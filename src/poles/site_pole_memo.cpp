#include "poles/site_pole_memo.h"

#include <array>
#include <bit>
#include <cstdint>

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

std::uint64_t directionMemoKeyOf(float argument)
{
    return (std::uint64_t{1} << 32) | std::bit_cast<std::uint32_t>(argument);
}

namespace {

// The terms of an argument from its slot of a table of such slots (a key
// and terms); worked out by terms and left in the slot when the slot holds
// another value, or none.
template <typename Slot, typename Terms>
const auto& rememberedTerms(std::array<Slot, directionMemoSlots>& table, float argument, Terms terms)
{
    Slot& slot = table[directionSlotOf(argument)];
    const std::uint64_t key = directionMemoKeyOf(argument);
    if (slot.key != key) {
        slot.key = key;
        slot.terms = terms(argument);
    }
    return slot.terms;
}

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
