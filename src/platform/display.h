#pragma once
// The screen and keyboard the program draws on and reads from: an exact
// in-memory model of a 640 by 200 one-bit graphics screen with an 80 by 25
// grid of 8 by 8 text cells over it. Every drawing rule lives here and takes
// effect at once, in call order; presenters (window, terminal, headless) only
// read the model and deliver keys.
//
// Pixels are packed in rows of 80 bytes, the leftmost pixel in the high bit.
// Besides the pixels the model keeps
//  - the afterglow plane: every pixel set to colour 1 since a presenter last
//    took a frame, so that a live view can show what was lit only briefly
//    (the cursor glyph, the blinking pole ring);
//  - the text record: the characters last printed into each text cell since
//    the last clearScreen or graphicsMode, for the text dump of scripted runs.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace talvoren {

constexpr int screenWidthPx = 640;
constexpr int screenHeightPx = 200;
constexpr int screenRowBytes = screenWidthPx / 8;
constexpr int textColumns = 80;
constexpr int textRows = 25;
constexpr int textCellPx = 8;

constexpr std::uint16_t solidStyle = 0xFFFF;

// One plane of the screen: 200 rows of 80 bytes, the leftmost pixel of each
// byte in its high bit.
using ScreenPixels = std::array<std::uint8_t, screenRowBytes * screenHeightPx>;

// A point of the screen in pixels, unrounded; drawing rounds it.
struct ScreenPoint {
    float x = 0;
    float y = 0;
};

// The bytes of a circle of one radius about a centre at one place in its
// byte, as stretches of rows relative to the centre's row and byte.
struct CircleRun {
    int dy = 0;
    int byteOffset = 0;
    std::size_t first = 0; // into masks
    std::size_t count = 0;
};
struct CircleShape {
    int r = -1;
    int phase = -1; // the centre's x modulo 8
    std::vector<CircleRun> runs;
    std::vector<std::uint8_t> masks;
};

enum class LineEnd { Stay, NewLine };
enum class LineShape { Line, Box };

struct Presenter;

struct Display {
    ScreenPixels pixels{};
    ScreenPixels afterglow{};
    // Pixels of the last graphics screen, kept when textMode clears it.
    ScreenPixels lastGraphics{};
    // A NUL is a cell nothing was printed into since the screen was cleared.
    std::array<std::array<char, textColumns>, textRows> textRecord{};
    // 1 to 25; 26 once text has run off the bottom of the grid, where it is
    // neither drawn nor recorded (the screen never scrolls).
    int cursorRow = 1;
    int cursorColumn = 1; // 1 to 80; 81 means "waiting after column 80"
    bool graphics = false;
    // Every drawing, text cell and clear pixel by pixel through setPixel,
    // none of the row-at-a-time routes and no remembered circle: the plain
    // rules, for checking the quicker routes against; the number texts put
    // on the screen (the mean report) by their plain route too.
    bool plainRoutes = false;
    // The circles drawn last, a few radii and centre places at a time; the
    // plain routes leave it alone.
    std::array<CircleShape, 32> circles{};
    Presenter* presenter = nullptr; // where keys come from; none: pollKey finds no key
};

// Rounds a real pixel coordinate to the nearest integer, halves to even.
// Values beyond a million pixels either way are held there, and NaN lies a
// million pixels to the left or above: far off the screen, never overflowing.
int pixelOf(float coordinate);

// Graphics showing; the screen and the text record cleared, cursor to (1, 1).
void graphicsMode(Display& display);
// Keeps the graphics screen in lastGraphics (when graphics were showing),
// then clears it for text.
void textMode(Display& display);
// All pixels to colour 0, the text record emptied, cursor to (1, 1).
void clearScreen(Display& display);
// Row and column are clamped to the grid.
void moveTextCursor(Display& display, int row, int column);
// Each character replaces its whole 8 by 8 cell. A text that does not fit in
// the rest of the row starts on the next row unless the cursor is at column
// 1; after column 80 the cursor waits and the next character goes to column 1
// of the next row. NewLine ends with the cursor at column 1 of the next row.
void printText(Display& display, std::string_view text, LineEnd end);

namespace displayDetail {

// The pixels of mask in the byte at index take colour; every pixel set is
// also kept in the afterglow. The bookkeeping of both writes below.
inline void writeByte(Display& display, std::size_t index, std::uint8_t mask, int colour)
{
    if (colour != 0) {
        display.pixels[index] = static_cast<std::uint8_t>(display.pixels[index] | mask);
        display.afterglow[index] = static_cast<std::uint8_t>(display.afterglow[index] | mask);
    } else {
        display.pixels[index] = static_cast<std::uint8_t>(display.pixels[index] & ~mask);
    }
}

} // namespace displayDetail

// The two places a pixel is written; every drawing comes through one of them.
//
// One pixel: colour 0 clears, any other value sets; pixels off the screen
// are skipped.
inline void setPixel(Display& display, int x, int y, int colour)
{
    if (x < 0 || x >= screenWidthPx || y < 0 || y >= screenHeightPx)
        return;
    const auto column = static_cast<unsigned>(x);
    displayDetail::writeByte(display, static_cast<std::size_t>(y) * screenRowBytes + column / 8,
                             static_cast<std::uint8_t>(0x80u >> (column % 8)), colour);
}
// A stretch of whole bytes of pixel row y: the pixels whose bits are 1 in
// masks take colour, masks[k] covering pixels 8 (firstByte + k) to
// 8 (firstByte + k) + 7, the leftmost in its high bit. The same as setPixel
// on each of them; bytes off the screen, and rows off it, are skipped.
inline void writeRowBytes(Display& display, int y, int firstByte, std::span<const std::uint8_t> masks, int colour)
{
    if (y < 0 || y >= screenHeightPx)
        return;
    // Only the bytes of the row that lie on the screen.
    const long long first = firstByte < 0 ? -static_cast<long long>(firstByte) : 0;
    const long long last = std::min(static_cast<long long>(masks.size()), static_cast<long long>(screenRowBytes) - firstByte);
    const std::size_t start = static_cast<std::size_t>(y) * screenRowBytes + static_cast<std::size_t>(firstByte + first);
    for (long long k = first; k < last; ++k)
        displayDetail::writeByte(display, start + static_cast<std::size_t>(k - first), masks[static_cast<std::size_t>(k)],
                                 colour);
}

// Both ends are rounded; the line has one pixel per step along its longer
// axis, both ends included, and is walked from the end with the smaller x
// (from p1 when both x are equal). The pixel of step i lies i/steps of the
// way along, each coordinate rounded to the nearest pixel, halves away from
// the start. Bit 15 of style goes to the first pixel, bit 14 to the second,
// repeating every 16; a 1 bit sets the pixel in colour, a 0 bit leaves it;
// every call starts again at bit 15. A Box is the outline of the rectangle
// with corners p1 and p2 as four such lines, each starting its style afresh:
// across through p1, across through p2, then upright through p1 and p2.
void drawLine(Display& display, ScreenPoint p1, ScreenPoint p2, int colour = 1,
              std::uint16_t style = solidStyle, LineShape shape = LineShape::Line);
// r is the horizontal radius in pixels; vertical offsets are scaled by 107/256.
// A negative radius draws nothing.
void drawCircle(Display& display, ScreenPoint centre, int r, int colour);

// A live presenter has taken a frame: the afterglow record starts again.
void clearAfterglow(Display& display);

// The next key at once: empty when none waits; one character for an ordinary
// key (Enter is "\r"); for an extended key "\0" followed by the scan code.
std::string pollKey(Display& display);

// The 25 rows of the text record, trailing blanks removed, each ended by LF.
std::string textRecordDump(const Display& display);

// Extended keys as pollKey delivers them.
std::string extendedKey(int scanCode);
inline constexpr int scanUp = 72, scanDown = 80, scanLeft = 75, scanRight = 77;
inline constexpr int scanHome = 71, scanEnd = 79, scanPageUp = 73, scanPageDown = 81;

} // namespace talvoren
