#include "text/shortest_text.h"

#include <bit>
#include <charconv>
#include <cstdint>

namespace talvoren {

char* putTenths(char* at, long tenths)
{
    if (tenths < 0)
        *at++ = '-';
    const unsigned long magnitude =
        tenths < 0 ? 0ul - static_cast<unsigned long>(tenths) : static_cast<unsigned long>(tenths);
    at = std::to_chars(at, at + 24, magnitude / 10).ptr;
    if (magnitude % 10 != 0) {
        *at++ = '.';
        *at++ = static_cast<char>('0' + magnitude % 10);
    }
    return at;
}

void appendTenths(std::string& text, long tenths)
{
    char digits[shortestTextRoom];
    text.append(digits, static_cast<std::size_t>(putTenths(digits, tenths) - digits));
}

char* putWholeTenthsText(char* at, float value)
{
    // Ten times a binary32 value is exact in double, and so is adding a half
    // below 10^6; the comparisons are false for NaN.
    const double scaled = static_cast<double>(value) * 10.0;
    if (!(scaled > -999999.5 && scaled < 999999.5))
        return nullptr;
    const long tenths = static_cast<long>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
    // k / 10 rounded to double lies too far from every midpoint between two
    // binary32 values for the second rounding to go astray: this is the
    // binary32 value nearest k / 10. The bits tell -0 from 0.
    const float nearest = static_cast<float>(static_cast<double>(tenths) / 10.0);
    if (std::bit_cast<std::uint32_t>(nearest) != std::bit_cast<std::uint32_t>(value))
        return nullptr;
    return putTenths(at, tenths);
}

char* putShortestText(char* at, float value, bool plainRoutes)
{
    if (!plainRoutes) {
        if (char* end = putWholeTenthsText(at, value))
            return end;
    }
    return std::to_chars(at, at + shortestTextRoom, value).ptr;
}

void appendShortestText(std::string& text, float value, bool plainRoutes)
{
    char digits[shortestTextRoom];
    text.append(digits, static_cast<std::size_t>(putShortestText(digits, value, plainRoutes) - digits));
}

} // namespace talvoren
