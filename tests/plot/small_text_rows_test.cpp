// Small text written a screen row at a time against the font's rule, one
// setPixel per lit bit of each glyph: the same screen and afterglow for
// every column, both halves of a byte, every length up to the screen's edge
// and wrapping past it; and the plain routes against the rule as well.

#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/display.h"
#include "plot/small_font.h"

namespace talvoren {
namespace {

// The glyphs of text by the rule, each a 3 by 5 block in its 4 by 6 cell,
// for a text that does not wrap.
void drawGlyphsByRule(Display& display, const std::string& text, int row, int column)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto code = static_cast<unsigned char>(text[i]);
        const std::uint16_t glyph = code < SmallFont.size() ? SmallFont[code] : std::uint16_t{0};
        const int x = 4 * (column + static_cast<int>(i)) - 4;
        for (int bit = 14; bit >= 0; --bit) {
            if ((glyph >> bit & 1u) != 0)
                setPixel(display, x + 2 - bit % 3, 6 * row - 6 + 4 - bit / 3, 1);
        }
    }
}

// Every code from 0 to 255 in turn, blanks among them.
std::string variedText(std::size_t length, std::size_t start)
{
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text += static_cast<char>((start + 37 * i) % 256);
    return text;
}

std::unique_ptr<Display> speckledScreen()
{
    auto display = std::make_unique<Display>();
    for (int y = 0; y < screenHeightPx; y += 3)
        for (int x = y % 4; x < screenWidthPx; x += 3)
            setPixel(*display, x, y, 1);
    clearAfterglow(*display);
    return display;
}

TEST(SmallTextRows, MatchTheRuleOnEveryColumnAndLength)
{
    const int rows[] = {1, 2, 17, 32, 33};
    const std::size_t lengths[] = {0, 1, 2, 3, 7, 8, 15, 16, 17, 18, 31, 32, 33, 40, 159, 160};
    auto byRows = speckledScreen();
    auto byRule = speckledScreen();
    auto byPlainRoutes = speckledScreen();
    byPlainRoutes->plainRoutes = true;
    std::size_t start = 0;
    for (const int row : rows) {
        for (int column = 1; column <= 160; ++column) {
            for (const std::size_t length : lengths) {
                if (column - 1 + static_cast<int>(length) > 160)
                    continue; // would wrap: not the one-row case
                const std::string text = variedText(length, start++);
                EXPECT_EQ(drawSmallText(*byRows, text, row, column), row + 1);
                drawGlyphsByRule(*byRule, text, row, column);
                EXPECT_EQ(drawSmallText(*byPlainRoutes, text, row, column), row + 1);
                ASSERT_EQ(byRows->pixels, byRule->pixels) << row << "," << column << " length " << length;
                ASSERT_EQ(byPlainRoutes->pixels, byRule->pixels) << row << "," << column << " length " << length;
                ASSERT_EQ(byRows->afterglow, byRule->afterglow) << row << "," << column << " length " << length;
            }
        }
    }
}

// A text that runs past pixel 640 goes on one row lower at the call's
// column: each row of it matches the rule drawn for its piece alone.
TEST(SmallTextRows, WrappedTextMatchesItsPieces)
{
    // Columns whose pieces all fit above the bottom of the grid.
    for (int column = 100; column <= 157; column += 3) {
        auto byRows = speckledScreen();
        auto byRule = speckledScreen();
        const std::string text = variedText(90, static_cast<std::size_t>(column));
        const auto room = static_cast<std::size_t>(161 - column);
        const int rowsTaken = static_cast<int>((text.size() + room - 1) / room);
        EXPECT_EQ(drawSmallText(*byRows, text, 5, column), 5 + rowsTaken);
        for (std::size_t first = 0; first < text.size(); first += room)
            drawGlyphsByRule(*byRule, text.substr(first, room), 5 + static_cast<int>(first / room), column);
        ASSERT_EQ(byRows->pixels, byRule->pixels) << column;
    }
}

} // namespace
} // namespace talvoren
