// drawLine against its rule worked out pixel by pixel, with exact rounding
// and the screen's own clipping of each pixel: the same screen and afterglow
// for lines wholly on the screen, lines with an end off
// it and lines that cross it, in every direction and style and both colours.

#include <cstdint>
#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "platform/display.h"

namespace talvoren {
namespace {

// i * delta / steps rounded to the nearest integer, halves away from zero.
int roundedOffset(long long i, long long delta, long long steps)
{
    const long long magnitude = (2 * i * std::llabs(delta) + steps) / (2 * steps);
    return static_cast<int>(delta < 0 ? -magnitude : magnitude);
}

void drawLineByRule(Display& display, int x1, int y1, int x2, int y2, int colour, std::uint16_t style)
{
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const long long steps = std::max<long long>(x2 - x1, std::llabs(static_cast<long long>(y2) - y1));
    for (long long i = 0; i <= steps; ++i) {
        if (((style >> (15 - i % 16)) & 1u) == 0)
            continue;
        const int x = steps == 0 ? x1 : x1 + roundedOffset(i, x2 - x1, steps);
        const int y = steps == 0 ? y1 : y1 + roundedOffset(i, y2 - y1, steps);
        setPixel(display, x, y, colour);
    }
}

std::unique_ptr<Display> speckledScreen()
{
    auto display = std::make_unique<Display>();
    for (int y = 0; y < screenHeightPx; y += 2)
        for (int x = y % 3; x < screenWidthPx; x += 5)
            setPixel(*display, x, y, 1);
    clearAfterglow(*display);
    return display;
}

TEST(LineSteps, MatchTheRuleOnAndOffTheScreen)
{
    // Ends on the corners and edges, just outside them, inside and far off.
    const int xs[] = {-40, -1, 0, 1, 7, 8, 150, 333, 631, 638, 639, 640, 700};
    const int ys[] = {-25, -1, 0, 1, 76, 140, 198, 199, 200, 230};
    const std::uint16_t styles[] = {solidStyle, 0x5555, 0x8888, 0x0001};
    auto byLine = speckledScreen();
    auto byRule = speckledScreen();
    int colour = 1;
    for (const int x1 : xs) {
        for (const int y1 : ys) {
            for (const int x2 : xs) {
                for (const int y2 : ys) {
                    for (const std::uint16_t style : styles) {
                        // Mostly lit, now and then cleared, so that the lines
                        // cross pixels of both colours.
                        colour = (x1 + y2 + style) % 5 == 0 ? 0 : 1;
                        drawLine(*byLine, {static_cast<float>(x1), static_cast<float>(y1)},
                                 {static_cast<float>(x2), static_cast<float>(y2)}, colour, style);
                        drawLineByRule(*byRule, x1, y1, x2, y2, colour, style);
                    }
                    ASSERT_EQ(byLine->pixels, byRule->pixels) << x1 << "," << y1 << " to " << x2 << "," << y2;
                    ASSERT_EQ(byLine->afterglow, byRule->afterglow) << x1 << "," << y1 << " to " << x2 << "," << y2;
                }
            }
        }
    }
}

// Short lines from every place of a small patch, the joins of nearby poles.
TEST(LineSteps, ShortLinesMatchTheRuleFromEveryPixelOfAPatch)
{
    auto byLine = speckledScreen();
    auto byRule = speckledScreen();
    for (int x1 = 0; x1 < 16; ++x1) {
        for (int y1 = 0; y1 < 6; ++y1) {
            for (int dx = -9; dx <= 9; ++dx) {
                for (int dy = -9; dy <= 9; ++dy) {
                    const int x2 = 300 + x1 + dx;
                    const int y2 = 100 + y1 + dy;
                    const int colour = (dx + dy) % 7 == 0 ? 0 : 1;
                    drawLine(*byLine, {static_cast<float>(300 + x1), static_cast<float>(100 + y1)},
                             {static_cast<float>(x2), static_cast<float>(y2)}, colour, 0x5555);
                    drawLineByRule(*byRule, 300 + x1, 100 + y1, x2, y2, colour, 0x5555);
                }
            }
            ASSERT_EQ(byLine->pixels, byRule->pixels) << x1 << "," << y1;
            ASSERT_EQ(byLine->afterglow, byRule->afterglow) << x1 << "," << y1;
        }
    }
}

} // namespace
} // namespace talvoren
