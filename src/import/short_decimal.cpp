#include "import/short_decimal.h"

namespace talvoren {

bool readShortDecimal(std::string_view text, float& value)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p != end && *p == '-';
    p += negative;
    long whole = 0;
    int digits = 0, decimals = 0;
    bool point = false;
    for (; p != end; ++p) {
        if (*p >= '0' && *p <= '9') {
            whole = whole * 10 + (*p - '0');
            ++digits;
            decimals += point;
        } else if (*p == '.' && !point && digits > 0) {
            point = true;
        } else {
            return false;
        }
    }
    if (digits == 0 || digits > 7 || (point && decimals == 0))
        return false;
    // whole / 10^decimals lies below 2^24; its double is within 2^-53 of it
    // relatively, and a number of at most eight decimals that is not itself
    // halfway between two binary32 values lies further than that from every
    // such halfway point, so that rounding the double once more gives the
    // binary32 value nearest the text. A text exactly halfway is exact in
    // double, and both roundings take the even neighbour.
    constexpr double powersOfTen[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7};
    const auto magnitude = static_cast<float>(static_cast<double>(whole) / powersOfTen[decimals]);
    value = negative ? -magnitude : magnitude;
    return true;
}

} // namespace talvoren
