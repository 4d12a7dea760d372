#include "text/plain_number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace talvoren {

namespace {

// A whole number as its decimal digits, most significant first.
std::string timesSmall(const std::string& digits, int factor)
{
    std::string product(digits.size(), '0');
    int carry = 0;
    for (std::size_t k = digits.size(); k-- > 0;) {
        const int d = (digits[k] - '0') * factor + carry;
        product[k] = static_cast<char>('0' + d % 10);
        carry = d / 10;
    }
    while (carry > 0) {
        product.insert(product.begin(), static_cast<char>('0' + carry % 10));
        carry /= 10;
    }
    return product;
}

// |x| = digits x 10^exponent.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

// The exact value of a finite, non-zero binary32 magnitude.
Decimal exactDecimal(float magnitude)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int biased = static_cast<int>((bits >> 23) & 0xFF);
    std::uint32_t significand = bits & 0x7FFFFF;
    int power = biased == 0 ? -149 : biased - 150; // magnitude = significand x 2^power
    if (biased != 0)
        significand |= 0x800000;
    Decimal value{std::to_string(significand), 0};
    // 2^-k = 5^k x 10^-k
    for (; power > 0; --power)
        value.digits = timesSmall(value.digits, 2);
    for (; power < 0; ++power) {
        value.digits = timesSmall(value.digits, 5);
        --value.exponent;
    }
    return value;
}

// Keeps `kept` significant digits; a first dropped digit of 5 or more
// rounds up. Trailing zeros are dropped.
void roundTo(Decimal& value, std::size_t kept)
{
    if (value.digits.size() > kept) {
        const bool up = value.digits[kept] >= '5';
        value.exponent += static_cast<int>(value.digits.size() - kept);
        value.digits.resize(kept);
        if (up) {
            std::size_t k = kept;
            while (k > 0 && value.digits[k - 1] == '9')
                value.digits[--k] = '0';
            if (k == 0)
                value.digits.insert(value.digits.begin(), '1');
            else
                ++value.digits[k - 1];
        }
    }
    while (value.digits.size() > 1 && value.digits.back() == '0') {
        value.digits.pop_back();
        ++value.exponent;
    }
}

// The text of a magnitude without its sign position.
std::string magnitudeText(float magnitude)
{
    if (std::isnan(magnitude))
        return "NAN";
    if (std::isinf(magnitude))
        return "INF";
    if (magnitude == 0.0f)
        return "0";
    Decimal value = exactDecimal(magnitude);
    roundTo(value, 16);
    roundTo(value, 7);
    const int count = static_cast<int>(value.digits.size());
    const int point = count + value.exponent; // digits in front of the point
    if (point <= 7 && value.exponent >= -7) {
        if (value.exponent >= 0)
            return value.digits + std::string(static_cast<std::size_t>(value.exponent), '0');
        if (point > 0)
            return value.digits.substr(0, static_cast<std::size_t>(point)) + "." +
                   value.digits.substr(static_cast<std::size_t>(point));
        return "." + std::string(static_cast<std::size_t>(-point), '0') + value.digits;
    }
    std::string text = value.digits.substr(0, 1);
    if (count > 1)
        text += "." + value.digits.substr(1);
    const int tenPower = point - 1;
    const int size = tenPower < 0 ? -tenPower : tenPower;
    text += tenPower < 0 ? "E-" : "E+";
    if (size < 10)
        text += '0';
    return text + std::to_string(size);
}

// The value kept to `kept` significant digits (none or fewer: the first
// digit alone decides between one at the next power of ten and zero).
Decimal keptTo(Decimal value, int kept)
{
    if (kept > 0) {
        roundTo(value, static_cast<std::size_t>(kept));
        return value;
    }
    if (value.digits[0] >= '5')
        return Decimal{"1", value.exponent + static_cast<int>(value.digits.size())};
    return Decimal{"0", 0};
}

// The digit of the value at the place of 10^power.
char digitAt(const Decimal& value, int power)
{
    const int j = value.exponent + static_cast<int>(value.digits.size()) - 1 - power;
    return j >= 0 && j < static_cast<int>(value.digits.size()) ? value.digits[static_cast<std::size_t>(j)] : '0';
}

// The places of a field pattern: "#" before the first "." and after it.
struct Places {
    int integer = 0;
    int decimal = 0;
};

Places placesOf(std::string_view pattern)
{
    Places places;
    bool afterPoint = false;
    for (char c : pattern) {
        if (c == '.')
            afterPoint = true;
        else if (c == '#')
            ++(afterPoint ? places.decimal : places.integer);
    }
    return places;
}

} // namespace

std::string plainPatternNumberText(float x, std::string_view pattern)
{
    const char sign = x < 0.0f ? '-' : ' ';
    if (std::isnan(x))
        return std::string("%") + sign + "NAN";
    if (std::isinf(x))
        return std::string("%") + sign + "INF";
    const Places places = placesOf(pattern);
    const int i = places.integer;
    const int d = places.decimal;
    Decimal exact{"0", 0};
    if (x != 0.0f) {
        exact = exactDecimal(std::fabs(x));
        roundTo(exact, 16);
    }
    const bool negative = x < 0.0f; // kept by a value that rounds to zero
    // Rounded at the field's last decimal: the digits down to 10^-d.
    const int integerDigits = static_cast<int>(exact.digits.size()) + exact.exponent;
    const Decimal rounded = x == 0.0f ? exact : keptTo(exact, integerDigits + d);
    const int shownIntegers = rounded.digits == "0" ? 0 : std::max(static_cast<int>(rounded.digits.size()) + rounded.exponent, 0);
    const int need = shownIntegers + (negative ? 1 : 0);
    std::string decimals;
    for (int power = -1; power >= -d; --power)
        decimals += digitAt(rounded, power);
    std::string integers;
    for (int power = shownIntegers - 1; power >= 0; --power)
        integers += digitAt(rounded, power);
    const std::string minus = negative ? "-" : "";
    if (need <= i) {
        // A units zero in front of the point where the field has room for it.
        const bool unitsZero = shownIntegers == 0 && need < i;
        const int blanks = i - need - (unitsZero ? 1 : 0);
        return std::string(static_cast<std::size_t>(blanks), ' ') + minus + (unitsZero ? "0" : "") + integers + "." +
               decimals;
    }
    if (need <= i + 4) // a few integer places beyond the field, behind a "%"
        return "%" + minus + integers + "." + decimals;
    // Too wide: the exponent form, from the 16 digits, with one integer place
    // kept for the sign.
    const int shown = std::max(i - 1, 0);
    const Decimal mantissa = keptTo(exact, shown + d);
    const int power = static_cast<int>(mantissa.digits.size()) + mantissa.exponent - shown;
    std::string text = std::string("%") + sign;
    for (int j = 0; j < shown + d; ++j) {
        if (j == shown)
            text += '.';
        text += j < static_cast<int>(mantissa.digits.size()) ? mantissa.digits[static_cast<std::size_t>(j)] : '0';
    }
    if (d == 0)
        text += '.';
    const int size = power < 0 ? -power : power;
    return text + (power < 0 ? "E-" : "E+") + (size < 10 ? "0" : "") + std::to_string(size);
}

std::string plainNumberText(float x) { return (x < 0.0f ? "-" : " ") + magnitudeText(std::fabs(x)); }

std::string plainTrimmedNumberText(float x) { return (x < 0.0f ? "-" : "") + magnitudeText(std::fabs(x)); }

std::string plainNumberItemText(float x) { return plainNumberText(x) + " "; }

} // namespace talvoren
