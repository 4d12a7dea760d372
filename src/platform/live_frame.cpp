#include "platform/live_frame.h"

#include <cstddef>

namespace talvoren {

FramePicture framePictureOf(const Display& display)
{
    FramePicture picture;
    for (std::size_t i = 0; i < picture.lit.size(); ++i) {
        picture.lit[i] = display.pixels[i];
        picture.glow[i] = static_cast<std::uint8_t>(display.afterglow[i] & ~display.pixels[i]);
    }
    return picture;
}

FramePicture takeFrame(Display& display)
{
    FramePicture picture = framePictureOf(display);
    clearAfterglow(display);
    return picture;
}

Shade shadeAt(const FramePicture& picture, int x, int y)
{
    if (x < 0 || x >= screenWidthPx || y < 0 || y >= screenHeightPx)
        return Shade::Dark;
    const auto index = static_cast<std::size_t>(y * screenRowBytes + x / 8);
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
