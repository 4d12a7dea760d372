#pragma once
// Texts from data files are bytes; many were written with the DOS code page
// 850. Where a text must be Unicode (an SVG figure), valid UTF-8 is kept and
// anything else is read as code page 850.

#include <string>

namespace talvoren {

bool isValidUtf8(const std::string& text);
// UTF-8 text for the bytes; control characters other than tab become blanks.
std::string utf8FromDataText(const std::string& text);
// &, <, >, " and ' as XML entities.
std::string xmlEscaped(const std::string& utf8);

} // namespace talvoren
