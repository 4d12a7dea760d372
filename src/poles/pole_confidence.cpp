#include "poles/pole_confidence.h"

#include <cmath>
#include <numbers>

namespace talvoren {

std::optional<PoleConfidence> poleConfidenceOf(float inclination, float alpha95)
{
    const double i = inclination;
    const double a95 = alpha95;
    if (!(std::fabs(i) <= 90.0) || !(a95 >= 0.0 && a95 <= 180.0))
        return std::nullopt;
    constexpr double rad = std::numbers::pi / 180.0;
    PoleConfidence c;
    c.paleolat = std::atan(std::tan(i * rad) / 2.0) / rad;
    const double p = (90.0 - std::fabs(c.paleolat)) * rad; // the pole's distance from the site
    const double cosP = std::cos(p);
    c.dp = a95 * (1.0 + 3.0 * cosP * cosP) / 2.0;
    // sin p / cos I tends to 2 as |I| goes to 90, where the quotient itself
    // would be lost between two roundings of nearly zero.
    c.dm = std::fabs(i) == 90.0 ? 2.0 * a95 : a95 * std::sin(p) / std::cos(i * rad);
    return c;
}

double roundedTenthAwayFromZero(double degrees) { return std::round(degrees * 10.0) / 10.0 + 0.0; }

} // namespace talvoren
