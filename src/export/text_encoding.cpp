/*
 * Turns data texts into Unicode characters and these into forms fit for export: UTF-8 without
 * control characters, XML text, or plain ASCII pieces. Decoding comes first, since plainLowerCase
 * takes a character and xmlEscaped takes text that is already UTF-8.
 */
#include "export/text_encoding.h"

namespace talvoren {

namespace {

bool isControl(char32_t c) { return (c < 32 && c != '\t') || c == 127; }

// The plain letters of U+00C0 to U+00FF, "-" where the character is no letter.
constexpr std::string_view latin1Plain[64] = {
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "o", "-", "o", "u", "u", "u", "u", "y", "th", "ss",
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "o", "-", "o", "u", "u", "u", "u", "y", "th", "y",
};

} // namespace

std::vector<char32_t> dataTextCharacters(std::string_view text)
{
    // The choice holds for the whole text: a single invalid sequence makes every byte be read as
    // code page 850.
    if (isValidUtf8(text))
        return utf8Characters(text);
    std::vector<char32_t> characters;
    characters.reserve(text.size());
    for (char c : text)
        characters.push_back(codePage850Character(static_cast<unsigned char>(c)));
    return characters;
}

std::string utf8FromDataText(const std::string& text)
{
    std::string out;
    for (char32_t c : dataTextCharacters(text))
        appendUtf8(out, isControl(c) ? U' ' : c);
    return out;
}

std::string plainLowerCase(char32_t c)
{
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))
        return std::string(1, static_cast<char>(c));
    if (c >= 'A' && c <= 'Z')
        return std::string(1, static_cast<char>(c - 'A' + 'a'));
    // The table begins at U+00C0, so ç, U+00E7, is entry 39, "c".
    if (c >= 0xC0 && c <= 0xFF)
        return std::string(latin1Plain[c - 0xC0]);
    if (c == 0x0131) // dotless i
        return "i";
    if (c >= 0x0300 && c <= 0x036F) // combining accents
        return "";
    return "-";
}

// Apply this once only: a second pass would turn "&amp;" into "&amp;amp;".
std::string xmlEscaped(const std::string& utf8)
{
    std::string out;
    for (char c : utf8) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace talvoren
