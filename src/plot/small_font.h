#pragma once
// The program's own 3 by 5 pixel font in 4 by 6 pixel cells: 160 columns by
// 33 rows over the graphics screen. It only sets pixels, never clears them.

#include <array>
#include <cstdint>
#include <string_view>

namespace talvoren {

struct Display;

// One 15-bit glyph per code 0 to 127: five rows of three bits, the top row in
// bits 14 to 12, the left pixel the highest bit of its row.
extern const std::array<std::uint16_t, 128> SmallFont;

// Draws text from cell (row, column), counted from 1, wrapping at pixel 640
// across (back to the call's column, one row down) and at 198 down (to row 1).
// Codes 128 to 255 draw nothing. Returns the row below the last character drawn.
int drawSmallText(Display& display, std::string_view text, int row, int column);

} // namespace talvoren
