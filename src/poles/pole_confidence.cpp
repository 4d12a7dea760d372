#include "poles/pole_confidence.h"

#include <bit>
#include <cmath>
#include <numbers>

namespace talvoren {

InclinationFigures inclinationFigures(float inclination)
{
    constexpr double rad = std::numbers::pi / 180.0;
    // With t = tan(paleolat) = tan(I) / 2 and p = 90 - |paleolat|, the
    // pole's distance from the site:
    //   dp / alpha95 = (1 + 3 cos^2 p) / 2, cos^2 p = sin^2 paleolat = t^2 / (1 + t^2);
    //   dm / alpha95 = sin p / cos I = cos paleolat / cos I = sqrt((1 + 4 t^2) / (1 + t^2)),
    // which is 2 where |I| = 90, the limit at which the quotient itself is
    // lost between two roundings of nearly zero.
    const double t = std::tan(static_cast<double>(inclination) * rad) / 2.0;
    const double tt = t * t;
    InclinationFigures figures;
    figures.paleolat = std::atan(t) / rad;
    figures.dpPerAlpha95 = (1.0 + 3.0 * (tt / (1.0 + tt))) / 2.0;
    figures.dmPerAlpha95 = std::sqrt((1.0 + 4.0 * tt) / (1.0 + tt));
    return figures;
}

std::optional<PoleConfidence> poleConfidenceOf(float inclination, float alpha95, PoleConfidenceMemo* memo)
{
    const double a95 = static_cast<double>(alpha95);
    if (!(std::fabs(inclination) <= 90.0f) || !(a95 >= 0.0 && a95 <= 180.0))
        return std::nullopt;
    InclinationFigures figures;
    if (memo == nullptr) {
        figures = inclinationFigures(inclination);
    } else {
        const auto bits = std::bit_cast<std::uint32_t>(inclination);
        const std::size_t slot = (bits * 0x9E3779B1u) >> (32 - PoleConfidenceMemo::slotBits);
        if (memo->keys[slot] != bits) {
            memo->keys[slot] = bits;
            memo->figures[slot] = inclinationFigures(inclination);
        }
        figures = memo->figures[slot];
    }
    return PoleConfidence{figures.paleolat, a95 * figures.dpPerAlpha95, a95 * figures.dmPerAlpha95};
}

long tenthsAwayFromZero(double degrees) { return std::lround(degrees * 10.0); }

} // namespace talvoren
