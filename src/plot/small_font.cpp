#include "plot/small_font.h"

#include <cstddef>
#include <span>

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

// The glyph's bits from bit 14 down: row i from the top, pixel j from the left.
void drawGlyph(Display& display, std::uint16_t glyph, int x, int y)
{
    for (int i = 0; i < glyphHeightPx; ++i) {
        for (int j = 0; j < glyphWidthPx; ++j) {
            const int bit = (glyphHeightPx - 1 - i) * glyphWidthPx + (glyphWidthPx - 1 - j);
            if ((glyph >> bit & 1u) != 0)
                setPixel(display, x + j, y + i, 1);
        }
    }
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

// Each glyph as its five pixel rows, row i in byte i, each row three bits at
// the top of its byte (the left pixel the highest). Codes 128 to 255 stay
// empty.
const std::array<std::uint64_t, 256> glyphWords = [] {
    std::array<std::uint64_t, 256> words{};
    for (std::size_t code = 0; code < SmallFont.size(); ++code) {
        for (std::size_t i = 0; i < glyphHeightPx; ++i) {
            const unsigned bits = (SmallFont[code] >> ((glyphHeightPx - 1 - i) * glyphWidthPx)) & 7u;
            words[code] |= std::uint64_t{bits << 5} << (8 * i);
        }
    }
    return words;
}();

// A text that stays in one row of cells on the screen, written a pixel row
// at a time: cells are four pixels wide at multiples of four, so two of them
// share each byte, the right one four bits on. Every entry's label is drawn
// so: this saves 12 % of the instructions of the benchmark's first pass
// (callgrind, its 10 MB file) over a pixel at a time.
void drawTextInRow(Display& display, std::string_view text, int x, int y)
{
    const std::size_t firstHalf = x % 8 != 0 ? 1 : 0;
    const std::size_t byteCount = (firstHalf + text.size() + 1) / 2;
    // Only the first byteCount bytes of each row are written and read.
    std::array<std::array<std::uint8_t, screenRowBytes>, glyphHeightPx> rows;
    std::size_t next = 0;
    for (std::size_t k = 0; k < byteCount; ++k) {
        std::uint64_t both = 0;
        if (k > 0 || firstHalf == 0)
            both = glyphWords[static_cast<unsigned char>(text[next++])];
        if (next < text.size())
            both |= glyphWords[static_cast<unsigned char>(text[next++])] >> cellWidthPx;
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i][k] = static_cast<std::uint8_t>(both >> (8 * i));
    }
    for (std::size_t i = 0; i < rows.size(); ++i)
        writeRowBytes(display, y + static_cast<int>(i), x / 8, std::span<const std::uint8_t>(rows[i].data(), byteCount), 1);
}

} // namespace

int drawSmallText(Display& display, std::string_view text, int row, int column)
{
    const int startX = cellWidthPx * column - cellWidthPx;
    int x = startX;
    int y = cellHeightPx * row - cellHeightPx;
    // Column and row on the grid and the text within the row: nothing wraps.
    // The plain routes take every text a pixel at a time.
    if (!display.plainRoutes && column >= 1 && row >= 1 && y < gridHeightPx && text.size() <= static_cast<std::size_t>(gridWidthPx / cellWidthPx) &&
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
