// Number texts. Every text starts from the exact value of the binary32 number:
// its decimal expansion is cut to 16 significant digits (a 17th digit of 5 or
// more rounds up), and each text form then rounds that digit string again, to
// 7 digits or to the last decimal of a pattern. Because the rounding works on
// decimal digits and ties go away from zero, no platform formatting routine
// can stand in for it (they round the binary value, ties to even).
//
// The rewrite of a large data file writes millions of numbers, so the exact
// value is scaled by integer arithmetic (one 64 × 64-bit product for every
// value from about 1E-11 to 1E+17, at most 192 bits for the smallest ones),
// the 16 digits are held as one whole number, and the 7-digit texts round
// that number again by integer division and are shaped in a 64-bit word: no
// digit string is built and rounded character by character on that road.
// Nothing here allocates except the string that receives the text (and a
// NumberTextCache, once, when it is made).

#include "text/number_text.h"
#include "text/plain_number_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace talvoren {
namespace {

__extension__ typedef unsigned __int128 Uint128;

constexpr int keptDigits = 16;       // significant digits taken from the exact value
constexpr int numberTextDigits = 7;  // significant digits of numberText
constexpr int longestFixedInteger = 7; // digit places in front of the point in fixed form
constexpr int longestFixedFraction = 7; // digit places behind the point in fixed form
constexpr int patternOverflowSlack = 4; // extra integer places a "%" field may take

constexpr std::array<std::uint64_t, 20> powersOfTen = [] {
    std::array<std::uint64_t, 20> table{};
    std::uint64_t power = 1;
    for (auto& entry : table) {
        entry = power;
        power *= 10;
    }
    return table;
}();

// 5^s for s = 0 … 63 in three 64-bit limbs, low limb first. 5^63 needs 147
// bits; a 24-bit significand times it stays below 2^192.
struct Wide {
    std::array<std::uint64_t, 3> limb{};
};
constexpr int largestPowerOfFive = 63;
constexpr int largestOneLimbPowerOfFive = 27; // 5^27 < 2^63 < 5^28
constexpr std::array<Wide, largestPowerOfFive + 1> powersOfFive = [] {
    std::array<Wide, largestPowerOfFive + 1> table{};
    Wide power{{1, 0, 0}};
    for (auto& entry : table) {
        entry = power;
        Uint128 carry = 0;
        for (auto& limb : power.limb) {
            const Uint128 product = Uint128{limb} * 5 + carry;
            limb = static_cast<std::uint64_t>(product);
            carry = product >> 64;
        }
    }
    return table;
}();

// "00" "01" … "99".
constexpr std::array<char, 200> digitPairs = [] {
    std::array<char, 200> table{};
    for (std::size_t i = 0; i < 100; ++i) {
        table[2 * i] = static_cast<char>('0' + i / 10);
        table[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return table;
}();

// floor(e × log10 2) for |e| ≤ 1650.
constexpr int floorLog10OfPowerOfTwo(int e) { return (e * 78913) >> 18; }

// floor(m × 5^s / 2^shift), known to be below 2^64.
std::uint64_t scaledDown(std::uint64_t m, int s, int shift) {
    const Wide& power = powersOfFive[static_cast<std::size_t>(s)];
    std::array<std::uint64_t, 3> product{};
    Uint128 carry = 0;
    for (std::size_t i = 0; i < product.size(); ++i) {
        const Uint128 partial = Uint128{m} * power.limb[i] + carry;
        product[i] = static_cast<std::uint64_t>(partial);
        carry = partial >> 64;
    }
    const auto limb = static_cast<std::size_t>(shift / 64);
    const int bit = shift % 64;
    std::uint64_t result = product[limb] >> bit;
    if (bit != 0 && limb + 1 < product.size()) {
        result |= product[limb + 1] << (64 - bit);
    }
    return result;
}

constexpr int fixedLift = 40;

// floor(m × 2^q × 10^s) for m < 2^24 and a value whose result lies below
// 10^18.
std::uint64_t scaledFloor(std::uint64_t m, int q, int s) {
    if (s >= 0 && s <= largestOneLimbPowerOfFive) {
        // Every value from about 1E-11 to 1E+17. 10^s = 5^s × 2^s, and
        // m × 5^s < 2^87. The power of two 2^(q+s) is a shift up for whole
        // numbers and down for fractions; to take both roads without a
        // branch the product is first moved up by a fixed 40 places (it
        // stays below 2^127), then down. A normal m ≥ 2^23 and a result
        // below 2^60 keep q + s below 37.
        const int twos = q + s;
        const Uint128 product = Uint128{m} * powersOfFive[static_cast<std::size_t>(s)].limb[0];
        return static_cast<std::uint64_t>((product << fixedLift) >> (fixedLift - twos));
    }
    if (s >= 0) {
        // Below about 1E-11 the power of two is always a division.
        return scaledDown(m, s, -(q + s));
    }
    // |x| ≥ 10^17: an integer below 2^128, divided by 2^u and then by 5^u.
    const int u = -s;
    const Uint128 halved = q >= u ? Uint128{m} << (q - u) : Uint128{m >> (u - q)};
    return static_cast<std::uint64_t>(halved / powersOfFive[static_cast<std::size_t>(u)].limb[0]);
}

void setZero(DigitRun& run) {
    run.digit[0] = '0';
    run.count = 1;
    run.exponent = 0;
}

// |x| = digits × 10^exponent, digits a whole number of exactly 16 digits
// (10^15 ≤ digits < 10^16): the exact value rounded half up to 16 significant
// digits. Zero, infinities and NaN have digits 0; the text forms deal with
// the last two.
struct SixteenDigits {
    std::uint64_t digits = 0;
    int exponent = 0;
    bool negative = false; // x < 0; negative zero counts as zero
};

SixteenDigits sixteenDigitsOf(float x) {
    SixteenDigits value;
    value.negative = x < 0.0f;
    const auto bits = std::bit_cast<std::uint32_t>(x);
    const std::uint32_t biased = (bits >> 23) & 0xFFu;
    const std::uint32_t fraction = bits & 0x7FFFFFu;
    if (biased == 0xFFu || (biased == 0 && fraction == 0)) {
        return value;
    }
    // |x| = m × 2^q.
    const std::uint64_t m = biased == 0 ? fraction : (fraction | 0x800000u);
    const int q = biased == 0 ? -149 : static_cast<int>(biased) - 150;

    // 2^(b-1) ≤ |x| < 2^b, so floor(log10 |x|) is lowPower or lowPower + 1
    // and floor(|x| × 10^s) has 17 or 18 digits.
    const int b = static_cast<int>(std::bit_width(m)) + q;
    const int lowPower = floorLog10OfPowerOfTwo(b - 1);
    const int s = keptDigits - lowPower;
    const std::uint64_t scaled = scaledFloor(m, q, s);
    // scaled holds 17 digits, or 18 when |x| ≥ 10^(lowPower + 1); the 17th
    // decides. Both roundings are formed and one is chosen by a mask, without
    // a branch: which one it is is a coin toss for data. Rounding the 18
    // digits at once is the same as cutting the 18th first, because
    // floor((floor(y / 10) + 5) / 10) = floor((y + 50) / 100).
    const std::uint64_t eighteen = 0 - static_cast<std::uint64_t>(scaled >= powersOfTen[keptDigits + 1]);
    std::uint64_t kept = (((scaled + 50) / 100) & eighteen) | (((scaled + 5) / 10) & ~eighteen);
    int exponent = 1 - s + static_cast<int>(eighteen & 1);
    if (kept == powersOfTen[keptDigits]) {
        kept = powersOfTen[keptDigits - 1];
        ++exponent;
    }
    value.digits = kept;
    value.exponent = exponent;
    return value;
}

} // namespace

DigitRun exactDigits(float x) {
    const SixteenDigits value = sixteenDigitsOf(x);
    DigitRun run;
    run.negative = value.negative;
    setZero(run);
    if (value.digits == 0) {
        return run;
    }
    // Four independent groups of four, each written two digits at a time.
    const auto high = static_cast<std::uint32_t>(value.digits / 100000000);
    const auto low = static_cast<std::uint32_t>(value.digits % 100000000);
    const std::array<std::uint32_t, 4> groups{high / 10000, high % 10000, low / 10000, low % 10000};
    char* out = run.digit.data();
    for (const std::uint32_t group : groups) {
        const auto front = static_cast<std::size_t>(group / 100) * 2;
        const auto back = static_cast<std::size_t>(group % 100) * 2;
        out[0] = digitPairs[front];
        out[1] = digitPairs[front + 1];
        out[2] = digitPairs[back];
        out[3] = digitPairs[back + 1];
        out += 4;
    }
    int count = keptDigits;
    int exponent = value.exponent;
    while (run.digit[static_cast<std::size_t>(count - 1)] == '0') {
        --count;
        ++exponent;
    }
    run.count = count;
    run.exponent = exponent;
    return run;
}

namespace {

// The digits of numberText: the sixteen digits rounded half up once more, at
// the 7th, by whole-number division, and trailing zeros dropped.
// |x| = digit[0 … count) × 10^exponent; zero is the digit 0 with exponent 0.
struct SevenDigits {
    std::array<char, 8> digit{};
    int count = 0;
    int exponent = 0;
};

constexpr std::uint64_t droppedNinePlaces = 1000000000; // 10^(16 - 7)

SevenDigits sevenDigitsOf(const SixteenDigits& value) {
    SevenDigits seven;
    if (value.digits == 0) {
        seven.digit[0] = '0';
        seven.count = 1;
        return seven;
    }
    std::uint64_t kept = (value.digits + droppedNinePlaces / 2) / droppedNinePlaces;
    int exponent = value.exponent + keptDigits - numberTextDigits;
    if (kept == powersOfTen[numberTextDigits]) {
        kept = powersOfTen[numberTextDigits - 1];
        ++exponent;
    }
    int count = numberTextDigits;
    while (kept % 10 == 0) {
        kept /= 10;
        --count;
        ++exponent;
    }
    for (int j = count; j-- > 0;) {
        seven.digit[static_cast<std::size_t>(j)] = static_cast<char>('0' + kept % 10);
        kept /= 10;
    }
    seven.count = count;
    seven.exponent = exponent;
    return seven;
}

} // namespace

void roundDigits(char* digit, int& count, int& exponent, int k) {
    k = std::max(k, 0);
    if (count > k) {
        const bool up = digit[k] >= '5';
        exponent += count - k;
        count = k;
        if (up) {
            while (count > 0 && digit[count - 1] == '9') {
                --count;
                ++exponent;
            }
            if (count == 0) {
                digit[0] = '1';
                count = 1;
            } else {
                ++digit[count - 1];
            }
        }
    }
    while (count > 0 && digit[count - 1] == '0') {
        --count;
        ++exponent;
    }
    if (count == 0) {
        digit[0] = '0';
        count = 1;
        exponent = 0;
    }
}

namespace {

void roundRun(DigitRun& run, int k) { roundDigits(run.digit.data(), run.count, run.exponent, k); }

bool isZero(const DigitRun& run) { return run.digit[0] == '0'; }

char signCharacter(bool negative) { return negative ? '-' : ' '; }

// Writes into room made at the end of a string (see appendBounded).
struct TextCursor {
    char* at = nullptr;
    void put(char c) { *at++ = c; }
    void put(std::string_view text) { at = std::copy(text.begin(), text.end(), at); }
    void fill(int n, char c) { at = std::fill_n(at, std::max(n, 0), c); }
};

// Makes room for at most bound characters at the end of out, lets write fill
// them and gives back what it did not use.
template <typename Write>
void appendBounded(std::string& out, std::size_t bound, Write write) {
    const std::size_t start = out.size();
    out.resize(start + bound);
    TextCursor cursor{out.data() + start};
    write(cursor);
    out.resize(static_cast<std::size_t>(cursor.at - out.data()));
}

// "E", the sign of power and at least two digits of its magnitude.
void putExponent(TextCursor& out, int power) {
    out.put('E');
    out.put(power < 0 ? '-' : '+');
    const int magnitude = power < 0 ? -power : power;
    if (magnitude >= 100) {
        out.put(static_cast<char>('0' + magnitude / 100));
    }
    out.put(static_cast<char>('0' + magnitude / 10 % 10));
    out.put(static_cast<char>('0' + magnitude % 10));
}

// Infinities and NaN never come out of the program's arithmetic (an
// overflow stops the run); should one arrive, it still gets a short text,
// "%" in front in a field.
bool putNonFiniteField(TextCursor& out, float x) {
    if (std::isfinite(x)) {
        return false;
    }
    out.put('%');
    out.put(signCharacter(x < 0.0f));
    out.put(std::isnan(x) ? "NAN" : "INF");
    return true;
}

// How a number that is not negative starts: with the blank of the sign
// position, or (the trimmed form) with its first digit.
enum class SignPlace { Blank, Dropped };

// The text of a finite |x| from `at` on: numberText without its sign,
// written a character at a time (shaping it in 64-bit words saved only 0.3
// to 1.5 % of the benchmark runs' instructions).
constexpr std::size_t longestMagnitudeText = 12; // "1.234568E-45"

// A whole number below 10^7 is exact in binary32 and has at most seven
// digits, so no rounding touches it: its text is its digits. Site numbers,
// dates and counts are such numbers.
constexpr float largestPlainWhole = 9999999.0f;

char* putMagnitude(char* at, float x) {
    const float magnitude = std::fabs(x);
    if (magnitude <= largestPlainWhole && magnitude == std::trunc(magnitude)) {
        auto whole = static_cast<std::uint32_t>(magnitude);
        char digits[numberTextDigits];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + whole % 10);
            whole /= 10;
        } while (whole > 0);
        return std::reverse_copy(digits, digits + n, at);
    }
    const SevenDigits run = sevenDigitsOf(sixteenDigitsOf(x));
    const char* digits = run.digit.data();
    const int n = run.count;
    const int e = run.exponent;
    const int point = n + e; // digits in front of the point
    TextCursor text{at};
    if (point <= longestFixedInteger && e >= -longestFixedFraction) {
        if (e >= 0) {
            text.put(std::string_view(digits, static_cast<std::size_t>(n)));
            text.fill(e, '0');
        } else if (point > 0) {
            text.put(std::string_view(digits, static_cast<std::size_t>(point)));
            text.put('.');
            text.put(std::string_view(digits + point, static_cast<std::size_t>(n - point)));
        } else {
            text.put('.');
            text.fill(-point, '0');
            text.put(std::string_view(digits, static_cast<std::size_t>(n)));
        }
        return text.at;
    }
    text.put(digits[0]);
    if (n > 1) {
        text.put('.');
        text.put(std::string_view(digits + 1, static_cast<std::size_t>(n - 1)));
    }
    putExponent(text, e + n - 1);
    return text.at;
}

// The sign position: "-", or for a number that is not negative a blank or
// (signPlace Dropped) nothing.
char* putSign(char* at, float x, SignPlace signPlace) {
    const bool negative = x < 0.0f;
    *at = negative ? '-' : ' ';
    return at + (negative || signPlace == SignPlace::Blank ? 1 : 0);
}

// Infinities and NaN as in a field, without the "%".
char* putNonFiniteMagnitude(char* at, float x) {
    std::memcpy(at, std::isnan(x) ? "NAN" : "INF", 3);
    return at + 3;
}

char* putNumberForm(char* at, float x, SignPlace signPlace) {
    at = putSign(at, x, signPlace);
    return std::isfinite(x) ? putMagnitude(at, x) : putNonFiniteMagnitude(at, x);
}

// The top bits of the bits times 2^32 / golden ratio: values that differ
// only in their last bits, as a file's values do, land far apart.
std::size_t cacheSlotOf(std::uint32_t magnitudeBits) {
    return static_cast<std::size_t>((magnitudeBits * 0x9E3779B1u) >> (32 - NumberTextCache::slotBits));
}

// As putNumberForm, the text of |x| taken from its slot, or written and then
// kept there when the slot holds another value. The text is written at `at`
// first and copied into the slot from there, so that the writer does not
// wait for the slot.
char* putCachedNumberForm(char* at, float x, SignPlace signPlace, NumberTextCache& cache) {
    at = putSign(at, x, signPlace);
    if (!std::isfinite(x)) {
        return putNonFiniteMagnitude(at, x);
    }
    const std::uint32_t magnitudeBits = std::bit_cast<std::uint32_t>(x) & 0x7FFFFFFFu;
    const std::size_t slot = cacheSlotOf(magnitudeBits);
    std::array<char, 16>& text = cache.texts[slot];
    if (cache.magnitudeBits[slot] == magnitudeBits) {
        std::memcpy(at, text.data(), text.size());
        return at + static_cast<unsigned char>(text[NumberTextCache::lengthPlace]);
    }
    static_assert(NumberTextCache::lengthPlace >= longestMagnitudeText);
    char* end = putMagnitude(at, x);
    std::memcpy(text.data(), at, text.size());
    text[NumberTextCache::lengthPlace] = static_cast<char>(end - at);
    cache.magnitudeBits[slot] = magnitudeBits;
    return end;
}

// The integer places, the point and d decimals of a rounded run whose
// integer part has p digits (p <= 0 for a value below 1).
void putFixedField(TextCursor& out, const DigitRun& run, int p, int d) {
    for (int j = 0; j < p; ++j) {
        out.put(j < run.count ? run.digit[static_cast<std::size_t>(j)] : '0');
    }
    out.put('.');
    int written = 0;
    for (int j = p; j < 0 && written < d; ++j, ++written) {
        out.put('0');
    }
    for (int j = std::max(p, 0); j < run.count && written < d; ++j, ++written) {
        out.put(run.digit[static_cast<std::size_t>(j)]);
    }
    out.fill(d - written, '0');
}

// "%", a sign position, intPlaces digits, the point, d decimals and the
// exponent that puts the point after the shown integer digits.
void putExponentField(TextCursor& out, DigitRun run, int intPlaces, int d) {
    roundRun(run, intPlaces + d);
    const int power = run.count + run.exponent - intPlaces;
    out.put('%');
    out.put(signCharacter(run.negative));
    for (int j = 0; j < intPlaces + d; ++j) {
        if (j == intPlaces) {
            out.put('.');
        }
        out.put(j < run.count ? run.digit[static_cast<std::size_t>(j)] : '0');
    }
    if (d == 0) {
        out.put('.');
    }
    putExponent(out, power);
}

struct FieldPattern {
    int integerPlaces = 0;
    int decimalPlaces = 0;
};

// "#" characters in front of the first "." are integer places, those after
// it decimals; any other character is ignored.
FieldPattern fieldPatternOf(std::string_view pattern) {
    FieldPattern field;
    const std::size_t point = pattern.find('.');
    const std::string_view front = pattern.substr(0, point);
    field.integerPlaces = static_cast<int>(std::count(front.begin(), front.end(), '#'));
    if (point != std::string_view::npos) {
        const std::string_view back = pattern.substr(point + 1);
        field.decimalPlaces = static_cast<int>(std::count(back.begin(), back.end(), '#'));
    }
    return field;
}

} // namespace

char* putNumberText(char* at, float x) { return putNumberForm(at, x, SignPlace::Blank); }

char* putTrimmedNumberText(char* at, float x) { return putNumberForm(at, x, SignPlace::Dropped); }

char* putNumberItemText(char* at, float x) {
    at = putNumberForm(at, x, SignPlace::Blank);
    *at = ' ';
    return at + 1;
}

NumberTextCache::NumberTextCache()
    : magnitudeBits(std::size_t{1} << slotBits, 0xFFFFFFFFu),
      texts(std::make_unique_for_overwrite<std::array<char, 16>[]>(std::size_t{1} << slotBits)) {}

namespace {

// The plain routes' texts, out of the way of the cached ones: a string
// built in the function of the cached text cost every call a larger frame
// (3 % of the rewrite's instructions).
template <std::string (*textOf)(float)>
[[gnu::noinline]] char* putPlainText(char* at, float x) {
    const std::string text = textOf(x);
    return std::copy(text.begin(), text.end(), at);
}

} // namespace

char* putNumberText(char* at, float x, bool plainRoutes) {
    return plainRoutes ? putPlainText<plainNumberText>(at, x) : putNumberText(at, x);
}

char* putTrimmedNumberText(char* at, float x, bool plainRoutes) {
    return plainRoutes ? putPlainText<plainTrimmedNumberText>(at, x) : putTrimmedNumberText(at, x);
}

char* putTrimmedNumberText(char* at, float x, NumberTextCache& cache) {
    if (cache.plainRoutes) [[unlikely]] {
        return putPlainText<plainTrimmedNumberText>(at, x);
    }
    return putCachedNumberForm(at, x, SignPlace::Dropped, cache);
}

char* putNumberText(char* at, float x, NumberTextCache& cache) {
    if (cache.plainRoutes) [[unlikely]] {
        return putPlainText<plainNumberText>(at, x);
    }
    return putCachedNumberForm(at, x, SignPlace::Blank, cache);
}

char* putNumberItemText(char* at, float x, NumberTextCache& cache) {
    if (cache.plainRoutes) [[unlikely]] {
        return putPlainText<plainNumberItemText>(at, x);
    }
    at = putCachedNumberForm(at, x, SignPlace::Blank, cache);
    *at = ' ';
    return at + 1;
}

void appendNumberText(std::string& out, float x) {
    appendBounded(out, numberTextRoom, [x](TextCursor& text) { text.at = putNumberText(text.at, x); });
}

void appendTrimmedNumberText(std::string& out, float x) {
    appendBounded(out, numberTextRoom, [x](TextCursor& text) { text.at = putTrimmedNumberText(text.at, x); });
}

void appendNumberItemText(std::string& out, float x) {
    appendBounded(out, numberTextRoom, [x](TextCursor& text) { text.at = putNumberItemText(text.at, x); });
}

void appendPatternNumberText(std::string& out, float x, std::string_view pattern) {
    const FieldPattern field = fieldPatternOf(pattern);
    const int i = field.integerPlaces;
    const int d = field.decimalPlaces;
    const auto bound = static_cast<std::size_t>(i + d) + longestNumberText;
    appendBounded(out, bound, [x, i, d](TextCursor& text) {
        if (putNonFiniteField(text, x)) {
            return;
        }
        // Round at the last decimal of the field, unless the value lies
        // wholly below it; a value rounded to zero shows its 0 in the units
        // place.
        const DigitRun exact = exactDigits(x);
        DigitRun run = exact;
        const int pointPlace = run.count + run.exponent;
        if (pointPlace + d >= 0) {
            roundRun(run, pointPlace + d);
        }
        if (isZero(run)) {
            run.exponent = -1;
        }
        const int p = run.count + run.exponent;
        const int need = std::max(p, 0) + (run.negative ? 1 : 0);

        if (need <= i) {
            const bool unitsZero = p <= 0 && need < i;
            text.fill(i - need - (unitsZero ? 1 : 0), ' ');
            if (run.negative) {
                text.put('-');
            }
            if (unitsZero) {
                text.put('0');
            }
            putFixedField(text, run, p, d);
        } else if (need <= i + patternOverflowSlack) {
            text.put('%');
            if (run.negative) {
                text.put('-');
            }
            putFixedField(text, run, p, d);
        } else {
            // One integer place is kept for the sign position.
            putExponentField(text, exact, std::max(i - 1, 0), d);
        }
    });
}

std::string numberText(float x) {
    std::string text;
    appendNumberText(text, x);
    return text;
}

std::string trimmedNumberText(float x) {
    std::string text;
    appendTrimmedNumberText(text, x);
    return text;
}

std::string numberItemText(float x) {
    std::string text;
    appendNumberItemText(text, x);
    return text;
}

std::string patternNumberText(float x, std::string_view pattern) {
    std::string text;
    appendPatternNumberText(text, x, pattern);
    return text;
}

std::string trimmedNumberText(float x, bool plainRoutes) {
    return plainRoutes ? plainTrimmedNumberText(x) : trimmedNumberText(x);
}

std::string patternNumberText(float x, std::string_view pattern, bool plainRoutes) {
    return plainRoutes ? plainPatternNumberText(x, pattern) : patternNumberText(x, pattern);
}

void appendNumberItemText(std::string& out, float x, bool plainRoutes) {
    if (plainRoutes) {
        out += plainNumberItemText(x);
    } else {
        appendNumberItemText(out, x);
    }
}

void appendPatternNumberText(std::string& out, float x, std::string_view pattern, bool plainRoutes) {
    if (plainRoutes) {
        out += plainPatternNumberText(x, pattern);
    } else {
        appendPatternNumberText(out, x, pattern);
    }
}

} // namespace talvoren
