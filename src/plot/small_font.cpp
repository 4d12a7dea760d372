#include "plot/small_font.h"

#include <bit>
#include <cstddef>
#include <cstring>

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

// The number of 1 bits of each byte value.
constexpr auto bitCounts = [] {
    std::array<std::uint8_t, 256> counts{};
    for (std::size_t v = 1; v < counts.size(); ++v)
        counts[v] = static_cast<std::uint8_t>(counts[v / 2] + (v & 1u));
    return counts;
}();

// Each glyph as its five pixel rows, each row three bits at the top of a
// byte (the left pixel the highest): a cell that starts a byte takes the
// row as it is, a cell in the second half of a byte takes it four bits on.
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

// Each glyph's five rows as one word, row i in byte i: two glyphs that
// share a byte combine in one step, the right one four bits on, since the
// rows fill only the top three bits of their bytes.
const std::array<std::uint64_t, 256> glyphWords = [] {
    std::array<std::uint64_t, 256> words{};
    for (std::size_t code = 0; code < words.size(); ++code) {
        for (std::size_t i = 0; i < glyphHeightPx; ++i)
            words[code] |= std::uint64_t{glyphRows[code][i]} << (8 * i);
    }
    return words;
}();

std::uint64_t glyphWordOf(char character) { return glyphWords[static_cast<unsigned char>(character)]; }

// The count of set bits, in a few shifts and one multiply: without the
// processor's own instruction, which the baseline of the platform lacks,
// std::popcount becomes a library call.
constexpr std::uint64_t bitsSetIn(std::uint64_t word)
{
    word -= (word >> 1) & 0x5555555555555555u;
    word = (word & 0x3333333333333333u) + ((word >> 2) & 0x3333333333333333u);
    word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return (word * 0x0101010101010101u) >> 56;
}
static_assert(bitsSetIn(0) == 0 && bitsSetIn(~std::uint64_t{0}) == 64 && bitsSetIn(0x8000000000000101u) == 3);

// Bytes of one pixel row ORed into the screen from pixels on, with the
// bookkeeping of setPixel for every pixel set: one change per pixel that was
// 0, every set pixel in the afterglow. Eight bytes at a time where they
// reach; the order of the bytes within a word counts for nothing here.
void orRow(std::uint8_t* pixels, std::uint8_t* glow, const std::uint8_t* bits, std::size_t count,
           std::uint64_t& changes)
{
    std::size_t k = 0;
    for (; k + sizeof(std::uint64_t) <= count; k += sizeof(std::uint64_t)) {
        std::uint64_t row = 0;
        std::uint64_t before = 0;
        std::uint64_t lit = 0;
        std::memcpy(&row, bits + k, sizeof row);
        std::memcpy(&before, pixels + k, sizeof before);
        std::memcpy(&lit, glow + k, sizeof lit);
        changes += bitsSetIn(row & ~before);
        before |= row;
        lit |= row;
        std::memcpy(pixels + k, &before, sizeof before);
        std::memcpy(glow + k, &lit, sizeof lit);
    }
    for (; k < count; ++k) {
        const std::uint8_t before = pixels[k];
        pixels[k] = static_cast<std::uint8_t>(before | bits[k]);
        changes += bitCounts[static_cast<std::uint8_t>(bits[k] & ~before)];
        glow[k] = static_cast<std::uint8_t>(glow[k] | bits[k]);
    }
}

// A text that stays in one row of cells on the screen: cells are four
// pixels wide at multiples of four, so two of them share each byte and are
// ORed in together. The text's five pixel rows are gathered first, byte by
// byte from the byte of x, and then written a screen row at a time.
void drawTextInRow(Display& display, std::string_view text, int x, int y)
{
    // Whether the first cell is the right half of its byte.
    const std::size_t firstHalf = x % 8 != 0 ? 1 : 0;
    const std::size_t byteCount = (firstHalf + text.size() + 1) / 2;
    // Left unset beyond byteCount, which is all that is read: clearing the
    // whole of it would cost more than a short label's drawing.
    std::array<std::array<std::uint8_t, screenRowBytes>, glyphHeightPx> rows;
    std::size_t next = 0;
    for (std::size_t k = 0; k < byteCount; ++k) {
        std::uint64_t both = 0;
        if (k > 0 || firstHalf == 0)
            both = glyphWordOf(text[next++]);
        if (next < text.size())
            both |= glyphWordOf(text[next++]) >> cellWidthPx;
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i][k] = static_cast<std::uint8_t>(both >> (8 * i));
    }
    std::size_t index = static_cast<std::size_t>(y * screenRowBytes + x / 8);
    std::uint64_t changes = 0;
    for (const auto& row : rows) {
        orRow(display.pixels.data() + index, display.afterglow.data() + index, row.data(), byteCount, changes);
        index += screenRowBytes;
    }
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
