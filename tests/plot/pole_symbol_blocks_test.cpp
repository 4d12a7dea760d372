// The pole symbol written as pixel blocks against the circle and the line it
// stands for: the same screen, afterglow and count of changes at every place
// in a byte, at every edge of the screen and at the halves where rounding
// moves the bar against the ring.

#include <cmath>
#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "platform/display.h"
#include "plot/pole_plot.h"

namespace talvoren {
namespace {

// The symbol by its rule: the ring of radius 2, then the bar across.
void drawSymbolByRule(Display& display, ScreenPoint point, float latDeg)
{
    drawCircle(display, point, 2, 1);
    drawLine(display, {point.x - 1, point.y}, {point.x + 1, point.y}, latDeg >= 0 ? 1 : 0);
}

// A screen with some pixels lit already, so that some writes change nothing.
std::unique_ptr<Display> speckledScreen()
{
    auto display = std::make_unique<Display>();
    for (int y = 0; y < screenHeightPx; y += 2)
        for (int x = y % 3; x < screenWidthPx; x += 5)
            setPixel(*display, x, y, 1);
    clearAfterglow(*display);
    display->changeCount = 0;
    return display;
}

void expectSameScreens(const Display& bySymbol, const Display& byRule, ScreenPoint p, float lat)
{
    ASSERT_EQ(bySymbol.pixels, byRule.pixels) << p.x << "," << p.y << " lat " << lat;
    ASSERT_EQ(bySymbol.afterglow, byRule.afterglow) << p.x << "," << p.y << " lat " << lat;
    ASSERT_EQ(bySymbol.changeCount, byRule.changeCount) << p.x << "," << p.y << " lat " << lat;
}

// Every whole x across the left edge, a middle stretch and the right edge,
// each with fractions that round either way and the halves that round to
// even; rows on and over the top and bottom edges. The symbols pile up on
// one screen, so later ones meet lit and cleared pixels of earlier ones.
TEST(PoleSymbolBlocks, MatchTheRingAndBarEverywhere)
{
    const float fractions[] = {0.0f, 0.25f, 0.5f, 0.75f, -0.5f};
    const float rows[] = {-3, -2, -1.5f, -1, 0, 0.5f, 1, 2, 60, 100.5f, 197, 198, 198.5f, 199, 200, 201, 202};
    const float lats[] = {45, 0, -0.1f, -90};
    auto bySymbol = speckledScreen();
    auto byRule = speckledScreen();
    for (int x = -5; x < screenWidthPx + 5; ++x) {
        if (x == 24)
            x = 296; // the middle of the screen is like any other place in a byte
        if (x == 320)
            x = 626;
        for (const float fraction : fractions) {
            for (const float y : rows) {
                for (const float lat : lats) {
                    const ScreenPoint p{static_cast<float>(x) + fraction, y};
                    drawPoleSymbol(*bySymbol, p, lat);
                    drawSymbolByRule(*byRule, p, lat);
                    expectSameScreens(*bySymbol, *byRule, p, lat);
                }
            }
        }
    }
}

// Places held far off the screen, and NaN, draw nothing, as the circle and
// the line do not.
TEST(PoleSymbolBlocks, FarAndUndefinedPlacesMatchTheRule)
{
    const float far[] = {1e7f, -1e7f, 2e6f, INFINITY, -INFINITY, NAN, 639.5f, -0.5f};
    auto bySymbol = speckledScreen();
    auto byRule = speckledScreen();
    for (const float x : far) {
        for (const float y : far) {
            for (const float lat : {10.0f, -10.0f}) {
                const ScreenPoint p{x, y};
                drawPoleSymbol(*bySymbol, p, lat);
                drawSymbolByRule(*byRule, p, lat);
                expectSameScreens(*bySymbol, *byRule, p, lat);
            }
        }
    }
}

} // namespace
} // namespace talvoren
