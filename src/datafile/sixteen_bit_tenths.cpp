/*
 * Scales and rounds in double, then checks the range before narrowing back to float.
 */
#include "datafile/sixteen_bit_tenths.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace talvoren {

std::optional<float> roundTenth16(float x)
{
    double tenths = std::nearbyint(10.0 * static_cast<double>(x));
    // Written as a negation so that a NaN, which fails both comparisons, also gives nothing.
    if (!(tenths >= std::numeric_limits<std::int16_t>::min() && tenths <= std::numeric_limits<std::int16_t>::max()))
        return std::nullopt;
    return static_cast<float>(tenths / 10.0);
}

} // namespace talvoren
