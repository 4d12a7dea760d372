#include "platform/window_layout.h"

#include <algorithm>

namespace talvoren {

PixelRect letterbox(int areaWidth, int areaHeight)
{
    if (areaWidth <= 0 || areaHeight <= 0)
        return {};
    PixelRect picture;
    if (static_cast<long>(areaWidth) * 3 >= static_cast<long>(areaHeight) * 4) {
        picture.height = areaHeight;
        picture.width = static_cast<int>((static_cast<long>(areaHeight) * 4 + 1) / 3);
        picture.width = std::min(picture.width, areaWidth);
    } else {
        picture.width = areaWidth;
        picture.height = static_cast<int>((static_cast<long>(areaWidth) * 3 + 2) / 4);
        picture.height = std::min(picture.height, areaHeight);
    }
    picture.x = (areaWidth - picture.width) / 2;
    picture.y = (areaHeight - picture.height) / 2;
    return picture;
}

WindowSize firstWindowSize(int desktopWidth, int desktopHeight)
{
    if (desktopWidth <= 0 || desktopHeight <= 0)
        return preferredWindowSize;
    const int roomWidth = std::min(preferredWindowSize.width, desktopWidth * 9 / 10);
    const int roomHeight = std::min(preferredWindowSize.height, desktopHeight * 9 / 10);
    // Whole 4 by 3 steps, so that the picture fills the window exactly.
    const int steps = std::max(std::min(roomWidth / 4, roomHeight / 3), smallestWindowSize.width / 4);
    return {steps * 4, steps * 3};
}

std::string windowTitleFor(const std::string& dataFileName) { return "TALVOREN \xE2\x80\x94 " + dataFileName; }

} // namespace talvoren
