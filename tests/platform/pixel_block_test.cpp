// setPixelBlock, clearPixelBlock and the two in one pass against one setPixel
// per pixel: the same screen, afterglow and count of changes, on and off the
// screen.

#include <cstdint>

#include <gtest/gtest.h>

#include "platform/display.h"

namespace talvoren {
namespace {

void setEachPixel(Display& display, int x, int y, std::uint32_t pattern, int width, int height, int colour = 1)
{
    for (int i = 0; i < height; ++i) {
        for (int j = 0; j < width; ++j) {
            if ((pattern >> ((height - 1 - i) * width + (width - 1 - j))) & 1u)
                setPixel(display, x + j, y + i, colour);
        }
    }
}

// A screen with some pixels lit already, so that some writes change nothing.
Display speckledScreen()
{
    Display display;
    for (int y = 0; y < screenHeightPx; y += 3)
        for (int x = y % 5; x < screenWidthPx; x += 7)
            setPixel(display, x, y, 1);
    display.changeCount = 0;
    return display;
}

TEST(SetPixelBlock, IsOneSetPixelPerLitBit)
{
    struct Place {
        int x, y;
    };
    const Place places[] = {{0, 0},    {4, 6},     {7, 10},   {5, 100},  {636, 50}, {637, 50},
                            {638, 197}, {-2, 20},  {20, -3},  {300, 198}, {639, 199}, {-5, -5}};
    const std::uint32_t patterns[] = {025774, 077777, 000001, 040000, 052525, 0};
    for (const Place place : places) {
        for (const std::uint32_t pattern : patterns) {
            Display byBlock = speckledScreen();
            Display byPixel = speckledScreen();
            setPixelBlock(byBlock, place.x, place.y, pattern, 3, 5);
            setEachPixel(byPixel, place.x, place.y, pattern, 3, 5);
            EXPECT_EQ(byBlock.pixels, byPixel.pixels) << place.x << "," << place.y << " " << pattern;
            EXPECT_EQ(byBlock.afterglow, byPixel.afterglow) << place.x << "," << place.y << " " << pattern;
            EXPECT_EQ(byBlock.changeCount, byPixel.changeCount) << place.x << "," << place.y << " " << pattern;
        }
    }
}

TEST(SetPixelBlock, WideRowsSpanTwoBytes)
{
    for (int x = 0; x < 16; ++x) {
        Display byBlock = speckledScreen();
        Display byPixel = speckledScreen();
        setPixelBlock(byBlock, x, 40, 0xB5A5u, 8, 2);
        setEachPixel(byPixel, x, 40, 0xB5A5u, 8, 2);
        EXPECT_EQ(byBlock.pixels, byPixel.pixels) << x;
        EXPECT_EQ(byBlock.changeCount, byPixel.changeCount) << x;
    }
}

// Every place in a byte and across each edge, for rows of one to 32 pixels:
// the ring of a pole symbol with its bar cleared is the case the program
// draws, the other patterns are taken from a simple generator so that set
// and cleared bits meet in every way.
TEST(SetThenClearPixelBlock, IsEachSetPixelThenEachClearedOne)
{
    struct Shape {
        int width, height;
    };
    const Shape shapes[] = {{1, 1}, {3, 5}, {5, 3}, {8, 4}, {9, 3}, {10, 3}, {16, 2}, {31, 1}, {32, 1}};
    const int ys[] = {-3, -1, 0, 1, 90, 196, 197, 198, 199, 200};
    std::uint32_t seed = 12345;
    const auto nextPattern = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed;
    };
    for (const Shape shape : shapes) {
        const int bits = shape.width * shape.height;
        const std::uint32_t all = bits >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << bits) - 1;
        for (int x = -shape.width - 1; x < screenWidthPx + 2; ++x) {
            if (x == 20)
                x = 300; // the middle of the screen is like any other place in a byte
            if (x == 316)
                x = screenWidthPx - shape.width - 10;
            for (const int y : ys) {
                const std::uint32_t setPattern = nextPattern() & all;
                const std::uint32_t clearPattern = (nextPattern() | nextPattern()) & all;
                Display byBlock = speckledScreen();
                Display byPixel = speckledScreen();
                setThenClearPixelBlock(byBlock, x, y, setPattern, clearPattern, shape.width, shape.height);
                setEachPixel(byPixel, x, y, setPattern, shape.width, shape.height, 1);
                setEachPixel(byPixel, x, y, clearPattern, shape.width, shape.height, 0);
                ASSERT_EQ(byBlock.pixels, byPixel.pixels) << x << "," << y << " width " << shape.width;
                ASSERT_EQ(byBlock.afterglow, byPixel.afterglow) << x << "," << y << " width " << shape.width;
                ASSERT_EQ(byBlock.changeCount, byPixel.changeCount) << x << "," << y << " width " << shape.width;

                Display bySet = speckledScreen();
                Display byCleared = speckledScreen();
                setPixelBlock(bySet, x, y, setPattern, shape.width, shape.height);
                clearPixelBlock(byCleared, x, y, clearPattern, shape.width, shape.height);
                Display bySetPixels = speckledScreen();
                Display byClearedPixels = speckledScreen();
                setEachPixel(bySetPixels, x, y, setPattern, shape.width, shape.height, 1);
                setEachPixel(byClearedPixels, x, y, clearPattern, shape.width, shape.height, 0);
                ASSERT_EQ(bySet.pixels, bySetPixels.pixels) << x << "," << y << " width " << shape.width;
                ASSERT_EQ(bySet.changeCount, bySetPixels.changeCount) << x << "," << y << " width " << shape.width;
                ASSERT_EQ(byCleared.pixels, byClearedPixels.pixels) << x << "," << y << " width " << shape.width;
                ASSERT_EQ(byCleared.changeCount, byClearedPixels.changeCount)
                    << x << "," << y << " width " << shape.width;
            }
        }
    }
}

} // namespace
} // namespace talvoren
