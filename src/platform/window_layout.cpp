/*
 * Works out where the picture and the window go, and prepares the texts of the window title and of
 * the notices box. The sizes come from integer arithmetic on a 4:3 shape, and the two titles share
 * one separator, by which the second is derived from the first.
 */
#include "platform/window_layout.h"

#include <algorithm>
#include <string_view>

#include "platform/code_page_850.h"

namespace talvoren {

PixelRect letterbox(int areaWidth, int areaHeight)
{
    if (areaWidth <= 0 || areaHeight <= 0)
        return {};
    PixelRect picture;
    // Cross-multiplied to compare the proportions without division. An area of 1920 by 1080 is
    // wider than 4:3 (5760 against 4320), so the height fills it, the width is 1440 and x is 240.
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
    // On a 1366 by 768 desktop the room is 1229 by 691, which allows min(307, 230) = 230 steps:
    // 920 by 690.
    const int roomWidth = std::min(preferredWindowSize.width, desktopWidth * 9 / 10);
    const int roomHeight = std::min(preferredWindowSize.height, desktopHeight * 9 / 10);
    // Whole 4 by 3 steps, so that the picture fills the window exactly.
    const int steps = std::max(std::min(roomWidth / 4, roomHeight / 3), smallestWindowSize.width / 4);
    return {steps * 4, steps * 3};
}

namespace {

constexpr std::string_view titleSeparator = " \xE2\x80\x94 ";

} // namespace

std::string windowTitleFor(const std::string& dataFileName)
{
    return "TALVOREN" + std::string(titleSeparator) + utf8Text(dataFileName);
}

std::string noticesTitleFor(const std::string& windowTitle)
{
    // Finds the first separator, the one windowTitleFor put in, even if the file name contains
    // another. A title without one gives "Avisos" alone.
    const std::size_t separator = windowTitle.find(titleSeparator);
    return "Avisos" + (separator == std::string::npos ? std::string() : windowTitle.substr(separator));
}

} // namespace talvoren

namespace talvoren {

std::string noticesBoxText(const std::vector<std::string>& notices)
{
    std::string text;
    for (const std::string& notice : notices) {
        if (!text.empty())
            text += "\n\n";
        std::size_t lineLength = 0;
        std::size_t at = 0;
        while (at < notice.size()) {
            const std::size_t blank = notice.find(' ', at);
            const std::string_view word =
                std::string_view(notice).substr(at, blank == std::string::npos ? std::string::npos : blank - at);
            // Counted in characters, not bytes, so accented letters do not make lines break early.
            const std::size_t wordLength = utf8Characters(word).size();
            // The 1 is the blank before the word: after 66 characters a word of 5 still fits (72)
            // and one of 6 moves to the next line. A word longer than the limit is not split.
            if (lineLength > 0 && lineLength + 1 + wordLength > noticeBoxColumns) {
                text += '\n';
                lineLength = 0;
            } else if (lineLength > 0) {
                text += ' ';
                ++lineLength;
            }
            text += word;
            lineLength += wordLength;
            at = blank == std::string::npos ? notice.size() : blank + 1;
        }
    }
    return text;
}

} // namespace talvoren
