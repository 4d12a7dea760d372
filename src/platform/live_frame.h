#pragma once
// What a live presenter takes from the display model at each frame, and when
// it takes the next one.
//
// The selection loop draws the cursor glyph and clears it again within one
// pass, and clears and redraws the current pole's ring; a view of the pixels
// alone at the moment of a frame would never show the cursor. A frame is
// therefore two planes: the pixels lit now, and the pixels that were lit at
// some moment since the previous frame but are dark now (their afterglow),
// which the presenters show in a dimmer shade.

#include <array>
#include <chrono>
#include <cstdint>

#include "platform/display.h"

namespace talvoren {

enum class Shade : std::uint8_t { Dark, Dim, Light };

struct FramePicture {
    std::array<std::uint8_t, screenRowBytes * screenHeightPx> lit{};  // packed like Display::pixels
    std::array<std::uint8_t, screenRowBytes * screenHeightPx> glow{}; // lit since the last frame, dark now
};

bool operator==(const FramePicture& a, const FramePicture& b);

// The picture the model shows now, leaving the model as it is.
FramePicture framePictureOf(const Display& display);
// The picture the model shows now; the afterglow record starts again.
FramePicture takeFrame(Display& display);

// Dark for a position off the screen.
Shade shadeAt(const FramePicture& picture, int x, int y);

// Live presenters show at most 60 frames a second.
inline constexpr std::chrono::microseconds frameInterval{16667};

using FrameClock = std::chrono::steady_clock;

struct FramePacer {
    FrameClock::time_point nextFrame{}; // the epoch: the first frame is due at once
};

bool frameDue(const FramePacer& pacer, FrameClock::time_point now);
// The next frame is due one interval after this one was taken, so that a
// late frame does not bring a burst of frames after it.
void frameTaken(FramePacer& pacer, FrameClock::time_point now);
// How long a presenter that found no key may wait for one: 0 when a frame is
// due, else the time to the next frame rounded up to whole milliseconds, so
// that a wait never ends just short of the frame and spins.
int millisecondsToNextFrame(const FramePacer& pacer, FrameClock::time_point now);

} // namespace talvoren
