/*
 * Converts between code page 850 bytes, UTF-8 and Unicode characters, and decides which of the two
 * encodings a text is in. Nothing marks the encoding, so the test is whether the bytes form UTF-8
 * sequences; a text that fails it is taken as code page 850. One table serves both directions, by
 * index from byte to character and by search back. utf8Text leads towards exports and screenTextOf
 * towards the screen font, both returning ASCII unchanged after a quick test.
 */
#include "platform/code_page_850.h"

#include <array>
#include <cstring>

namespace talvoren {

namespace {

// Unicode characters of the code page 850 bytes 128 to 255.
constexpr std::array<std::uint16_t, 128> codePage850 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C,
    0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6,
    0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// Length of the UTF-8 sequence that starts with this byte; 0 when no
// sequence starts with it.
std::size_t sequenceLength(unsigned char c)
{
    if (c < 0x80) return 1;
    // 0x80 to 0xBF only continue a sequence, and 0xC0 and 0xC1 could only start overlong forms of
    // ASCII, so all of these fall through to 0.
    if (c >= 0xC2 && c <= 0xDF) return 2;
    if ((c >> 4) == 0xE) return 3;
    // Lead bytes from 0xF5 up would stand for values beyond U+10FFFF, the last Unicode character.
    if (c >= 0xF0 && c <= 0xF4) return 4;
    return 0;
}

unsigned char codePage850Byte(char32_t character)
{
    if (character < 0x80)
        return static_cast<unsigned char>(character);
    // A character's place in the table gives its byte: é, U+00E9, is entry 2 and so byte 0x82.
    for (std::size_t k = 0; k < codePage850.size(); ++k) {
        if (codePage850[k] == character)
            return static_cast<unsigned char>(0x80 + k);
    }
    return '?';
}

} // namespace

char32_t codePage850Character(unsigned char byte) { return byte < 0x80 ? byte : codePage850[byte - 0x80u]; }

// An empty text counts as valid. A lone 0x82, é in code page 850, does not, because no sequence
// starts with it.
bool isValidUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t length = sequenceLength(static_cast<unsigned char>(text[i]));
        // Checked before the continuation bytes are read, so a sequence cut off by the end of the
        // text is refused without reading past it.
        if (length == 0 || i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

std::vector<char32_t> utf8Characters(std::string_view utf8)
{
    std::vector<char32_t> characters;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto first = static_cast<unsigned char>(utf8[i]);
        std::size_t length = sequenceLength(first);
        if (length == 0 || i + length > utf8.size())
            length = 1; // not UTF-8: callers check first; never read past the end
        // The mask strips the length bits from the lead byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four. For C3 A9 the lead leaves 3, and 3 * 64 + 0x29 gives 0xE9, é.
        char32_t character = length == 1 ? first : first & (0x7Fu >> length);
        for (std::size_t k = 1; k < length; ++k)
            character = (character << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
        characters.push_back(character);
        i += length;
    }
    return characters;
}

// Each continuation byte carries six bits, the highest group going first. The box line U+2502
// takes the three-byte branch and becomes E2 94 82.
void appendUtf8(std::string& out, char32_t character)
{
    if (character < 0x80) {
        out += static_cast<char>(character);
    } else if (character < 0x800) {
        out += static_cast<char>(0xC0 | (character >> 6));
        out += static_cast<char>(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        out += static_cast<char>(0xE0 | (character >> 12));
        out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (character & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (character >> 18));
        out += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (character & 0x3F));
    }
}

bool isAscii(std::string_view text)
{
    // Eight bytes at a time: the tables ask this of every text of every row.
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word = 0;
        // Copying avoids an unaligned read. The byte order of the machine does not matter, as the
        // mask tests the top bit of all eight bytes alike.
        std::memcpy(&word, text.data() + at, 8);
        if ((word & 0x8080808080808080u) != 0)
            return false;
    }
    // The last bytes, seven at most, are too few for a word and are tested singly.
    for (; at < text.size(); ++at) {
        if (static_cast<unsigned char>(text[at]) >= 0x80)
            return false;
    }
    return true;
}

std::string utf8Text(std::string_view text)
{
    // Most texts are ASCII: they are their own UTF-8.
    if (isAscii(text) || isValidUtf8(text))
        return std::string(text);
    std::string out;
    // Only a first estimate: accented letters take two bytes and box characters three, and the
    // string grows if that is not enough.
    out.reserve(text.size() + text.size() / 2);
    for (char c : text)
        appendUtf8(out, codePage850Character(static_cast<unsigned char>(c)));
    return out;
}

std::string screenTextOf(const std::string& dataText)
{
    if (isAscii(dataText) || !isValidUtf8(dataText))
        return dataText;
    std::string screenText;
    // One byte comes out per character, so the result's length is the number of text cells it
    // fills. A combining accent is a character of its own and turns into a separate "?".
    for (char32_t character : utf8Characters(dataText))
        screenText += static_cast<char>(codePage850Byte(character));
    return screenText;
}

} // namespace talvoren
