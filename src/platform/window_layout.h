#pragma once
// Where the 640 by 200 screen goes in a window: the old monitor showed it as
// a 4:3 picture (each pixel about 2 wide and 4.8 high at 1280 by 960), so
// the window keeps those proportions and fills the rest with a dark border.

#include <string>
#include <vector>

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
// Below 640 across, columns of the screen's pixels would fall between the
// window's and be lost.
inline constexpr WindowSize smallestWindowSize{640, 480};

// The largest 4:3 picture centred in a drawable area of that size.
PixelRect letterbox(int areaWidth, int areaHeight);

// The window's first size on a desktop whose usable area is given: the
// preferred size when it fits within nine tenths of it, else the largest
// 4:3 size that does (never below the smallest). An unknown desktop (0 by 0)
// gets the preferred size.
WindowSize firstWindowSize(int desktopWidth, int desktopHeight);

// "TALVOREN — dados.dat", always UTF-8: a name that is not is read as code
// page 850.
std::string windowTitleFor(const std::string& dataFileName);
// "Avisos — dados.dat" for the box of the start-up notices, from the
// window's title.
std::string noticesTitleFor(const std::string& windowTitle);
// The notices as the box shows them: lines broken between words at most
// noticeBoxColumns characters long, a blank line between two notices.
inline constexpr int noticeBoxColumns = 72;
std::string noticesBoxText(const std::vector<std::string>& notices);

} // namespace talvoren
