#pragma once
// Where the 640 by 200 screen goes in a window: the old monitor showed it as
// a 4:3 picture (each pixel about 2 wide and 4.8 high at 1280 by 960), so
// the window keeps those proportions and fills the rest with a dark border.

#include <string>

namespace talvoren {

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect&) const = default;
};

struct WindowSize {
    int width = 0;
    int height = 0;
    bool operator==(const WindowSize&) const = default;
};

inline constexpr WindowSize preferredWindowSize{1280, 960};
inline constexpr WindowSize smallestWindowSize{320, 240};

// The largest 4:3 picture centred in a drawable area of that size.
PixelRect letterbox(int areaWidth, int areaHeight);

// The window's first size on a desktop whose usable area is given: the
// preferred size when it fits within nine tenths of it, else the largest
// 4:3 size that does (never below the smallest). An unknown desktop (0 by 0)
// gets the preferred size.
WindowSize firstWindowSize(int desktopWidth, int desktopHeight);

// "TALVOREN — dados.dat"
std::string windowTitleFor(const std::string& dataFileName);

} // namespace talvoren
