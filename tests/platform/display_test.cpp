// The screen model: every drawing rule checked on exact pixel sets.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/display.h"
#include "test_support.h"
#include "platform/text_font.h"

namespace talvoren {
namespace {

using testing::litPixels;
using testing::Pixel;
using testing::PixelSet;

// Turns offsets from a centre into pixels of the screen, for comparing with litPixels. Nothing is
// clipped, so the shape must lie wholly on the screen to match.
PixelSet shifted(const std::vector<Pixel>& offsets, int x, int y)
{
    PixelSet set;
    for (auto [dx, dy] : offsets)
        set.insert({x + dx, y + dy});
    return set;
}

// Reads one bit of the afterglow, which is packed like the pixels: rows one after another, eight
// pixels to a byte, the high bit leftmost. For (5, 5) that is byte 5 * screenRowBytes and mask
// 0x80 >> 5 = 0x04. x and y are not checked, so they must be on the screen.
bool afterglowAt(const Display& display, int x, int y)
{
    return (display.afterglow[static_cast<std::size_t>(y * screenRowBytes + x / 8)] & (0x80 >> (x % 8))) != 0;
}

// The ring of radius 2 as offsets from its centre. It reaches two pixels sideways but only one up
// and down: the radius is counted along x, and the height is less.
const std::vector<Pixel> symbolRing{{-1, -1}, {0, -1}, {1, -1}, {-2, 0}, {2, 0}, {-1, 1}, {0, 1}, {1, 1}};

TEST(DrawCircle, RadiusTwoIsTheEightPixelRing)
{
    Display display;
    drawCircle(display, {100, 50}, 2, 1);
    EXPECT_EQ(litPixels(display), shifted(symbolRing, 100, 50));
}

TEST(DrawCircle, RadiusOneFiftyTwoReachesSixtyFourUpAndDown)
{
    Display display;
    drawCircle(display, {180, 76}, 152, 1);
    const PixelSet lit = litPixels(display);
    // Each limit starts beyond the opposite edge, so the first lit pixel replaces it and an empty
    // screen fails the checks below.
    int top = screenHeightPx, bottom = -1, left = screenWidthPx, right = -1;
    for (auto [x, y] : lit) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        left = std::min(left, x);
        right = std::max(right, x);
    }
    EXPECT_EQ(top, 76 - 64);
    EXPECT_EQ(bottom, 76 + 64);
    EXPECT_EQ(left, 180 - 152);
    EXPECT_EQ(right, 180 + 152);
    // The four outermost points lie exactly on the centre's own row and column: 180 - 152 = 28,
    // 180 + 152 = 332, 76 - 64 = 12 and 76 + 64 = 140.
    EXPECT_TRUE(lit.count({180, 12}) && lit.count({180, 140}) && lit.count({28, 76}) && lit.count({332, 76}));
}

TEST(DrawCircle, ColourZeroClearsTheRingAndClipsAtTheEdge)
{
    Display display;
    drawCircle(display, {0, 0}, 2, 1);
    // Of the eight offsets of the ring only these three have neither x nor y below zero; the other
    // five fall off the screen and must not turn up elsewhere.
    EXPECT_EQ(litPixels(display), (PixelSet{{2, 0}, {0, 1}, {1, 1}}));
    drawCircle(display, {0, 0}, 2, 0);
    EXPECT_TRUE(litPixels(display).empty());
}

// The remembered bytes of a circle against the rule a pixel at a time, for
// every radius remembered and every place of the centre in its byte, in the
// middle of the screen and cut by each edge; drawn over other pixels in
// both colours, so that a byte written whole where only some of its pixels
// belong to the circle shows.
TEST(DrawCircle, RememberedBytesAreThePixelsOfTheRule)
{
    // Fills the screen with bytes that run through the values 0 to 250 in a scattered order, so
    // lit and dark pixels lie under every part of a circle. It writes the pixels directly and
    // leaves the afterglow alone.
    const auto background = [](Display& display) {
        for (std::size_t i = 0; i < display.pixels.size(); ++i)
            display.pixels[i] = static_cast<std::uint8_t>(i * 37 % 251);
    };
    auto quick = std::make_unique<Display>();
    auto plain = std::make_unique<Display>();
    plain->plainRoutes = true;
    int differences = 0;
    // 320 and 632 are multiples of 8, so the phase is the centre's place in its byte in all three
    // positions: the middle, the top left corner and the bottom right corner.
    for (int r = 0; r <= 201; ++r)
        for (int phase = 0; phase < 8; ++phase)
            for (const ScreenPoint centre : {ScreenPoint{static_cast<float>(320 + phase), 100},
                                             ScreenPoint{static_cast<float>(phase), 3},
                                             ScreenPoint{static_cast<float>(632 + phase), 197}})
                for (const int colour : {1, 0}) {
                    for (Display* display : {quick.get(), plain.get()}) {
                        background(*display);
                        // The two displays are used again for each circle, so the afterglow of the
                        // one before has to go, or it could hide a difference.
                        display->afterglow.fill(0);
                        drawCircle(*display, centre, r, colour);
                    }
                    // Every difference is counted, but only the first five are described, so that
                    // a broken rule does not bury the output. The count is checked once at the
                    // end.
                    if ((quick->pixels != plain->pixels || quick->afterglow != plain->afterglow) && ++differences <= 5)
                        ADD_FAILURE() << "r " << r << ", centre " << centre.x << ", " << centre.y << ", colour "
                                      << colour;
                }
    EXPECT_EQ(differences, 0);
}

// One line and the exact pixels it lights on an empty screen. The order of expected does not
// matter, as it is compared as a set.
struct LineCase {
    const char* name;
    ScreenPoint p1;
    ScreenPoint p2;
    // Sixteen bits, used from the highest down, one for each step along the line, and then again
    // from the top. 0x8888 lights steps 0, 4, 8 and 12, so a flat line from x 10 to 19 lights 10,
    // 14 and 18; 0x5555 lights the odd steps.
    std::uint16_t style;
    std::vector<Pixel> expected;
};

// GoogleTest finds this by the argument's type and prints the case's name where it would otherwise
// dump the bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class DrawLineRule : public ::testing::TestWithParam<LineCase> {};

TEST_P(DrawLineRule, LightsExactlyThePixelsOfTheRule)
{
    const LineCase& c = GetParam();
    Display display;
    drawLine(display, c.p1, c.p2, 1, c.style);
    EXPECT_EQ(litPixels(display), PixelSet(c.expected.begin(), c.expected.end()));
}

// The style is counted from the end with the smaller x, or from p1 on an
// upright line, so reversing a flat line changes nothing and reversing an
// upright one shifts a dotted pattern.
INSTANTIATE_TEST_SUITE_P(
    Lines, DrawLineRule,
    ::testing::Values(
        LineCase{"FlatSolid", {10, 5}, {14, 5}, 0xFFFF, {{10, 5}, {11, 5}, {12, 5}, {13, 5}, {14, 5}}},
        LineCase{"FlatDotted", {10, 5}, {17, 5}, 0x5555, {{11, 5}, {13, 5}, {15, 5}, {17, 5}}},
        LineCase{"FlatDottedReversed", {17, 5}, {10, 5}, 0x5555, {{11, 5}, {13, 5}, {15, 5}, {17, 5}}},
        LineCase{"FlatSparse", {10, 5}, {19, 5}, 0x8888, {{10, 5}, {14, 5}, {18, 5}}},
        LineCase{"FlatSparseReversed", {19, 5}, {10, 5}, 0x8888, {{10, 5}, {14, 5}, {18, 5}}},
        LineCase{"UprightSolid", {3, 2}, {3, 5}, 0xFFFF, {{3, 2}, {3, 3}, {3, 4}, {3, 5}}},
        LineCase{"UprightDotted", {3, 2}, {3, 9}, 0x5555, {{3, 3}, {3, 5}, {3, 7}, {3, 9}}},
        LineCase{"UprightDottedReversed", {3, 9}, {3, 2}, 0x5555, {{3, 8}, {3, 6}, {3, 4}, {3, 2}}},
        LineCase{"UprightSparseReversed", {3, 9}, {3, 2}, 0x8888, {{3, 9}, {3, 5}}},
        LineCase{"SteepSolid", {0, 0}, {2, 4}, 0xFFFF, {{0, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 4}}},
        LineCase{"SteepDottedReversed", {2, 4}, {0, 0}, 0x5555, {{1, 1}, {2, 3}}},
        LineCase{"SlantSolid", {0, 0}, {4, 2}, 0xFFFF, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        LineCase{"SlantUpwardsSolid", {0, 2}, {4, 0}, 0xFFFF, {{0, 2}, {1, 1}, {2, 1}, {3, 0}, {4, 0}}},
        LineCase{"SlantSparseReversed", {8, 0}, {0, 4}, 0x8888, {{0, 4}, {4, 2}, {8, 0}}},
        LineCase{"SinglePoint", {7, 7}, {7, 7}, 0xFFFF, {{7, 7}}},
        LineCase{"SinglePointStyleZeroFirstBit", {7, 7}, {7, 7}, 0x5555, {}},
        LineCase{"StyleRepeatsEverySixteen", {0, 0}, {32, 0}, 0x8000, {{0, 0}, {16, 0}, {32, 0}}},
        LineCase{"EndsRoundHalvesToEven", {2.5f, 1.5f}, {4.5f, 1.5f}, 0xFFFF, {{2, 2}, {3, 2}, {4, 2}}},
        LineCase{"ClippedAtTheLeft", {-5, 10}, {2, 10}, 0xFFFF, {{0, 10}, {1, 10}, {2, 10}}},
        LineCase{"ClippedAtTheBottomRight", {638, 198}, {642, 202}, 0xFFFF, {{638, 198}, {639, 199}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DrawLine, ZeroBitsLeavePixelsAndColourZeroClears)
{
    Display display;
    drawLine(display, {0, 0}, {7, 0});
    // Drawn backwards, yet the style still counts from x 0: its set bits clear 1, 3, 5 and 7. Its
    // zero bits leave the other four lit from the line before.
    drawLine(display, {7, 0}, {0, 0}, 0, 0x5555);
    EXPECT_EQ(litPixels(display), (PixelSet{{0, 0}, {2, 0}, {4, 0}, {6, 0}}));
}

TEST(DrawLine, BoxIsTheOutlineWhicheverCornersComeFirst)
{
    // The expected box is built from its rule: a pixel belongs to it when it lies on one of the
    // four sides, so (3, 4), (4, 4) and (5, 4) stay dark.
    PixelSet outline;
    for (int x = 2; x <= 6; ++x)
        for (int y = 3; y <= 5; ++y)
            if (x == 2 || x == 6 || y == 3 || y == 5)
                outline.insert({x, y});
    for (auto [p1, p2] : {std::pair<ScreenPoint, ScreenPoint>{{2, 3}, {6, 5}}, {{6, 5}, {2, 3}}, {{2, 5}, {6, 3}}}) {
        Display display;
        drawLine(display, p1, p2, 1, solidStyle, LineShape::Box);
        EXPECT_EQ(litPixels(display), outline) << p1.x << "," << p1.y;
    }
}

TEST(DrawLine, BoxStyleStartsAgainOnEverySide)
{
    Display display;
    // Were the style to run on round the corners, a second side would begin at step 5 and light
    // step 8, a pixel inside the side.
    drawLine(display, {0, 0}, {4, 4}, 1, 0x8888, LineShape::Box);
    // Each side of five pixels lights its first and its last.
    EXPECT_EQ(litPixels(display), (PixelSet{{0, 0}, {4, 0}, {0, 4}, {4, 4}}));
}

TEST(PixelOf, RoundsToNearestAndHalvesToEven)
{
    // The halves can be held exactly in a float, so they are true ties: 75.5 and 76.5 both go to
    // 76. The values just beside 2.5 show that only ties go to the even side.
    const std::vector<std::pair<float, int>> cases{
        {0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {3.5f, 4}, {-0.5f, 0}, {-1.5f, -2}, {-2.5f, -2},
        {2.49f, 2}, {2.51f, 3}, {-2.51f, -3}, {180.0f, 180}, {75.5f, 76}, {76.5f, 76}};
    for (auto [value, rounded] : cases)
        EXPECT_EQ(pixelOf(value), rounded) << value;
}

TEST(SetPixel, OffScreenChangesNothing)
{
    Display display;
    // 640 and 200 are the first column and row past the screen. Without a check, x 640 would land
    // in the packed bytes of the next row and light a pixel at its left edge.
    for (auto [x, y] : std::vector<Pixel>{{-1, 0}, {0, -1}, {640, 0}, {0, 200}, {-100000, 100000}})
        setPixel(display, x, y, 1);
    EXPECT_TRUE(litPixels(display).empty());
    EXPECT_FALSE(pixelAt(display, 640, 0));
}

TEST(SetPixel, PacksRowsHighBitLeftmost)
{
    Display display;
    setPixel(display, 0, 0, 1);
    setPixel(display, 9, 0, 1);
    // Colour 7 sets just the one bit of its pixel, the last of the screen: 639 is place 7 of its
    // byte, so the byte is 0x01.
    setPixel(display, 639, 199, 7);
    EXPECT_EQ(display.pixels[0], 0x80);
    EXPECT_EQ(display.pixels[1], 0x40);
    EXPECT_EQ(display.pixels[screenRowBytes * screenHeightPx - 1], 0x01);
}

// A stretch of bytes against setPixel on each of its lit bits: bytes left
// of the screen, right of it and rows off it are skipped, the rest set or
// cleared with the afterglow of setPixel.
TEST(WriteRowBytes, IsSetPixelOnEachBitOfItsBytes)
{
    struct Case {
        int y;
        // Counted in bytes from the left edge, so it may be negative or past the row's last byte,
        // 79.
        int firstByte;
        std::vector<std::uint8_t> masks;
    };
    // In the stretch from byte -2, the first two masks are skipped and 0xC3 lands on byte 0; in
    // the one from byte 78, the third mask is past the row. Others lie wholly off one side, off
    // the top or the bottom, or hold no bytes at all.
    const Case cases[] = {
        {0, 0, {0x80, 0x01}},   {199, 78, {0xFF, 0x81, 0x42}}, {50, -2, {0x11, 0x22, 0xC3, 0x18}},
        {10, 79, {0x01}},       {-1, 3, {0xFF}},              {200, 3, {0xFF}},
        {20, -5, {0xFF, 0xFF}}, {30, 80, {0xFF}},             {40, 5, {}},
    };
    for (const int colour : {1, 0}) {
        for (const Case& c : cases) {
            Display byRow;
            Display byPixel;
            // Every third pixel of the row is lit first, so both colours meet pixels that change
            // and pixels that do not. For rows off the screen this does nothing.
            for (int x = 0; x < screenWidthPx; x += 3) {
                setPixel(byRow, x, c.y, 1);
                setPixel(byPixel, x, c.y, 1);
            }
            // Lighting the background left its own afterglow. It is cleared on both displays, so
            // that what is compared comes from the writes under test.
            clearAfterglow(byRow);
            clearAfterglow(byPixel);
            writeRowBytes(byRow, c.y, c.firstByte, c.masks, colour);
            for (std::size_t k = 0; k < c.masks.size(); ++k)
                for (int bit = 0; bit < 8; ++bit)
                    if ((c.masks[k] >> (7 - bit) & 1) != 0)
                        setPixel(byPixel, 8 * (c.firstByte + static_cast<int>(k)) + bit, c.y, colour);
            // The pixel route needs no clipping of its own, since setPixel ignores places off the
            // screen. Mask 0xC3 on byte 0 stands for x 0, 1, 6 and 7.
            EXPECT_EQ(byRow.pixels, byPixel.pixels) << c.y << "," << c.firstByte << " colour " << colour;
            EXPECT_EQ(byRow.afterglow, byPixel.afterglow) << c.y << "," << c.firstByte << " colour " << colour;
        }
    }
}

TEST(Afterglow, KeepsAPixelSetThenClearedUntilClearAfterglow)
{
    Display display;
    setPixel(display, 5, 5, 1);
    setPixel(display, 5, 5, 0);
    // Clearing a pixel that was never lit leaves no afterglow; only a pixel that has been lit
    // does.
    setPixel(display, 6, 5, 0);
    EXPECT_FALSE(pixelAt(display, 5, 5));
    EXPECT_TRUE(afterglowAt(display, 5, 5));
    EXPECT_FALSE(afterglowAt(display, 6, 5));
    clearAfterglow(display);
    EXPECT_FALSE(afterglowAt(display, 5, 5));
}

// The text of one row, counted from 1, as a reader sees it: cells never written hold a zero and
// become blanks, and trailing blanks go. For a row of blanks find_last_not_of gives npos, and npos
// + 1 is 0, so the result is empty.
std::string rowText(const Display& display, int row)
{
    std::string text;
    for (char c : display.textRecord[static_cast<std::size_t>(row - 1)])
        text += c == '\0' ? ' ' : c;
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// One step of printing: a move of the cursor first where row is given,
// then the text.
struct PrintStep {
    // Rows count from 1, so 0 means no move: the text goes on where the step before left the
    // cursor, and column is not looked at.
    int row = 0;
    int column = 0;
    std::string text;
    LineEnd end = LineEnd::Stay;
};

// The steps run in order on a fresh display. Only the rows listed are checked, and an optional
// value left out is not checked at all.
struct PrintCase {
    const char* name;
    std::vector<PrintStep> steps;
    std::vector<std::pair<int, std::string>> rows; // text row, its text without trailing blanks
    std::optional<int> cursorRow = std::nullopt;
    std::optional<int> cursorColumn = std::nullopt;
    std::optional<int> topLitY = std::nullopt; // no pixel above it was lit
};

TEST(PrintText, WrapsWaitsAndLosesTextAsTheScreenRulesSay)
{
    const std::string a80(80, 'a');
    // From column 75 six places are left, too few for ten characters, so the text moves whole to
    // the next row and ends before column 11. Column 81 is the waiting state: the row is full, but
    // the cursor moves down only when more text or a line end comes. In the last case 80 of 200
    // characters fit on row 25, the rest are lost, and 192 = 24 * 8 is that row's first line of
    // pixels.
    const PrintCase cases[] = {
        {"TextThatDoesNotFitStartsOnTheNextRow",
         {{3, 75, "ABCDEFGHIJ"}},
         {{3, ""}, {4, "ABCDEFGHIJ"}},
         4,
         11},
        {"TextAtColumnOneWrapsCharacterByCharacter",
         {{0, 0, std::string(80, 'x') + "yz"}},
         {{1, std::string(80, 'x')}, {2, "yz"}}},
        {"AfterColumnEightyTheCursorWaits", {{0, 0, a80}}, {{1, a80}, {2, ""}}, 1, 81},
        {"AfterColumnEightyTheCursorWaitsForOneRowOnly",
         {{0, 0, a80}, {0, 0, "b"}, {0, 0, std::string(79, 'c')}, {0, 0, "d", LineEnd::NewLine}, {0, 0, "e"}},
         {{2, "b" + std::string(79, 'c')}, {3, "d"}, {4, "e"}}},
        {"FullRowThenNewLineAdvancesOneRow", {{0, 0, a80, LineEnd::NewLine}, {0, 0, "b"}}, {{2, "b"}}},
        {"FillingRowTwentyFourDoesNotScroll",
         {{0, 0, "TITLE", LineEnd::NewLine}, {23, 1, std::string(160, 'w')}},
         {{1, "TITLE"}, {23, std::string(80, 'w')}, {24, std::string(80, 'w')}, {25, ""}},
         24,
         81},
        // The cursor stays below the last row; only that row's pixels are
        // touched.
        {"TextBelowTheLastRowIsLost",
         {{25, 1, std::string(200, '#'), LineEnd::NewLine}, {0, 0, "more", LineEnd::NewLine}},
         {{25, std::string(80, '#')}, {24, ""}},
         textRows + 1,
         std::nullopt,
         192},
    };
    for (const PrintCase& c : cases) {
        SCOPED_TRACE(c.name);
        Display display;
        graphicsMode(display);
        for (const PrintStep& step : c.steps) {
            if (step.row > 0)
                moveTextCursor(display, step.row, step.column);
            printText(display, step.text, step.end);
        }
        for (const auto& [row, text] : c.rows)
            EXPECT_EQ(rowText(display, row), text) << "row " << row;
        if (c.cursorRow) {
            EXPECT_EQ(display.cursorRow, *c.cursorRow);
        }
        if (c.cursorColumn) {
            EXPECT_EQ(display.cursorColumn, *c.cursorColumn);
        }
        if (c.topLitY) {
            for (auto [x, y] : litPixels(display))
                ASSERT_GE(y, *c.topLitY) << x;
        }
    }
}

TEST(PrintText, EachCharacterReplacesItsWholeCell)
{
    Display display;
    graphicsMode(display);
    // Lights the whole of the second and third cells of text row 2, x 8 to 23, so that any pixel
    // printing fails to clear shows.
    for (int y = 8; y < 16; ++y)
        drawLine(display, {8, static_cast<float>(y)}, {23, static_cast<float>(y)});
    moveTextCursor(display, 2, 2);
    printText(display, "A ", LineEnd::Stay);
    const TextGlyph& glyph = textGlyph('A');
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            // The cell at row 2, column 2 starts at pixel (8, 8). Bit 7 - c of a glyph's row is
            // its pixel c from the left, and the glyph's zero bits must have cleared the
            // background.
            EXPECT_EQ(pixelAt(display, 8 + c, 8 + r), ((glyph[static_cast<std::size_t>(r)] >> (7 - c)) & 1) != 0);
            // The blank is a character like the others: it clears the third cell.
            EXPECT_FALSE(pixelAt(display, 16 + c, 8 + r));
        }
    }
}

TEST(TextRecordDump, TwentyFiveLinesWithBlanksAndNoTrailingBlanks)
{
    Display display;
    graphicsMode(display);
    printText(display, "AB   ", LineEnd::Stay);
    moveTextCursor(display, 3, 5);
    printText(display, "C", LineEnd::Stay);
    // The three blanks printed after AB are dropped, while the four before C stay because they
    // hold its place in column 5. Rows 4 to 25 then add one empty line each.
    std::string expected = "AB\n\n    C\n";
    for (int row = 4; row <= 25; ++row)
        expected += "\n";
    EXPECT_EQ(textRecordDump(display), expected);
}

TEST(Modes, ClearingForgetsPixelsTextAndCursor)
{
    Display display;
    graphicsMode(display);
    EXPECT_TRUE(display.graphics);
    printText(display, "Hi", LineEnd::NewLine);
    setPixel(display, 300, 100, 1);
    // A copy taken before clearScreen wipes the pixels; it is put back below, so that textMode has
    // a picture to keep.
    const ScreenPixels drawn = display.pixels;
    clearScreen(display);
    EXPECT_TRUE(litPixels(display).empty());
    EXPECT_EQ(textRecordDump(display), std::string(25, '\n'));
    EXPECT_EQ(display.cursorRow, 1);
    EXPECT_EQ(display.cursorColumn, 1);

    display.pixels = drawn;
    textMode(display);
    EXPECT_FALSE(display.graphics);
    EXPECT_TRUE(litPixels(display).empty());
    EXPECT_EQ(display.lastGraphics, drawn);
    // The screen is blank by now, so keeping it again would replace the drawn picture with an
    // empty one.
    textMode(display); // already in text mode: the last graphics screen stays
    EXPECT_EQ(display.lastGraphics, drawn);
}

TEST(Keys, NoPresenterFindsNoKeyAndExtendedKeysAreTwoBytes)
{
    Display display;
    EXPECT_EQ(pollKey(display), "");
    // The length 2 is needed because the first byte is zero: without it the string would end there
    // and be empty. 72 is 0x48 and 81 is 0x51.
    EXPECT_EQ(extendedKey(72), std::string("\0\x48", 2));
    EXPECT_EQ(extendedKey(81), std::string("\0\x51", 2));
}

} // namespace
} // namespace talvoren
