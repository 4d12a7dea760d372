// The pole ring and the rounding of pixel coordinates, which every drawing
// goes through: checked against their plain definitions.

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <utility>

#include "platform/display.h"
#include "test_routines.h"

namespace talvoren {
namespace {

// Nearest integer, halves to even, by floor and the parity of the floor.
int nearestHalvesToEven(double value)
{
    const double below = std::floor(value);
    const double fraction = value - below;
    const auto whole = static_cast<long long>(below);
    if (fraction > 0.5 || (fraction == 0.5 && (whole & 1) != 0))
        return static_cast<int>(whole + 1);
    return static_cast<int>(whole);
}

// The floats of either sign of magnitude 1/2 to 8, every one of them, and
// from 8 to 2048 every 17th: the fractions of a pixel that the plot
// produces.
TEST(PixelOfEveryFloat, IsTheNearestIntegerHalvesToEven)
{
    ASSERT_EQ(std::fegetround(), FE_TONEAREST);
    const auto first = std::bit_cast<std::uint32_t>(0.5f);
    const auto dense = std::bit_cast<std::uint32_t>(8.0f);
    const auto last = std::bit_cast<std::uint32_t>(2048.0f);
    int wrong = 0;
    for (std::uint32_t bits = first; bits < last && wrong < 5; bits += bits < dense ? 1 : 17) {
        for (const std::uint32_t sign : {0u, 0x80000000u}) {
            const float value = std::bit_cast<float>(bits | sign);
            const int expected = nearestHalvesToEven(static_cast<double>(value));
            if (pixelOf(value) != expected) {
                ADD_FAILURE() << value << " gives " << pixelOf(value) << ", not " << expected;
                ++wrong;
            }
        }
    }
}

// Halves and their neighbours all the way out to the million where values
// are held, either sign: the rounding is exact across the whole range.
TEST(PixelOfEveryFloat, HalvesOutToAMillionGoToTheEvenNeighbour)
{
    for (int whole = 2048; whole < 1'000'000; whole += 997) {
        for (const float sign : {1.0f, -1.0f}) {
            const float half = sign * (static_cast<float>(whole) + 0.5f);
            EXPECT_EQ(pixelOf(half), nearestHalvesToEven(static_cast<double>(half))) << half;
            const float above = std::nextafter(half, sign * INFINITY);
            const float below = std::nextafter(half, 0.0f);
            EXPECT_EQ(pixelOf(above), nearestHalvesToEven(static_cast<double>(above))) << above;
            EXPECT_EQ(pixelOf(below), nearestHalvesToEven(static_cast<double>(below))) << below;
        }
    }
    EXPECT_EQ(pixelOf(999999.5f), 1000000);
    EXPECT_EQ(pixelOf(-999998.5f), -999998);
}

TEST(PixelOfEveryFloat, FarValuesAreHeldAMillionAway)
{
    for (const float value : {999990.5f, 999991.5f, 1000000.0f, 1000001.0f, 3e9f, 1e38f, INFINITY}) {
        const double held = std::min(1e6, static_cast<double>(value));
        EXPECT_EQ(pixelOf(value), nearestHalvesToEven(held)) << value;
        EXPECT_EQ(pixelOf(-value), nearestHalvesToEven(-held)) << value;
    }
    EXPECT_EQ(pixelOf(NAN), -1000000);
    EXPECT_EQ(pixelOf(0.5f), 0);
    EXPECT_EQ(pixelOf(-0.0f), 0);
}

// The ring of radius 2 over a screen already partly lit, near the edges
// too: its eight pixels that lie on the screen are lit and in the afterglow,
// nothing else changes; cleared again, exactly they go dark.
TEST(PoleRing, LightsAndClearsExactlyItsEightPixels)
{
    const int ring[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-2, 0}, {2, 0}, {-1, 1}, {0, 1}, {1, 1}};
    for (const auto& [cx, cy] : {std::pair{100, 50}, std::pair{0, 0}, std::pair{639, 199}, std::pair{1, 198},
                                 std::pair{-2, 100}, std::pair{641, 0}}) {
        Display display;
        setPixel(display, cx - 1, cy - 1, 1);
        setPixel(display, cx + 2, cy, 1);
        setPixel(display, cx, cy, 1);
        clearAfterglow(display);
        ScreenPixels expected = display.pixels;
        ScreenPixels glow{};
        for (const auto& offset : ring) {
            const int x = cx + offset[0];
            const int y = cy + offset[1];
            if (x >= 0 && x < screenWidthPx && y >= 0 && y < screenHeightPx) {
                const auto index = static_cast<std::size_t>(y * screenRowBytes + x / 8);
                expected[index] = static_cast<std::uint8_t>(expected[index] | (0x80 >> (x % 8)));
                glow[index] = static_cast<std::uint8_t>(glow[index] | (0x80 >> (x % 8)));
            }
        }
        drawCircle(display, {static_cast<float>(cx), static_cast<float>(cy)}, 2, 1);
        EXPECT_EQ(display.pixels, expected) << cx << "," << cy;
        EXPECT_EQ(display.afterglow, glow) << cx << "," << cy;
        drawCircle(display, {static_cast<float>(cx), static_cast<float>(cy)}, 2, 0);
        for (std::size_t i = 0; i < expected.size(); ++i)
            expected[i] = static_cast<std::uint8_t>(expected[i] & ~glow[i]);
        EXPECT_EQ(display.pixels, expected) << cx << "," << cy;
        EXPECT_EQ(pixelAt(display, cx, cy), cx >= 0 && cx < screenWidthPx); // the middle is not the ring's
    }
}

} // namespace
} // namespace talvoren
