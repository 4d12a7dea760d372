#pragma once
// The DOS code page 850, in which the screen's text font is drawn and in which
// many users' data files were written, and its meeting with UTF-8, in which
// newer data files and every exported text are written.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talvoren {

// The Unicode character of a code page 850 byte; bytes below 128 are ASCII.
char32_t codePage850Character(unsigned char byte);

bool isValidUtf8(std::string_view text);
bool isAscii(std::string_view text);

// The text as UTF-8: itself when it is valid UTF-8, else its bytes read as
// code page 850.
std::string utf8Text(std::string_view text);

// The characters of valid UTF-8 text, in order.
std::vector<char32_t> utf8Characters(std::string_view utf8);

void appendUtf8(std::string& out, char32_t character);

// A text from the data file as the screen's font draws it. Valid UTF-8 with at
// least one character beyond ASCII is turned into code page 850, each
// character the page lacks becoming "?"; every other text is taken as code
// page 850 already and kept byte for byte.
std::string screenTextOf(const std::string& dataText);

} // namespace talvoren
