// The pure parts of the window view and of every live view: where the 4:3
// picture goes in the window, the window's first size, the frame taken from
// the model with its afterglow, and when frames are due.

#include <gtest/gtest.h>

#include <vector>

#include "platform/display.h"
#include "platform/live_frame.h"
#include "platform/window_layout.h"

namespace talvoren {
namespace {

TEST(Letterbox, KeepsFourToThreeCentredWithBordersOnTheLongSide)
{
    struct Case {
        int width;
        int height;
        PixelRect expected;
    };
    const std::vector<Case> cases{
        {1280, 960, {0, 0, 1280, 960}},
        {640, 480, {0, 0, 640, 480}},
        {1920, 960, {320, 0, 1280, 960}},   // wide: borders left and right
        {1280, 1200, {0, 120, 1280, 960}},  // tall: borders above and below
        {1281, 960, {0, 0, 1280, 960}},     // one column left over goes to the right
        {1000, 1000, {0, 125, 1000, 750}},
        {641, 481, {0, 0, 641, 481}},       // 481 * 4 / 3 = 641.33
        {4, 3, {0, 0, 4, 3}},
        {0, 600, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(letterbox(c.width, c.height), c.expected) << c.width << "x" << c.height;
}

TEST(Letterbox, PictureAlwaysFitsAndFillsOneSide)
{
    for (int width = 1; width < 300; width += 7) {
        for (int height = 1; height < 300; height += 11) {
            const PixelRect r = letterbox(width, height);
            EXPECT_GE(r.x, 0);
            EXPECT_GE(r.y, 0);
            EXPECT_LE(r.x + r.width, width);
            EXPECT_LE(r.y + r.height, height);
            EXPECT_TRUE(r.width == width || r.height == height) << width << "x" << height;
            // Within one pixel of 4:3.
            EXPECT_LE(std::abs(r.width * 3 - r.height * 4), 4) << width << "x" << height;
        }
    }
}

TEST(FirstWindowSize, PreferredOnALargeDesktopSmallerOnASmallOne)
{
    struct Case {
        int desktopWidth;
        int desktopHeight;
        WindowSize expected;
    };
    const std::vector<Case> cases{
        {1920, 1080, {1280, 960}}, // 960 fits in 972
        {2560, 1440, {1280, 960}},
        {1920, 1040, {1248, 936}}, // 936 of room: 312 steps of 4 by 3
        {1366, 728, {872, 654}},
        {1024, 768, {920, 690}},
        {800, 200, {640, 480}},    // never below the smallest
        {0, 0, {1280, 960}},       // unknown desktop
    };
    for (const Case& c : cases)
        EXPECT_EQ(firstWindowSize(c.desktopWidth, c.desktopHeight), c.expected) << c.desktopWidth << "x" << c.desktopHeight;
}

TEST(WindowTitle, NamesTheProgramAndTheDataFileInUtf8)
{
    EXPECT_EQ(windowTitleFor("dados.dat"), "TALVOREN \u2014 dados.dat");
    EXPECT_EQ(windowTitleFor("paran\xC3\xA1.dat"), "TALVOREN \u2014 paran\xC3\xA1.dat");
    EXPECT_EQ(windowTitleFor("paran\xA0.dat"), "TALVOREN \u2014 paran\xC3\xA1.dat"); // code page 850
    EXPECT_EQ(noticesTitleFor(windowTitleFor("dados.dat")), "Avisos \u2014 dados.dat");
}

TEST(WindowSize, TheSmallestWindowKeepsEveryPixelColumn)
{
    EXPECT_GE(letterbox(smallestWindowSize.width, smallestWindowSize.height).width, 640);
    EXPECT_LT(letterbox(smallestWindowSize.width - 1, smallestWindowSize.height).width, 640);
}

TEST(NoticesBox, LinesAreBrokenBetweenWordsAndNoticesParted)
{
    const std::string long1 = "Aviso: as linhas de dados.dat terminam s\xC3\xB3 com LF (arquivo de editor Linux); neste "
                              "formato o LF n\xC3\xA3o encerra o item.";
    EXPECT_EQ(noticesBoxText({long1, "Aviso: curto."}),
              "Aviso: as linhas de dados.dat terminam s\xC3\xB3 com LF (arquivo de editor\n"
              "Linux); neste formato o LF n\xC3\xA3o encerra o item.\n\nAviso: curto.");
    EXPECT_EQ(noticesBoxText({}), "");
    const std::string word(100, 'x');
    EXPECT_EQ(noticesBoxText({"a " + word + " b"}), "a\n" + word + "\nb");
}

// ---- the frame ----

void setBit(std::array<std::uint8_t, screenRowBytes * screenHeightPx>& plane, int x, int y)
{
    plane[static_cast<std::size_t>(y * screenRowBytes + x / 8)] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
}

TEST(FramePicture, LitNowIsLightLitOnlyInBetweenIsDim)
{
    Display display;
    setBit(display.pixels, 10, 20);    // lit before the last frame, still lit
    setBit(display.pixels, 11, 20);    // lit since the last frame and still lit
    setBit(display.afterglow, 11, 20);
    setBit(display.afterglow, 12, 20); // drawn and cleared again: the cursor
    setBit(display.afterglow, 639, 199);
    const FramePicture picture = framePictureOf(display);
    struct Case {
        int x;
        int y;
        Shade shade;
    };
    const std::vector<Case> cases{
        {10, 20, Shade::Light}, {11, 20, Shade::Light}, {12, 20, Shade::Dim}, {639, 199, Shade::Dim},
        {13, 20, Shade::Dark},  {10, 21, Shade::Dark},  {-1, 20, Shade::Dark}, {640, 199, Shade::Dark},
        {0, 200, Shade::Dark},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shadeAt(picture, c.x, c.y), c.shade) << c.x << "," << c.y;
}

TEST(FramePicture, TakingAFrameStartsTheAfterglowAgainAndLeavesThePixels)
{
    Display display;
    setBit(display.pixels, 100, 50);
    setBit(display.afterglow, 100, 50);
    setBit(display.afterglow, 101, 50);
    const auto pixelsBefore = display.pixels;
    const FramePicture first = takeFrame(display);
    EXPECT_EQ(shadeAt(first, 101, 50), Shade::Dim);
    EXPECT_EQ(display.pixels, pixelsBefore);
    const FramePicture second = takeFrame(display);
    EXPECT_EQ(shadeAt(second, 100, 50), Shade::Light);
    EXPECT_EQ(shadeAt(second, 101, 50), Shade::Dark);
    EXPECT_FALSE(first == second);
    EXPECT_TRUE(second == takeFrame(display));
}

// ---- pacing ----

TEST(FramePacer, AFrameIsDueOneIntervalAfterTheLastAndTheWaitNeverEndsShortOfIt)
{
    using std::chrono::microseconds;
    FramePacer pacer;
    const FrameClock::time_point start = FrameClock::now();
    EXPECT_TRUE(frameDue(pacer, start));
    EXPECT_EQ(millisecondsToNextFrame(pacer, start), 0);
    frameTaken(pacer, start);
    struct Case {
        microseconds later;
        bool due;
        int waitMs;
    };
    const std::vector<Case> cases{
        {microseconds(0), false, 17},        // 16.667 ms rounded up
        {microseconds(1), false, 17},
        {microseconds(15667), false, 1},
        {microseconds(16666), false, 1},     // a microsecond left still waits
        {microseconds(16667), true, 0},
        {microseconds(500000), true, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frameDue(pacer, start + c.later), c.due) << c.later.count();
        EXPECT_EQ(millisecondsToNextFrame(pacer, start + c.later), c.waitMs) << c.later.count();
    }
    // A late frame sets the next one an interval after itself, not after
    // the one that was missed.
    frameTaken(pacer, start + microseconds(100000));
    EXPECT_FALSE(frameDue(pacer, start + microseconds(110000)));
    EXPECT_TRUE(frameDue(pacer, start + microseconds(116667)));
}

} // namespace
} // namespace talvoren
