#pragma once
// The shortest decimal text that reads back as the same binary32 value, as
// std::to_chars writes it (a full stop as decimal mark whatever the locale,
// fixed form unless the exponent form is shorter), for the tables that
// other software reads.

#include <cstddef>
#include <string>

namespace talvoren {

// Room a writer must offer for one text: "-1.1754944e-38" and the like.
inline constexpr std::size_t shortestTextRoom = 32;

// The text of value from `at` on; returns its end. Directions and the
// rounded poles are whole tenths of a degree: those take a short route
// unless plainRoutes is set, every other value (and every value with
// plainRoutes) goes to std::to_chars.
char* putShortestText(char* at, float value, bool plainRoutes);
void appendShortestText(std::string& text, float value, bool plainRoutes);

// The short route alone: the text of value when it is the binary32 value
// nearest k / 10 for a whole k with |k| < 10^6 (then its shortest text is
// k / 10 with at most one decimal), else nullptr and nothing written.
char* putWholeTenthsText(char* at, float value);

// A whole number of tenths as the shortest text of its value: "16.1",
// "-0.5", "360", "0".
char* putTenths(char* at, long tenths);
void appendTenths(std::string& text, long tenths);

} // namespace talvoren
