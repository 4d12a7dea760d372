#pragma once
// The conversion of a number text of the data-file format to a value.

#include <string_view>

namespace talvoren {

// The number at the start of text, as a double: blanks, tabs, CR and LF are
// ignored anywhere; optional sign; up to 18 significant digits with at most
// one decimal point; optional E or D exponent; the &H, &O and & integer forms
// and a trailing type mark (!, #, %, &). No digits gives +0, and a minus sign
// never gives -0. Stops the run with "Overflow" (no file named) beyond the
// double range.
double numberFromText(std::string_view text);

// value rounded to the nearest single-precision value, ties to even; a zero
// result is +0. Stops the run with "Overflow" (no file named) when the
// rounding would give an infinity, so that no infinity enters the
// computations.
float singleFromNumber(double value);

} // namespace talvoren
