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
    // With t = tan(paleolat) = tan(I) / 2 and p = 90 - |paleolat|:
    //   cos^2 p = sin^2 paleolat = t^2 / (1 + t^2),
    //   sin p / cos I = cos paleolat / cos I = sqrt((1 + 4 t^2) / (1 + t^2)),
    // which is 2 where |I| = 90, the limit at which the quotient itself is
    // lost between two roundings of nearly zero. One tangent and one
    // arctangent for a table of a million rows.
    const double t = std::tan(i * rad) / 2.0;
    const double tt = t * t;
    PoleConfidence c;
    c.paleolat = std::atan(t) / rad;
    c.dp = a95 * (1.0 + 3.0 * (tt / (1.0 + tt))) / 2.0;
    c.dm = a95 * std::sqrt((1.0 + 4.0 * tt) / (1.0 + tt));
    return c;
}

long tenthsAwayFromZero(double degrees) { return std::lround(degrees * 10.0); }

} // namespace talvoren
