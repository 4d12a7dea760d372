#pragma once
// The number texts of number_text.h written out once, the obvious way: the
// exact decimal expansion of the binary32 value as a string of digits, cut
// to 16 significant digits and rounded again to 7 as a string, then laid
// out. It is the plain route of the fast writers (TALVOREN_PLAIN_ROUTES=1)
// and shares nothing with them, so that each checks the other.

#include <string>
#include <string_view>

namespace talvoren {

std::string plainNumberText(float x);        // numberText
std::string plainTrimmedNumberText(float x); // trimmedNumberText
std::string plainNumberItemText(float x);    // numberItemText
std::string plainPatternNumberText(float x, std::string_view pattern); // patternNumberText

} // namespace talvoren
