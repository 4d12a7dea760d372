// The rules of the items, a character at a time. Only the scanner's
// peekByte and takeByte are shared with the fast routes: the next character
// and the taking of it, with the counting of lines.
#include "datafile/plain_items.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "datafile/field_scanner.h"
#include "datafile/number_conversion.h"
#include "datafile/scanner_bytes.h"
#include "platform/run_stop.h"

namespace talvoren::plainRoute {

namespace {

using scannerDetail::endOfDataByte;
using scannerDetail::peekByte;
using scannerDetail::takeByte;

[[noreturn]] void stopPastEnd(const FieldScanner& scanner)
{
    stopRun("Input past end of file", scanner.fileName, scanner.line);
}

// Blanks before an item; the end of the data there stops the run.
void startItem(FieldScanner& scanner)
{
    while (peekByte(scanner) == ' ')
        takeByte(scanner);
    if (peekByte(scanner) == endOfDataByte)
        stopPastEnd(scanner);
}

// A CR that ends a line takes the LF of a CR LF pair with it.
void takeLineFeedAfterCr(FieldScanner& scanner)
{
    if (peekByte(scanner) == '\n')
        takeByte(scanner);
}

// After a quoted text and after a number ended by a blank: blanks, then a
// comma or a CR (with its LF) is taken; anything else stays for the next item.
void takeTail(FieldScanner& scanner)
{
    while (peekByte(scanner) == ' ')
        takeByte(scanner);
    const int c = peekByte(scanner);
    if (c == ',') {
        takeByte(scanner);
    } else if (c == '\r') {
        takeByte(scanner);
        takeLineFeedAfterCr(scanner);
    }
}

// The characters of an item up to its end: a comma, a CR that does not
// directly follow a LF (a CR that does is dropped), or, for a number, a
// blank; or the end of the data. LFs and NULs are dropped; a LF is kept
// for a number, whose conversion passes over it.
std::string collectItem(FieldScanner& scanner, bool number)
{
    std::string collected;
    bool afterLineFeed = false;
    for (int c = peekByte(scanner); c != endOfDataByte; c = peekByte(scanner)) {
        takeByte(scanner);
        if (c == ',')
            break;
        if (c == ' ' && number) {
            takeTail(scanner);
            break;
        }
        if (c == '\r') {
            if (afterLineFeed) {
                afterLineFeed = false;
                continue;
            }
            takeLineFeedAfterCr(scanner);
            break;
        }
        if (c == '\n') {
            if (number)
                collected += '\n';
            afterLineFeed = true;
            continue;
        }
        afterLineFeed = false;
        if (c != '\0')
            collected += static_cast<char>(c);
    }
    return collected;
}

// An unquoted text's value: blanks and tabs in front dropped; then either
// the text up to a quote after a quote, or the rest without blanks behind.
std::string unquotedTextValue(const std::string& collected)
{
    std::size_t first = 0;
    while (first < collected.size() && (collected[first] == ' ' || collected[first] == '\t'))
        ++first;
    if (first < collected.size() && collected[first] == '"') {
        const std::size_t close = collected.find('"', first + 1);
        return collected.substr(first + 1, close == std::string::npos ? std::string::npos : close - first - 1);
    }
    std::size_t last = collected.size();
    while (last > first && collected[last - 1] == ' ')
        --last;
    return collected.substr(first, last - first);
}

// A quoted text after its opening quote: up to the closing quote or the end
// of the data; NULs are dropped, line ends kept.
std::string quotedTextValue(FieldScanner& scanner)
{
    std::string text;
    for (int c = peekByte(scanner); c != endOfDataByte; c = peekByte(scanner)) {
        takeByte(scanner);
        if (c == '"') {
            takeTail(scanner);
            break;
        }
        if (c != '\0')
            text += static_cast<char>(c);
    }
    return text;
}

bool isIgnored(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

int capital(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

double convertedOrOverflow(const std::string& text)
{
    const double value = std::strtod(text.c_str(), nullptr);
    if (std::isinf(value))
        stopRun("Overflow");
    return value;
}

// The digits of an integer form after its ampersand: &H hexadecimal, &O or
// a bare & octal, as a hexadecimal text for the C library's correctly
// rounded conversion.
double integerFormValue(const std::string& characters, std::size_t at)
{
    int base = 8;
    if (at < characters.size() && (capital(characters[at]) == 'H' || capital(characters[at]) == 'O')) {
        base = capital(characters[at]) == 'H' ? 16 : 8;
        ++at;
    }
    std::string bits; // the digits as binary digits
    for (; at < characters.size(); ++at) {
        const int c = capital(characters[at]);
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0 || digit >= base)
            break;
        for (int bit = base == 16 ? 3 : 2; bit >= 0; --bit)
            bits += (digit >> bit & 1) != 0 ? '1' : '0';
    }
    const std::size_t one = bits.find('1');
    if (one == std::string::npos)
        return 0.0;
    bits = bits.substr(one);
    bits.insert(0, (4 - bits.size() % 4) % 4, '0');
    std::string hex = "0x";
    for (std::size_t k = 0; k < bits.size(); k += 4)
        hex += "0123456789ABCDEF"[std::stoi(bits.substr(k, 4), nullptr, 2)];
    return convertedOrOverflow(hex);
}

} // namespace

double numberFromText(std::string_view text)
{
    // Blanks, tabs, CRs and LFs count nowhere.
    std::string characters;
    for (const char c : text)
        if (!isIgnored(static_cast<unsigned char>(c)))
            characters += c;
    std::size_t at = 0;
    if (at < characters.size() && characters[at] == '&')
        return integerFormValue(characters, at + 1);
    bool negative = false;
    if (at < characters.size() && (characters[at] == '+' || characters[at] == '-'))
        negative = characters[at++] == '-';
    // Up to 18 significant digits; leading zeros only move the point, more
    // digits in front of the point count for their place, those behind it
    // are dropped.
    std::string digits;
    long long power = 0;
    bool point = false;
    for (; at < characters.size(); ++at) {
        const char c = characters[at];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            break;
        if (digits.empty() && c == '0') {
            if (point)
                --power;
            continue;
        }
        if (digits.size() < 18) {
            digits += c;
            if (point)
                --power;
        } else if (!point) {
            ++power;
        }
    }
    if (at < characters.size() && (capital(characters[at]) == 'E' || capital(characters[at]) == 'D')) {
        ++at;
        bool negativeExponent = false;
        if (at < characters.size() && (characters[at] == '+' || characters[at] == '-'))
            negativeExponent = characters[at++] == '-';
        long long exponent = 0;
        for (; at < characters.size() && characters[at] >= '0' && characters[at] <= '9'; ++at)
            if (exponent < 100000)
                exponent = exponent * 10 + (characters[at] - '0');
        power += negativeExponent ? -exponent : exponent;
    }
    if (digits.empty())
        return 0.0;
    power = std::max(-100000LL, std::min(100000LL, power));
    const double magnitude = convertedOrOverflow(digits + "e" + std::to_string(power));
    if (magnitude == 0.0)
        return 0.0; // no minus sign gives a negative zero
    return negative ? -magnitude : magnitude;
}

void readText(FieldScanner& scanner, std::string* out, std::size_t limit)
{
    startItem(scanner);
    std::string value;
    if (peekByte(scanner) == '"') {
        takeByte(scanner);
        value = quotedTextValue(scanner);
    } else {
        value = unquotedTextValue(collectItem(scanner, false));
    }
    if (out != nullptr)
        out->append(value.substr(0, limit));
}

float readNumber(FieldScanner& scanner, bool keepValue, bool* plain)
{
    startItem(scanner);
    const long itemLine = scanner.line;
    const std::string text = collectItem(scanner, true);
    if (plain != nullptr)
        *plain = isPlainNumberText(text);
    try {
        const float value = singleFromNumber(numberFromText(text));
        return keepValue ? value : 0.0f;
    } catch (RunStop& stop) {
        stop.fileName = scanner.fileName;
        stop.line = itemLine;
        throw;
    }
}

void skipItems(FieldScanner& scanner, std::string_view layout)
{
    for (const char item : layout) {
        if (item == 'n')
            readNumber(scanner, false);
        else
            readText(scanner, nullptr, 0);
    }
}

std::string readDegreesText(FieldScanner& scanner)
{
    const auto next = [&] {
        const int c = peekByte(scanner);
        if (c == endOfDataByte)
            stopPastEnd(scanner);
        takeByte(scanner);
        return static_cast<char>(c);
    };
    char c = next();
    while (c == ' ')
        c = next();
    std::string text(1, c);
    do {
        c = next();
        text += c;
    } while (c != ',');
    return text;
}

} // namespace talvoren::plainRoute
