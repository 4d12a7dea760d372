#pragma once
// The screen as a terminal can show it: Unicode braille characters (2 by 4
// dots each), or one sixel image on terminals that draw pictures.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/live_frame.h"

namespace talvoren {

// Full: one dot per pixel, 320 by 50 characters. Half: two pixels side by
// side make one dot, 160 by 50 characters, for terminals too narrow for the
// full screen.
enum class BrailleScale { Full, Half };

inline constexpr int brailleRows = screenHeightPx / 4;

struct BrailleCell {
    std::uint8_t dots = 0; // bit order of the braille block: dots 1-2-3 down the left column, 4-5-6 down the right, 7 and 8 below
    bool dim = false;      // every dot shown is lit only in the afterglow
};

int brailleColumns(BrailleScale scale);
BrailleScale brailleScaleFor(int terminalColumns, int terminalRows);

// A picture cut at the terminal's edge would hide rows or the list on the
// right; the smallest picture that shows every pixel row is the half scale.
inline constexpr int brailleLeastColumns = screenWidthPx / 4;
bool brailleFits(int terminalColumns, int terminalRows);

// What a terminal too small for the picture shows instead: how large it must
// be and how large it is now, in the unit given ("caracteres" or "pixels").
std::vector<std::string> tooSmallLines(int neededWidth, int neededHeight, int width, int height, const char* unit);

// Column 0 to brailleColumns - 1, row 0 to 49. A dot shows when any of its
// pixels is lit now or was lit since the last frame.
BrailleCell brailleCell(const FramePicture& picture, BrailleScale scale, int column, int row);

// The UTF-8 character of the braille pattern; a blank for no dots.
std::string brailleCharacter(std::uint8_t dots);

// One whole character row, with the colour changes it needs: light dots on a
// dark ground, dim cells in grey. Starts and ends with every attribute reset.
std::string brailleRowText(const FramePicture& picture, BrailleScale scale, int row);

// The sixel colour registers the image defines.
enum class SixelColour : int { Dark = 0, Light = 1, Dim = 2 };

// The whole screen as one 640 by 200 sixel image, pixel for pixel with a
// square pixel aspect, every pixel painted in its own colour; from the
// device-control introducer to the string terminator.
std::string sixelImage(const FramePicture& picture);

} // namespace talvoren
