// setPixelBlock against one setPixel per pixel: the same screen, afterglow
// and count of changes, on and off the screen.

#include <cstdint>

#include <gtest/gtest.h>

#include "platform/display.h"

namespace talvoren {
namespace {

// Checks setPixelBlock against setEachPixel, a plain loop that calls setPixel once for each lit
// bit. Both sides start from the same speckledScreen, so their state afterwards can be compared
// directly. The pattern runs row by row with its highest used bit at the top left: for 3 by 5
// pixels, bit 14 is pixel (0, 0) and bit 0 is pixel (2, 4). Zero bits write nothing.
void setEachPixel(Display& display, int x, int y, std::uint32_t pattern, int width, int height)
{
    for (int i = 0; i < height; ++i) {
        for (int j = 0; j < width; ++j) {
            if ((pattern >> ((height - 1 - i) * width + (width - 1 - j))) & 1u)
                setPixel(display, x + j, y + i, 1);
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
    // Reset so that the count covers only the writes under test.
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
    // Octal gives one digit per row of three pixels: 025774 is the rows 010, 101, 111, 111, 100.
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
    // Sixteen starts try each bit offset within a byte twice; at x = 1 a row puts seven pixels in
    // one byte and one in the next.
    for (int x = 0; x < 16; ++x) {
        Display byBlock = speckledScreen();
        Display byPixel = speckledScreen();
        setPixelBlock(byBlock, x, 40, 0xB5A5u, 8, 2);
        setEachPixel(byPixel, x, 40, 0xB5A5u, 8, 2);
        EXPECT_EQ(byBlock.pixels, byPixel.pixels) << x;
        EXPECT_EQ(byBlock.changeCount, byPixel.changeCount) << x;
    }
}

} // namespace
} // namespace talvoren
