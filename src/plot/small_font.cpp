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

// Pixel rows from the top, three bits each, the left pixel the highest bit:
// the glyph is the pattern of one block of pixels.
std::uint16_t glyphOf(unsigned char code)
{
    return code < SmallFont.size() ? SmallFont[code] : std::uint16_t{0};
}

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

namespace {

// Each glyph as its five pixel rows, each row three bits at the top of a
// byte (the left pixel the highest): a cell that starts a byte takes the
// row as it is, a cell in the second half of a byte takes it four bits on.
// The number of 1 bits of each byte value.
constexpr auto bitCounts = [] {
    std::array<std::uint8_t, 256> counts{};
    for (std::size_t v = 1; v < counts.size(); ++v)
        counts[v] = static_cast<std::uint8_t>(counts[v / 2] + (v & 1u));
    return counts;
}();

using GlyphRows = std::array<std::uint8_t, glyphHeightPx>;

// Codes 128 to 255 draw nothing: their rows stay empty.
const std::array<GlyphRows, 256> glyphRows = [] {
    std::array<GlyphRows, 256> rows{};
    for (std::size_t code = 0; code < SmallFont.size(); ++code) {
        for (int i = 0; i < glyphHeightPx; ++i) {
            const unsigned bits = (SmallFont[code] >> ((glyphHeightPx - 1 - i) * glyphWidthPx)) & 7u;
            rows[code][static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bits << 5);
        }
    }
    return rows;
}();

// Five rows of pixels ORed into the screen from byte index down, with the
// bookkeeping of setPixel for every pixel set: one change per pixel that was
// 0, every set pixel in the afterglow. Empty rows change nothing.
void orRows(Display& display, std::size_t index, const GlyphRows& rows, std::uint64_t& changes)
{
    for (std::size_t i = 0; i < rows.size(); ++i, index += screenRowBytes) {
        const std::uint8_t bits = rows[i];
        const std::uint8_t before = display.pixels[index];
        display.pixels[index] = static_cast<std::uint8_t>(before | bits);
        changes += bitCounts[static_cast<std::uint8_t>(bits & ~before)];
        display.afterglow[index] = static_cast<std::uint8_t>(display.afterglow[index] | bits);
    }
}

GlyphRows shiftedRows(const GlyphRows& rows, int shift)
{
    GlyphRows shifted{};
    for (std::size_t i = 0; i < rows.size(); ++i)
        shifted[i] = static_cast<std::uint8_t>(rows[i] >> shift);
    return shifted;
}

// A text that stays in one row of cells on the screen: cells are four
// pixels wide at multiples of four, so two of them share each byte and are
// ORed in together.
void drawTextInRow(Display& display, std::string_view text, int x, int y)
{
    std::size_t index = static_cast<std::size_t>(y * screenRowBytes + x / 8);
    std::size_t next = 0;
    std::uint64_t changes = 0;
    if (x % 8 != 0 && next < text.size()) {
        const GlyphRows& rows = glyphRows[static_cast<unsigned char>(text[next++])];
        orRows(display, index++, shiftedRows(rows, cellWidthPx), changes);
    }
    for (; next + 1 < text.size(); next += 2, ++index) {
        const GlyphRows& left = glyphRows[static_cast<unsigned char>(text[next])];
        const GlyphRows& right = glyphRows[static_cast<unsigned char>(text[next + 1])];
        GlyphRows both{};
        for (std::size_t i = 0; i < both.size(); ++i)
            both[i] = static_cast<std::uint8_t>(left[i] | right[i] >> cellWidthPx);
        orRows(display, index, both, changes);
    }
    if (next < text.size())
        orRows(display, index, glyphRows[static_cast<unsigned char>(text[next])], changes);
    display.changeCount += changes;
}

} // namespace

int drawSmallText(Display& display, std::string_view text, int row, int column)
{
    const int startX = cellWidthPx * column - cellWidthPx;
    int x = startX;
    int y = cellHeightPx * row - cellHeightPx;
    // Column and row on the grid and the text within the row: nothing wraps.
    if (column >= 1 && row >= 1 && y < gridHeightPx && text.size() <= static_cast<std::size_t>(gridWidthPx / cellWidthPx) &&
        startX + cellWidthPx * static_cast<int>(text.size()) <= gridWidthPx) {
        drawTextInRow(display, text, startX, y);
        return row + 1;
    }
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
