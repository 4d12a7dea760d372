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

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace talvoren {

constexpr int screenWidthPx = 640;
constexpr int screenHeightPx = 200;
constexpr int screenRowBytes = screenWidthPx / 8;
constexpr int textColumns = 80;
constexpr int textRows = 25;
constexpr int textCellPx = 8;

constexpr std::uint16_t solidStyle = 0xFFFF;

// A point of the screen in pixels, unrounded; drawing rounds it.
struct ScreenPoint {
    float x = 0;
    float y = 0;
};

enum class LineEnd { Stay, NewLine };
enum class LineShape { Line, Box };

struct Presenter;

struct Display {
    std::array<std::uint8_t, screenRowBytes * screenHeightPx> pixels{};
    std::array<std::uint8_t, screenRowBytes * screenHeightPx> afterglow{};
    // Pixels of the last graphics screen, kept when textMode clears it.
    std::array<std::uint8_t, screenRowBytes * screenHeightPx> lastGraphics{};
    std::array<std::array<char, textColumns>, textRows> textRecord{};
    int cursorRow = 1;    // 1 to 25
    int cursorColumn = 1; // 1 to 80; 81 means "waiting after column 80"
    bool graphics = false;
    bool keyLineHidden = false;
    std::uint64_t changeCount = 0; // grows with every pixel write that changes the screen
    Presenter* presenter = nullptr; // where keys come from; none: pollKey finds no key
};

// Rounds a real pixel coordinate to the nearest integer, halves to even.
int pixelOf(float coordinate);

void hideKeyLine(Display& display);
void graphicsMode(Display& display);
void textMode(Display& display);
void clearScreen(Display& display);
void moveTextCursor(Display& display, int row, int column);
void printText(Display& display, std::string_view text, LineEnd end);

// Colour 0 clears, any other value sets; pixels off the screen are skipped.
void setPixel(Display& display, int x, int y, int colour);
bool pixelAt(const Display& display, int x, int y);

void drawLine(Display& display, ScreenPoint p1, ScreenPoint p2, int colour = 1,
              std::uint16_t style = solidStyle, LineShape shape = LineShape::Line);
// r is the horizontal radius in pixels; vertical offsets are scaled by 107/256.
void drawCircle(Display& display, ScreenPoint centre, int r, int colour);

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
