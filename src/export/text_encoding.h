#pragma once
// Texts from data files are bytes; many were written with the DOS code page
// 850. Where a text must be Unicode (an SVG figure, a CSV or MagIC table),
// valid UTF-8 is kept and anything else is read as code page 850.

#include <string>
#include <string_view>
#include <vector>

#include "platform/code_page_850.h"

namespace talvoren {

// The characters of a data text: its UTF-8 when it is valid UTF-8, else its
// code page 850 bytes.
std::vector<char32_t> dataTextCharacters(std::string_view text);
// UTF-8 text for the bytes; control characters other than tab become blanks.
std::string utf8FromDataText(const std::string& text);
// &, <, >, " and ' as XML entities.
std::string xmlEscaped(const std::string& utf8);

// A letter or digit as plain lower-case ASCII: accented Latin letters lose
// their accents (ã gives "a", ç "c", ß "ss"). Empty for a combining accent,
// which belongs to the letter before it; "-" for anything else, which
// separates words.
std::string plainLowerCase(char32_t character);

} // namespace talvoren
