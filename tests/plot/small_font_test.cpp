// The 3 by 5 font: cell placement, the two wrap tests, the returned row and
// a few glyphs pixel by pixel.

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/display.h"
#include "test_support.h"
#include "plot/small_font.h"

namespace talvoren {
namespace {

using testing::litPixels;
using testing::Pixel;
using testing::PixelSet;

// The pixels of a glyph picture ('#' lit) with its top-left corner at (x, y).
PixelSet picture(const std::vector<std::string>& rows, int x, int y)
{
    // Row index i moves down in y and character index j moves right in x, so the '#' in row 2,
    // character 0 of a picture placed at (632, 6) becomes pixel (632, 8).
    PixelSet set;
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j < rows[i].size(); ++j)
            if (rows[i][j] == '#')
                set.insert({x + static_cast<int>(j), y + static_cast<int>(i)});
    return set;
}

// Takes a by value, so the caller's set stays as it was. A pixel lit in both sets is held once,
// which lets overlapping glyphs be compared with the screen.
PixelSet unite(PixelSet a, const PixelSet& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

const std::vector<std::string> dash{"...", "...", "###", "...", "..."};

TEST(DrawSmallText, GreaterThanAtRowFourColumnEightyNine)
{
    Display display;
    // A cell is 4 pixels wide and 6 high, so column 89 starts at x = 4 * 89 - 4 = 352 and row 4 at
    // y = 6 * 4 - 6 = 18. The result is the row after the last one written.
    EXPECT_EQ(drawSmallText(display, ">", 4, 89), 5);
    EXPECT_EQ(litPixels(display), (PixelSet{{352, 18}, {353, 19}, {354, 20}, {353, 21}, {352, 22}}));
}

TEST(DrawSmallText, WrapsBackToTheCallsColumnOneRowLower)
{
    Display display;
    // Columns 159 and 160 take two characters; the third would stand at 161.
    EXPECT_EQ(drawSmallText(display, "---", 2, 159), 4);
    // The third dash returns to x = 632, the start of column 159, and not to x = 0; its row 3
    // starts at y = 12.
    const PixelSet expected = unite(unite(picture(dash, 632, 6), picture(dash, 636, 6)), picture(dash, 632, 12));
    EXPECT_EQ(litPixels(display), expected);
}

TEST(DrawSmallText, RowsBelowTheGridDrawInRowOne)
{
    struct Case {
        int row;
        int column;
        std::string text;
        int returned;
        PixelSet lit;
    };
    const std::vector<Case> cases{
        {34, 1, "-", 2, picture(dash, 0, 0)},
        {40, 3, "-", 2, picture(dash, 8, 0)},
        {33, 1, "-", 34, picture(dash, 0, 192)},
        // Wrapping out of row 33 lands in row 1 at the call's column.
        {33, 160, "--", 2, unite(picture(dash, 636, 192), picture(dash, 636, 0))},
    };
    for (const Case& c : cases) {
        // A fresh screen for each case: small text only adds pixels, so those of an earlier case
        // would stay lit and spoil the comparison.
        Display display;
        EXPECT_EQ(drawSmallText(display, c.text, c.row, c.column), c.returned) << c.row << "," << c.column;
        EXPECT_EQ(litPixels(display), c.lit) << c.row << "," << c.column;
    }
}

TEST(DrawSmallText, EmptyTextDrawsNothingAndReturnsTheNextRow)
{
    // With no character to place, the row is not brought back to 1: row 34 gives 35 here, while a
    // dash at row 34 gives 2.
    for (int row : {1, 17, 33, 34, 41}) {
        Display display;
        EXPECT_EQ(drawSmallText(display, "", row, 90), row + 1);
        EXPECT_TRUE(litPixels(display).empty());
    }
}

TEST(DrawSmallText, BlanksClearNothingAndTextsMerge)
{
    Display display;
    // Lights the whole of the two cells that the blanks cover, gaps between glyphs included.
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 6; ++y)
            setPixel(display, x, y, 1);
    const PixelSet before = litPixels(display);
    drawSmallText(display, "  ", 1, 1);
    EXPECT_EQ(litPixels(display), before);

    Display merged;
    drawSmallText(merged, "-", 3, 3);
    drawSmallText(merged, "|", 3, 3);
    const std::vector<std::string> bar{".#.", ".#.", ".#.", ".#.", ".#."};
    // The dash and the bar share pixel (9, 14), which has to stay lit after the second call.
    EXPECT_EQ(litPixels(merged), unite(picture(dash, 8, 12), picture(bar, 8, 12)));
}

TEST(DrawSmallText, CodesFromOneTwentyEightDrawNothingButTakeTheirCell)
{
    Display display;
    // The three high codes take columns 1 to 3, so the dash stands in column 4, at x = 12. A hex
    // escape runs on through any hex digit, so the character after \xff must not be one.
    EXPECT_EQ(drawSmallText(display, "\x80\xc7\xff-", 1, 1), 2);
    EXPECT_EQ(litPixels(display), picture(dash, 12, 0));
}

// Glyphs of the table, each as the picture it should draw.
TEST(SmallFont, GlyphsDrawTheirPictures)
{
    const std::vector<std::pair<char, std::vector<std::string>>> glyphs{
        {'A', {".#.", "#.#", "###", "#.#", "#.#"}},
        {'a', {".#.", "#.#", "###", "#.#", "#.#"}},
        {'0', {".#.", "#.#", "#.#", "#.#", ".#."}},
        {'7', {"###", "..#", ".#.", ".#.", ".#."}},
        {'S', {".##", "#..", ".#.", "..#", "##."}},
        {'+', {"...", ".#.", "###", ".#.", "..."}},
        {'.', {"...", "...", "...", ".#.", "..."}},
        {'~', {"###", "...", "...", "...", "..."}},
        {'\x7f', {"...", "...", "...", "...", "..."}},
        {'\x1f', {"...", "...", "...", "...", "..."}},
    };
    for (const auto& [code, rows] : glyphs) {
        Display display;
        drawSmallText(display, std::string(1, code), 2, 3);
        EXPECT_EQ(litPixels(display), picture(rows, 8, 6)) << "code " << int(static_cast<unsigned char>(code));
    }
}

TEST(SmallFont, SmallLettersRepeatTheCapitals)
{
    for (int code = 'a'; code <= 'z'; ++code)
        EXPECT_EQ(SmallFont[static_cast<std::size_t>(code)], SmallFont[static_cast<std::size_t>(code - 32)])
            << static_cast<char>(code);
}

} // namespace
} // namespace talvoren
