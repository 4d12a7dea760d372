/*
 * Tests values by doing the conversion itself: one function rounds through a count of tenths, the
 * other formats a number and reads the text back to compare.
 */
#include "datafile/rewritable_values.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "datafile/number_conversion.h"
#include "text/number_text.h"

namespace talvoren {

std::optional<float> roundTenth16(float x)
{
    // The product is exact in double, so 0.25 gives a true tie, 2.5, which goes to 2.
    double tenths = std::nearbyint(10.0 * static_cast<double>(x));
    // Negating the in-range test refuses NaN too, as both comparisons are then false.
    if (!(tenths >= std::numeric_limits<std::int16_t>::min() && tenths <= std::numeric_limits<std::int16_t>::max()))
        return std::nullopt;
    return static_cast<float>(tenths / 10.0);
}

bool readsBackAsItself(float x, bool plainRoutes)
{
    // A whole number of at most seven digits is written with all of them.
    if (std::fabs(x) < 1e7f && x == std::trunc(x))
        return true;
    std::array<char, numberTextRoom> text{};
    const char* end = putTrimmedNumberText(text.data(), x, plainRoutes);
    // Exact comparison, so a NaN x gives false.
    return singleFromNumber(numberFromText(std::string_view(text.data(), static_cast<std::size_t>(end - text.data())))) == x;
}

} // namespace talvoren
