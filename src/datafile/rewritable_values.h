#pragma once
// What the rewrite can write back of the values the records hold: some it
// keeps as a count of tenths in 16 signed bits, and site numbers it writes
// with seven significant digits. The first pass tells of a value that will
// not come back before the finish has to refuse it.

#include <optional>

namespace talvoren {

// Ten times x rounded to a whole number, ties to even, divided by ten again;
// nothing when that count of tenths does not fit 16 signed bits.
std::optional<float> roundTenth16(float x);

// Whether the text the rewrite writes for x (seven significant digits)
// reads back as x in single precision. 12345678 is a single-precision value,
// but its text 1.234568E+07 reads back as 12345680. The text and its
// reading by their plain routes when plainRoutes is set.
bool readsBackAsItself(float x, bool plainRoutes);

} // namespace talvoren
