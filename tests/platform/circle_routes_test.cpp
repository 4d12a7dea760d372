// drawCircle writes the remembered bytes of a circle a stretch of a row at a
// time; with the plain routes it walks the circle a pixel at a time. Both
// must leave the same screen and afterglow at every place in a byte, at
// every edge of the screen, for small rings and the frame, in both colours,
// with the memo's slots taken over by one radius after another.

#include <cmath>
#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "platform/display.h"
#include "plot/pole_plot.h"

namespace talvoren {
namespace {

// A screen with some pixels lit already, so that some writes change nothing.
std::unique_ptr<Display> speckledScreen(bool plain)
{
    auto display = std::make_unique<Display>();
    display->plainRoutes = plain;
    for (int y = 0; y < screenHeightPx; y += 2)
        for (int x = y % 3; x < screenWidthPx; x += 5)
            setPixel(*display, x, y, 1);
    clearAfterglow(*display);
    return display;
}

void expectSameScreens(const Display& remembered, const Display& plain, ScreenPoint p, int r)
{
    ASSERT_EQ(remembered.pixels, plain.pixels) << p.x << "," << p.y << " r " << r;
    ASSERT_EQ(remembered.afterglow, plain.afterglow) << p.x << "," << p.y << " r " << r;
}

// Every whole x across the left edge, a middle stretch and the right edge,
// each with fractions that round either way and the halves that round to
// even; rows on and over the top and bottom edges. The pole symbols pile up
// on one screen, so later ones meet lit and cleared pixels of earlier ones.
TEST(CircleRoutes, PoleSymbolsMatchThePixelRuleEverywhere)
{
    const float fractions[] = {0.0f, 0.25f, 0.5f, 0.75f, -0.5f};
    const float rows[] = {-3, -2, -1.5f, -1, 0, 0.5f, 1, 2, 60, 100.5f, 197, 198, 198.5f, 199, 200, 201, 202};
    const float lats[] = {45, 0, -0.1f, -90};
    auto remembered = speckledScreen(false);
    auto plain = speckledScreen(true);
    for (int x = -5; x < screenWidthPx + 5; ++x) {
        if (x == 24)
            x = 296; // the middle of the screen is like any other place in a byte
        if (x == 320)
            x = 626;
        for (const float fraction : fractions) {
            for (const float y : rows) {
                for (const float lat : lats) {
                    const ScreenPoint p{static_cast<float>(x) + fraction, y};
                    drawPoleSymbol(*remembered, p, lat);
                    drawPoleSymbol(*plain, p, lat);
                    expectSameScreens(*remembered, *plain, p, 2);
                }
            }
        }
    }
}

// Radii from nothing to the largest remembered and just past it, set and
// cleared in turn, at places that cut them at each edge.
TEST(CircleRoutes, EveryRadiusMatchesThePixelRule)
{
    const int radii[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 33, 64, 151, 152, 153, 199, 200, 201, 400};
    const ScreenPoint places[] = {{180, 76}, {0, 0}, {3, 199}, {639, 100}, {-7, 50}, {650, 210}, {320.5f, -4},
                                  {-300, -300}};
    auto remembered = speckledScreen(false);
    auto plain = speckledScreen(true);
    int colour = 1;
    for (const int r : radii) {
        for (const ScreenPoint p : places) {
            drawCircle(*remembered, p, r, colour);
            drawCircle(*plain, p, r, colour);
            expectSameScreens(*remembered, *plain, p, r);
            colour = 1 - colour;
        }
    }
}

// Places held far off the screen, and NaN, draw nothing on either route.
TEST(CircleRoutes, FarAndUndefinedPlacesMatchThePixelRule)
{
    const float far[] = {1e7f, -1e7f, 2e6f, INFINITY, -INFINITY, NAN, 639.5f, -0.5f};
    auto remembered = speckledScreen(false);
    auto plain = speckledScreen(true);
    for (const float x : far) {
        for (const float y : far) {
            for (const float lat : {10.0f, -10.0f}) {
                const ScreenPoint p{x, y};
                drawPoleSymbol(*remembered, p, lat);
                drawPoleSymbol(*plain, p, lat);
                expectSameScreens(*remembered, *plain, p, 2);
            }
        }
    }
}

} // namespace
} // namespace talvoren
