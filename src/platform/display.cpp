#include "platform/display.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "platform/presenter.h"
#include "platform/text_font.h"

namespace talvoren {

namespace {

// Coordinates far off the screen are held at this distance, so that a line
// to such a point stays a finite walk and no conversion overflows.
constexpr float farOffScreenPx = 1'000'000;

constexpr std::array<std::uint8_t, screenRowBytes> wholeRow = [] {
    std::array<std::uint8_t, screenRowBytes> row{};
    row.fill(0xFF);
    return row;
}();

void clearPixels(Display& display)
{
    if (display.plainRoutes) {
        for (int y = 0; y < screenHeightPx; ++y) {
            for (int x = 0; x < screenWidthPx; ++x)
                setPixel(display, x, y, 0);
        }
        return;
    }
    for (int y = 0; y < screenHeightPx; ++y)
        writeRowBytes(display, y, 0, wholeRow, 0);
}

void clearTextRecord(Display& display)
{
    for (auto& row : display.textRecord)
        row.fill('\0');
}

// One coordinate along a line: at step i of steps, the offset i * delta /
// steps rounded to the nearest integer, halves away from zero. The offset's
// magnitude is floor((2 i |delta| + steps) / (2 steps)); it is kept with its
// remainder and moved on one step at a time, at most one unit a step since
// |delta| is at most steps.
struct AxisWalk {
    long long twiceSteps = 0;
    long long twiceDelta = 0; // 2 |delta|
    long long remainder = 0;
    int magnitude = 0;
    bool negative = false;

    AxisWalk(int delta, int steps)
        : twiceSteps(2LL * steps), twiceDelta(2LL * std::abs(static_cast<long long>(delta))), remainder(steps),
          negative(delta < 0)
    {
    }
    int offset() const { return negative ? -magnitude : magnitude; }
    void step()
    {
        remainder += twiceDelta;
        if (remainder >= twiceSteps) {
            remainder -= twiceSteps;
            ++magnitude;
        }
    }
};

// The line rule on rounded ends: one pixel per step along the longer axis,
// both ends included, walked from the end with the smaller x (from the first
// end when both x are equal). The pixel at step i lies at i/steps of the way,
// each coordinate rounded to the nearest pixel, halves away from the start.
// Bit 15 of the style goes to the first pixel, repeating every 16.
void drawSegment(Display& display, int x1, int y1, int x2, int y2, int colour, std::uint16_t style)
{
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int dx = x2 - x1;
    const int dy = y2 - y1;
    const int steps = std::max(dx, std::abs(dy));
    AxisWalk across(dx, steps);
    AxisWalk down(dy, steps);
    for (int i = 0; i <= steps; ++i) {
        if ((style >> (15 - i % 16) & 1u) != 0)
            setPixel(display, x1 + across.offset(), y1 + down.offset(), colour);
        across.step();
        down.step();
    }
}

// (107 v + 128) div 256, division rounding down.
int verticalOffset(int v)
{
    const int scaled = 107 * v + 128;
    return scaled >= 0 ? scaled / 256 : -((-scaled + 255) / 256);
}

// Characters in cells side by side of one text row, each glyph in colour 1
// and the rest of its cell in 0. Text cells are byte-aligned, so each pixel
// row of the run is one stretch of whole bytes: cleared, then the glyphs' row
// set. The glyphs are gathered a character at a time, each looked up once.
// Measured by instruction counts on the generated 10 MB benchmark file and
// its rewrite, against writing each cell's eight bytes in turn: the first
// pass, short labels mostly, takes 0.6 % (comma form) and 0.4 % (normalised
// form) more instructions this way, and a finishing run, with its text
// screens, 0.4 % and 0.2 % fewer.
void drawCharacterRun(Display& display, int row, int column, std::string_view run)
{
    if (display.plainRoutes) {
        // Every pixel of every cell, its glyph's bit as its colour.
        for (std::size_t i = 0; i < run.size(); ++i) {
            const TextGlyph& glyph = textGlyph(static_cast<unsigned char>(run[i]));
            const int left = (column - 1 + static_cast<int>(i)) * textCellPx;
            for (int r = 0; r < textCellPx; ++r) {
                for (int b = 0; b < textCellPx; ++b)
                    setPixel(display, left + b, (row - 1) * textCellPx + r,
                             (glyph[static_cast<std::size_t>(r)] >> (7 - b)) & 1);
            }
        }
        return;
    }
    const int firstByte = column - 1;
    const std::span<const std::uint8_t> cells(wholeRow.data(), run.size());
    std::array<std::array<std::uint8_t, textColumns>, textCellPx> glyphRows;
    for (std::size_t i = 0; i < run.size(); ++i) {
        const TextGlyph& glyph = textGlyph(static_cast<unsigned char>(run[i]));
        for (std::size_t r = 0; r < glyphRows.size(); ++r)
            glyphRows[r][i] = glyph[r];
    }
    for (std::size_t r = 0; r < glyphRows.size(); ++r) {
        const int y = (row - 1) * textCellPx + static_cast<int>(r);
        writeRowBytes(display, y, firstByte, cells, 0);
        writeRowBytes(display, y, firstByte, std::span<const std::uint8_t>(glyphRows[r].data(), run.size()), 1);
    }
}

// Rows below the grid are all one place: text there is lost, and the counter
// cannot run away however much is printed.
void nextTextRow(Display& display)
{
    display.cursorRow = std::min(display.cursorRow + 1, textRows + 1);
    display.cursorColumn = 1;
}

// Below the grid a character is neither drawn nor recorded; only the cursor
// moves on.
void skipCharacter(Display& display)
{
    if (display.cursorColumn > textColumns)
        nextTextRow(display);
    ++display.cursorColumn;
}

// The characters of text, one after another from the cursor, as far as they
// reach in its row: drawn, recorded and the cursor moved past them. Returns
// how many were put.
std::size_t putCharactersInRow(Display& display, std::string_view text)
{
    const auto room = static_cast<std::size_t>(textColumns + 1 - display.cursorColumn);
    const std::string_view run = text.substr(0, room);
    drawCharacterRun(display, display.cursorRow, display.cursorColumn, run);
    auto& recordRow = display.textRecord[static_cast<std::size_t>(display.cursorRow - 1)];
    run.copy(recordRow.data() + static_cast<std::size_t>(display.cursorColumn - 1), run.size());
    display.cursorColumn += static_cast<int>(run.size());
    return run.size();
}

} // namespace

int pixelOf(float coordinate)
{
    // NaN fails both comparisons and is held far to the left or above.
    const float held = coordinate > farOffScreenPx ? farOffScreenPx
                                                   : (coordinate >= -farOffScreenPx ? coordinate : -farOffScreenPx);
    // Within a million, below 2^22, adding and taking away 1.5 x 2^23 leaves
    // no bits below the units: the sum itself rounds to a whole number,
    // halves to even as the default rounding mode has it, and the shift
    // takes nothing else away.
    constexpr float roundingShift = 0x1.8p23f;
    const float whole = (held + roundingShift) - roundingShift;
    return static_cast<int>(whole);
}

void graphicsMode(Display& display)
{
    display.graphics = true;
    clearScreen(display);
}

void textMode(Display& display)
{
    if (display.graphics)
        display.lastGraphics = display.pixels;
    display.graphics = false;
    clearScreen(display);
}

void clearScreen(Display& display)
{
    clearPixels(display);
    clearTextRecord(display);
    display.cursorRow = 1;
    display.cursorColumn = 1;
}

void moveTextCursor(Display& display, int row, int column)
{
    display.cursorRow = std::clamp(row, 1, textRows);
    display.cursorColumn = std::clamp(column, 1, textColumns);
}

void printText(Display& display, std::string_view text, LineEnd end)
{
    const long long lastColumn = static_cast<long long>(display.cursorColumn) + static_cast<long long>(text.size()) - 1;
    if (display.cursorColumn > 1 && lastColumn > textColumns)
        nextTextRow(display);
    // Character by character, a character after column 80 goes to column 1
    // of the next row: the text is put a row's stretch at a time.
    while (!text.empty()) {
        if (display.cursorColumn > textColumns)
            nextTextRow(display);
        if (display.cursorRow > textRows) {
            for (std::size_t i = 0; i < text.size(); ++i)
                skipCharacter(display);
            break;
        }
        text.remove_prefix(putCharactersInRow(display, text));
    }
    if (end == LineEnd::NewLine)
        nextTextRow(display);
}

void drawLine(Display& display, ScreenPoint p1, ScreenPoint p2, int colour, std::uint16_t style, LineShape shape)
{
    const int x1 = pixelOf(p1.x);
    const int y1 = pixelOf(p1.y);
    const int x2 = pixelOf(p2.x);
    const int y2 = pixelOf(p2.y);
    if (shape == LineShape::Line) {
        drawSegment(display, x1, y1, x2, y2, colour, style);
        return;
    }
    // The outline as four lines, each starting its style afresh: the side
    // through p1 across, the side through p2 across, then the two upright sides.
    drawSegment(display, x1, y1, x2, y1, colour, style);
    drawSegment(display, x1, y2, x2, y2, colour, style);
    drawSegment(display, x1, y1, x1, y2, colour, style);
    drawSegment(display, x2, y1, x2, y2, colour, style);
}

namespace {

// The rule of the circle: the pixels it sets, eight at a step, handed to
// plot one at a time.
template <typename Plot>
void walkCircle(int cx, int cy, int r, Plot plot)
{
    int x = 0;
    int y = r;
    int d = 1 - r;
    for (;;) {
        const int sy = verticalOffset(y);
        const int sx = verticalOffset(x);
        plot(cx + x, cy + sy);
        plot(cx - x, cy + sy);
        plot(cx + x, cy - sy);
        plot(cx - x, cy - sy);
        plot(cx + y, cy + sx);
        plot(cx - y, cy + sx);
        plot(cx + y, cy - sx);
        plot(cx - y, cy - sx);
        if (x >= y)
            break;
        if (d >= 0) {
            d = d - 2 * y + 2;
            y = y - 1;
        }
        d = d + 2 * x + 3;
        x = x + 1;
    }
}

void drawCircleByPixels(Display& display, int cx, int cy, int r, int colour)
{
    walkCircle(cx, cy, r, [&](int x, int y) { setPixel(display, x, y, colour); });
}

// Circles up to this radius are remembered; a larger one is drawn by the
// rule each time.
constexpr int largestRememberedRadius = 200;

// The bytes of a circle of radius r whose centre lies `phase` pixels into
// its byte: its pixels gathered, by the rule, in rows of bytes around the
// centre's byte, then kept as the stretches of rows that hold any.
CircleShape circleShapeOf(int r, int phase)
{
    const int reach = verticalOffset(r);
    // Byte `lead` of a row is the centre's byte, with r / 8 + 1 bytes on
    // either side: room for every pixel the circle reaches.
    const int lead = r / 8 + 1;
    const int rowBytes = 2 * lead + 1;
    std::vector<std::uint8_t> gathered(static_cast<std::size_t>(rowBytes * (2 * reach + 1)), 0);
    walkCircle(8 * lead + phase, reach, r, [&](int x, int y) {
        gathered[static_cast<std::size_t>(y * rowBytes + x / 8)] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
    });
    CircleShape shape;
    shape.r = r;
    shape.phase = phase;
    for (int y = 0; y <= 2 * reach; ++y) {
        const std::uint8_t* row = gathered.data() + static_cast<std::size_t>(y * rowBytes);
        for (int k = 0; k < rowBytes;) {
            if (row[k] == 0) {
                ++k;
                continue;
            }
            const int start = k;
            while (k < rowBytes && row[k] != 0)
                ++k;
            shape.runs.push_back({y - reach, start - lead, shape.masks.size(), static_cast<std::size_t>(k - start)});
            shape.masks.insert(shape.masks.end(), row + start, row + k);
        }
    }
    return shape;
}

} // namespace

void drawCircle(Display& display, ScreenPoint centre, int r, int colour)
{
    if (r < 0)
        return;
    const int cx = pixelOf(centre.x);
    const int cy = pixelOf(centre.y);
    if (display.plainRoutes || r > largestRememberedRadius) {
        drawCircleByPixels(display, cx, cy, r, colour);
        return;
    }
    // The bytes of the circle, remembered by its radius and the place of its
    // centre in a byte, written a stretch of a row at a time. A first pass
    // draws a ring for every pole symbol: this saves 7 % of the instructions
    // of the benchmark's first pass (callgrind, its 10 MB file).
    const int phase = cx & 7;
    // Each of four radii in a row has a slot for every place.
    CircleShape& shape = display.circles[static_cast<std::size_t>((r & 3) * 8 + phase)];
    if (shape.r != r || shape.phase != phase)
        shape = circleShapeOf(r, phase);
    const int centreByte = cx >> 3; // rounded down, for centres left of the screen too
    for (const CircleRun& run : shape.runs)
        writeRowBytes(display, cy + run.dy, centreByte + run.byteOffset,
                      std::span<const std::uint8_t>(shape.masks.data() + run.first, run.count), colour);
}

void clearAfterglow(Display& display) { display.afterglow.fill(0); }

std::string pollKey(Display& display)
{
    return display.presenter ? display.presenter->pollKey(display) : std::string();
}

std::string textRecordDump(const Display& display)
{
    std::string dump;
    for (const auto& row : display.textRecord) {
        std::string line;
        for (char c : row)
            line += c == '\0' ? ' ' : c;
        line.erase(line.find_last_not_of(' ') + 1);
        dump += line;
        dump += '\n';
    }
    return dump;
}

std::string extendedKey(int scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

} // namespace talvoren
