#include "plot/small_font.h"

#include <cstddef>

#include "platform/display.h"

namespace talvoren {

namespace {

constexpr int cellWidthPx = 4;
constexpr int cellHeightPx = 6;
constexpr int gridWidthPx = 640;  // 160 columns
constexpr int gridHeightPx = 198; // 33 rows
constexpr int glyphWidthPx = 3;
constexpr int glyphHeightPx = 5;

std::uint16_t glyphOf(unsigned char code)
{
    return code < SmallFont.size() ? SmallFont[code] : std::uint16_t{0};
}

// Pixel rows from the top, three bits each, the left pixel the highest bit:
// the glyph is the pattern of one block of pixels.
void drawGlyph(Display& display, std::uint16_t glyph, int x, int y)
{
    if (glyph != 0)
        setPixelBlock(display, x, y, glyph, glyphWidthPx, glyphHeightPx);
}

} // namespace

// Octal, one digit per pixel row from the top: 4 the left pixel, 2 the
// middle, 1 the right. The small letters repeat the capitals.
const std::array<std::uint16_t, 128> SmallFont = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0-15
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 16-31
    000000, 022202, 055000, 057575, 024712, 041241, 022457, 022000, // 32-39
    012221, 042224, 052725, 002720, 000012, 000700, 000020, 001224, // 40-47
    025552, 026227, 061247, 061216, 012471, 074617, 034757, 071222, // 48-55
    075757, 075716, 002020, 002024, 012421, 007070, 042124, 071202, // 56-63
    025774, 025755, 065656, 034443, 065556, 074647, 074644, 034553, // 64-71
    055755, 072227, 011552, 045655, 044447, 057555, 015754, 075557, // 72-79
    075744, 075572, 065655, 034216, 072222, 055557, 055552, 055575, // 80-87
    055255, 055222, 071247, 032223, 004221, 062226, 025000, 000007, // 88-95
    021000, 025755, 065656, 034443, 065556, 074647, 074644, 034553, // 96-103
    055755, 072227, 011552, 045655, 044447, 057555, 015754, 075557, // 104-111
    075744, 075572, 065655, 034216, 072222, 055557, 055552, 055575, // 112-119
    055255, 055222, 071247, 012621, 022222, 042324, 070000, 000000, // 120-127
};

int drawSmallText(Display& display, std::string_view text, int row, int column)
{
    const int startX = cellWidthPx * column - cellWidthPx;
    int x = startX;
    int y = cellHeightPx * row - cellHeightPx;
    for (char character : text) {
        const std::uint16_t glyph = glyphOf(static_cast<unsigned char>(character));
        if (x >= gridWidthPx) {
            x = startX;
            row = row + 1;
            y = cellHeightPx * row - cellHeightPx;
        }
        if (y >= gridHeightPx) {
            row = 1;
            y = 0;
        }
        drawGlyph(display, glyph, x, y);
        x = x + cellWidthPx;
    }
    return row + 1;
}

} // namespace talvoren
