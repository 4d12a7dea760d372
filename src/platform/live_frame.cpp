/*
 * Takes pictures of the display model for live presenters and tells them when the next one is due.
 * takeFrame copies both planes and restarts the afterglow, and shadeAt reads single pixels back
 * from the copy. After each frame the presenter must call frameTaken, or the pacer keeps reporting
 * a frame as due.
 */
#include "platform/live_frame.h"

#include <cstddef>
#include <cstring>

namespace talvoren {

FramePicture framePictureOf(const Display& display)
{
    // Runs at every frame of an idle loop: plain pointers keep it cheap in
    // unoptimised builds too.
    FramePicture picture;
    const std::uint8_t* pixels = display.pixels.data();
    const std::uint8_t* afterglow = display.afterglow.data();
    std::uint8_t* glow = picture.glow.data();
    std::memcpy(picture.lit.data(), pixels, picture.lit.size());
    // Pixels lit now are masked out: afterglow 1100 with pixels 0100 leaves a glow of 1000.
    for (std::size_t i = 0; i < picture.glow.size(); ++i)
        glow[i] = static_cast<std::uint8_t>(afterglow[i] & ~pixels[i]);
    return picture;
}

bool operator==(const FramePicture& a, const FramePicture& b)
{
    return std::memcmp(a.lit.data(), b.lit.data(), a.lit.size()) == 0 &&
           std::memcmp(a.glow.data(), b.glow.data(), a.glow.size()) == 0;
}

FramePicture takeFrame(Display& display)
{
    // Copied first: clearing before this would lose what was lit since the last frame.
    FramePicture picture = framePictureOf(display);
    clearAfterglow(display);
    return picture;
}

Shade shadeAt(const FramePicture& picture, int x, int y)
{
    if (x < 0 || x >= screenWidthPx || y < 0 || y >= screenHeightPx)
        return Shade::Dark;
    const auto index = static_cast<std::size_t>(y * screenRowBytes + x / 8);
    // The leftmost pixel is the high bit: x = 10 is byte 1 of its row, mask 0x20.
    const auto bit = static_cast<std::uint8_t>(0x80u >> (x % 8));
    if (picture.lit[index] & bit)
        return Shade::Light;
    if (picture.glow[index] & bit)
        return Shade::Dim;
    return Shade::Dark;
}

bool frameDue(const FramePacer& pacer, FrameClock::time_point now) { return now >= pacer.nextFrame; }

void frameTaken(FramePacer& pacer, FrameClock::time_point now)
{
    pacer.nextFrame = now + std::chrono::duration_cast<FrameClock::duration>(frameInterval);
}

int millisecondsToNextFrame(const FramePacer& pacer, FrameClock::time_point now)
{
    if (frameDue(pacer, now))
        return 0;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(pacer.nextFrame - now);
    return static_cast<int>(left.count());
}

} // namespace talvoren
