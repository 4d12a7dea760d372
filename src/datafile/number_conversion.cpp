#include "datafile/number_conversion.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/run_stop.h"

// A number text is read left to right with blanks, tabs and line ends
// invisible. The digits that count are kept as a decimal integer with a
// power of ten; the value is then that exact decimal, rounded once to double.
// The integer forms go through a hexadecimal text and the C library's
// correctly rounded conversion.

namespace talvoren {

namespace {

constexpr std::size_t maxSignificantDigits = 18;
// Beyond these powers of ten an 18-digit integer is certainly past the double
// range or certainly rounds to zero; the conversion gets the clamped power.
constexpr long long exponentLimit = 100000;

// Walks over a text, never showing the characters that the conversion ignores.
struct NumberCursor {
    std::string_view text;
    std::size_t pos = 0;

    int peek()
    {
        while (pos < text.size()) {
            const auto c = static_cast<unsigned char>(text[pos]);
            if (c > ' ' || (c != ' ' && c != '\t' && c != '\r' && c != '\n'))
                return c;
            ++pos;
        }
        return -1;
    }
    void next() { ++pos; }
};

// Walks over a text showing every character. It reads a number exactly as
// NumberCursor does as long as it has met no character that the conversion
// ignores, which is the common case of a number standing alone.
struct PlainCursor {
    const char* pos = nullptr;
    const char* end = nullptr;

    int peek() const { return pos < end ? static_cast<unsigned char>(*pos) : -1; }
    void next() { ++pos; }
};

bool isIgnored(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool isDecimalDigit(int c) { return c >= '0' && c <= '9'; }

int upperCase(int c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

// The value of c as a digit of base, or -1 when it is none.
int digitValue(int c, int base)
{
    int value = -1;
    if (isDecimalDigit(c))
        value = c - '0';
    else if (upperCase(c) >= 'A' && upperCase(c) <= 'F')
        value = upperCase(c) - 'A' + 10;
    return value < base ? value : -1;
}

double convertedOrOverflow(const char* cText)
{
    const double value = std::strtod(cText, nullptr);
    if (std::isinf(value))
        stopRun("Overflow");
    return value;
}

// Hexadecimal digits (leading zeros dropped) for the octal digits given.
std::string hexFromOctal(const std::string& octal)
{
    std::string bits;
    bits.reserve(octal.size() * 3 + 3);
    for (const char digit : octal) {
        const int value = digit - '0';
        bits += (value & 4) ? '1' : '0';
        bits += (value & 2) ? '1' : '0';
        bits += (value & 1) ? '1' : '0';
    }
    bits.insert(0, (4 - bits.size() % 4) % 4, '0');
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(bits.size() / 4);
    for (std::size_t i = 0; i < bits.size(); i += 4) {
        const int nibble = (bits[i] - '0') * 8 + (bits[i + 1] - '0') * 4 + (bits[i + 2] - '0') * 2
                         + (bits[i + 3] - '0');
        hex += hexDigits[nibble];
    }
    return hex;
}

// The unsigned integer forms after their ampersand: &H hexadecimal, &O or a
// bare & octal, of any length. No digit gives 0.
double integerFormValue(NumberCursor& cursor)
{
    int base = 8;
    const int letter = upperCase(cursor.peek());
    if (letter == 'H' || letter == 'O') {
        base = letter == 'H' ? 16 : 8;
        cursor.next();
    }
    std::string digits;
    for (int c = cursor.peek(); digitValue(c, base) >= 0; c = cursor.peek()) {
        if (!(digits.empty() && c == '0'))
            digits += static_cast<char>(c);
        cursor.next();
    }
    // A type mark after the digits would be consumed here; nothing follows
    // the number that could use it, so it is simply left unread.
    if (digits.empty())
        return 0.0;
    const std::string hexText = "0x" + (base == 16 ? digits : hexFromOctal(digits));
    return convertedOrOverflow(hexText.c_str());
}

// Sign, digits with at most one point, and the exponent. Leading zeros only
// shift the point; after maxSignificantDigits kept digits, further digits
// before the point still count for their place and those after it are
// dropped.
template <typename Cursor>
ScannedNumber scanDecimal(Cursor& cursor)
{
    ScannedNumber number;
    const int sign = cursor.peek();
    if (sign == '+' || sign == '-') {
        number.negative = sign == '-';
        cursor.next();
    }

    std::uint64_t digits = 0;
    std::size_t count = 0;
    long long power = 0;
    int c = cursor.peek();
    while (c == '0') {
        cursor.next();
        c = cursor.peek();
    }
    for (; isDecimalDigit(c); c = cursor.peek()) {
        if (count < maxSignificantDigits) {
            digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
            ++count;
        } else {
            ++power;
        }
        cursor.next();
    }
    if (c == '.') {
        cursor.next();
        c = cursor.peek();
        if (count == 0) {
            for (; c == '0'; c = cursor.peek()) {
                --power;
                cursor.next();
            }
        }
        for (; isDecimalDigit(c); c = cursor.peek()) {
            if (count < maxSignificantDigits) {
                digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
                ++count;
                --power;
            }
            cursor.next();
        }
    }

    const int letter = upperCase(c);
    if (letter == 'E' || letter == 'D') {
        cursor.next();
        bool negativeExponent = false;
        const int exponentSign = cursor.peek();
        if (exponentSign == '+' || exponentSign == '-') {
            negativeExponent = exponentSign == '-';
            cursor.next();
        }
        long long exponent = 0;
        for (c = cursor.peek(); isDecimalDigit(c); c = cursor.peek()) {
            if (exponent < exponentLimit)
                exponent = exponent * 10 + (c - '0');
            cursor.next();
        }
        power += negativeExponent ? -exponent : exponent;
    }
    // The type mark after a number ends it like any other character.
    number.digits = digits;
    number.powerOfTen = power;
    return number;
}

} // namespace

double numberFromText(std::string_view text)
{
    // First as a plain text: when the pattern ends at the end of the text or
    // at a character that the conversion does not ignore, no ignored
    // character stood inside it and the rest of the text does not count.
    if (!text.empty() && text.front() != '&' && !isIgnored(static_cast<unsigned char>(text.front()))) {
        ScannedNumber number;
        const char* stop = scanPlainNumber(text.data(), text.data() + text.size(), number);
        if (stop == text.data() + text.size() || !isIgnored(static_cast<unsigned char>(*stop)))
            return valueOfScanned(number);
    }

    NumberCursor cursor{text};
    if (cursor.peek() == '&') {
        cursor.next();
        return integerFormValue(cursor);
    }
    return valueOfScanned(scanDecimal(cursor));
}

const char* scanPlainNumberByCharacter(const char* begin, const char* end, ScannedNumber& number)
{
    PlainCursor cursor{begin, end};
    number = scanDecimal(cursor);
    return cursor.pos;
}

namespace numberDetail {

// The decimal text (digits and exponent only, no decimal point: it reads the
// same whatever the locale) converted by the C library, correctly rounded.
double inexactDecimalValue(std::uint64_t digits, long long power)
{
    if (power > exponentLimit)
        power = exponentLimit;
    if (power < -exponentLimit)
        power = -exponentLimit;
    char cText[48];
    std::snprintf(cText, sizeof cText, "%llue%lld", static_cast<unsigned long long>(digits), power);
    return convertedOrOverflow(cText);
}

void stopOnSingleOverflow() { stopRun("Overflow"); }

} // namespace numberDetail

} // namespace talvoren
