#include "poles/site_pole_memo.h"

#include <bit>
#include <cmath>

// The steps are those of sitePole, written over again around the memo: the
// terms are the same calls on the same stored floats, and the steps that
// combine them store the same floats in the same order.

namespace talvoren {

namespace {

double wide(float value) { return static_cast<double>(value); }

} // namespace

DeclinationTerms declinationTerms(float declination)
{
    const float phi = static_cast<float>((3.0 * wide(PI)) / 2.0 - wide(declination) * wide(RAD));
    return DeclinationTerms{std::cos(wide(phi)), std::sin(wide(phi))};
}

InclinationTerms inclinationTerms(float inclination)
{
    const float lambda = static_cast<float>(std::atan(std::tan(wide(inclination) * wide(RAD)) * 0.5));
    return InclinationTerms{std::cos(wide(lambda)), static_cast<float>(std::sin(wide(lambda)))};
}

SiteRotation siteRotation(float siteLat, float siteLon)
{
    const float alpha = static_cast<float>(wide(PI) / 2.0 - wide(siteLat) * wide(RAD));
    const float beta = static_cast<float>(wide(PI) / 2.0 - wide(siteLon) * wide(RAD));
    return SiteRotation{std::cos(wide(alpha)), std::sin(wide(alpha)), std::cos(wide(beta)), std::sin(wide(beta))};
}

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
    const DeclinationTerms& d = rememberedTerms(memo.declinations, declination, declinationTerms);
    const InclinationTerms& i = rememberedTerms(memo.inclinations, inclination, inclinationTerms);
    const SiteRotation& r = rememberedSite(memo, siteLat, siteLon);

    // 3. The pole in the site frame.
    const float ux = static_cast<float>(i.cosLambda * d.cosPhi);
    const float uy = static_cast<float>(i.cosLambda * d.sinPhi);
    const float uz = i.uz;
    // 5. Rotation about the x axis by alpha.
    const float vx = ux;
    const float vy = static_cast<float>(r.cosAlpha * wide(uy) + r.sinAlpha * wide(uz));
    const float vz = static_cast<float>(-r.sinAlpha * wide(uy) + r.cosAlpha * wide(uz));
    // 6. Rotation about the z axis by beta.
    const float px = static_cast<float>(r.cosBeta * wide(vx) + r.sinBeta * wide(vy));
    const float py = static_cast<float>(-r.sinBeta * wide(vx) + r.cosBeta * wide(vy));
    // 7. Back to latitude and longitude.
    const VectorDirection pole = vectorLatLon(px, py, vz, sitePoleGuard);
    return LatLon{pole.lat, pole.lon};
}

EntryPole memoisedEntryPole(SitePoleMemo& memo, float declination, float inclination, float siteLat,
                            float siteLon)
{
    const LatLon pole = memoisedSitePole(memo, declination, inclination, siteLat, siteLon);
    return EntryPole{roundToTenth(pole.lat), roundToTenth(pole.lon)};
}

} // namespace talvoren
