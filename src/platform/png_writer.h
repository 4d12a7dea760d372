#pragma once
// The screen as a picture file: 640 by 200 pixels, greyscale with one bit
// per pixel, 0 for colour 0 and 1 for colour 1.

#include <string>

#include "platform/display.h"

namespace talvoren {

// Writes the plane as a PNG file, replacing the file. A file that cannot be
// opened or written stops the run with the file-system message.
void writeScreenPng(const std::string& fileName, const ScreenPixels& pixels);

} // namespace talvoren
