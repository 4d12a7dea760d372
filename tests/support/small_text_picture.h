#pragma once
// What a text in the 3 by 5 small font looks like on the screen, put
// together from glyph pictures written out here, so that a test of a list
// label or header does not take its expected pixels from the drawing it
// checks.

#include <string_view>

#include "test_support.h"

namespace talvoren::testing {

// The lit pixels of text drawn from small-font row `row` and column
// `column` (both from 1; a cell is 4 pixels wide and 6 high, the glyph in its
// top-left 3 by 5): a text that runs past column 160 goes on one row lower
// at the same column. Knows the blank, digits, '.', '-', '+' and the
// capitals of the list; fails the test on any other character, and on a
// text that would run past row 33.
PixelSet smallTextPicture(std::string_view text, int row, int column);

} // namespace talvoren::testing
