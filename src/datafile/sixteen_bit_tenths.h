#pragma once
// The rewrite keeps some values of the records as a count of tenths in 16
// signed bits: the first pass tells of a value that will not fit before the
// finish has to refuse it.

#include <optional>

namespace talvoren {

// Ten times x rounded to a whole number, ties to even, divided by ten again;
// nothing when that count of tenths does not fit 16 signed bits.
std::optional<float> roundTenth16(float x);

} // namespace talvoren
