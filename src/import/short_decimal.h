#pragma once
// The usual number cell of a table, "-26.8" or "323.94", read without the
// general conversion: a sign, digits and a point.

#include <string_view>

namespace talvoren {

// When text is an optional minus sign, one or more digits and, optionally,
// a point followed by one or more digits, seven digits in all at most:
// value is std::from_chars's binary32 value of it and the result true.
// Otherwise false, and value is left as it was.
bool readShortDecimal(std::string_view text, float& value);

} // namespace talvoren
