#include "platform/display.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/presenter.h"
#include "platform/text_font.h"

namespace talvoren {

namespace {

// Coordinates far off the screen are held at this distance, so that a line
// to such a point stays a finite walk and no conversion overflows.
constexpr double farOffScreenPx = 1'000'000;

std::size_t byteIndex(int x, int y)
{
    return static_cast<std::size_t>(y * screenRowBytes + x / 8);
}

std::uint8_t bitOf(int x) { return static_cast<std::uint8_t>(0x80u >> (x % 8)); }

// The number of 1 bits of each byte value.
constexpr auto bitCounts = [] {
    std::array<std::uint8_t, 256> counts{};
    for (std::size_t v = 1; v < counts.size(); ++v)
        counts[v] = static_cast<std::uint8_t>(counts[v / 2] + (v & 1u));
    return counts;
}();

bool onScreen(int x, int y) { return x >= 0 && x < screenWidthPx && y >= 0 && y < screenHeightPx; }

// All pixels to colour 0, counted as one change when any was lit.
void clearPixels(Display& display)
{
    auto& pixels = display.pixels;
    // Eight bytes at a time, up to the first lit pixel: a screen that is
    // cleared has usually something drawn near its top.
    static_assert(sizeof(ScreenPixels) % sizeof(std::uint64_t) == 0);
    for (std::size_t i = 0; i < pixels.size(); i += sizeof(std::uint64_t)) {
        std::uint64_t word = 0;
        std::memcpy(&word, pixels.data() + i, sizeof word);
        if (word != 0) {
            ++display.changeCount;
            break;
        }
    }
    pixels.fill(0);
}

void clearTextRecord(Display& display)
{
    for (auto& row : display.textRecord)
        row.fill('\0');
}

using displayDetail::writePixel;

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

// writePixel for a pixel known to lie on the screen.
inline void writePixelOnScreen(Display& display, int x, int y, int colour, std::uint64_t& changes)
{
    const std::size_t index = byteIndex(x, y);
    const std::uint8_t bit = bitOf(x);
    const std::uint8_t before = display.pixels[index];
    const std::uint8_t after = colour != 0 ? static_cast<std::uint8_t>(before | bit)
                                           : static_cast<std::uint8_t>(before & ~bit);
    display.pixels[index] = after;
    changes += after != before ? 1u : 0u;
    if (colour != 0)
        display.afterglow[index] = static_cast<std::uint8_t>(display.afterglow[index] | bit);
}

// The steps of a line from (x1, y1), x1 the smaller x, with one pixel per
// step; write is given each pixel whose style bit is 1.
template <typename Write>
void walkSegment(int x1, int y1, int dx, int dy, int steps, std::uint16_t style, Write write)
{
    AxisWalk across(dx, steps);
    AxisWalk down(dy, steps);
    for (int i = 0; i <= steps; ++i) {
        const int bit = 15 - i % 16;
        if ((style >> bit & 1u) != 0)
            write(x1 + across.offset(), y1 + down.offset());
        across.step();
        down.step();
    }
}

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
    std::uint64_t changes = 0;
    if (steps == 0) {
        if ((style >> 15 & 1u) != 0)
            writePixel(display, x1, y1, colour, changes);
        display.changeCount += changes;
        return;
    }
    // Every pixel of the line lies in the rectangle of its ends: with both
    // ends on the screen, none needs the test of each pixel.
    if (onScreen(x1, y1) && onScreen(x2, y2)) {
        walkSegment(x1, y1, dx, dy, steps, style,
                    [&](int x, int y) { writePixelOnScreen(display, x, y, colour, changes); });
    } else {
        walkSegment(x1, y1, dx, dy, steps, style, [&](int x, int y) { writePixel(display, x, y, colour, changes); });
    }
    display.changeCount += changes;
}

// (107 v + 128) div 256, division rounding down.
int verticalOffset(int v)
{
    const int scaled = 107 * v + 128;
    return scaled >= 0 ? scaled / 256 : -((-scaled + 255) / 256);
}

void plotCircleOctants(Display& display, int cx, int cy, int x, int y, int colour, std::uint64_t& changes)
{
    const int sy = verticalOffset(y);
    const int sx = verticalOffset(x);
    writePixel(display, cx + x, cy + sy, colour, changes);
    writePixel(display, cx - x, cy + sy, colour, changes);
    writePixel(display, cx + x, cy - sy, colour, changes);
    writePixel(display, cx - x, cy - sy, colour, changes);
    writePixel(display, cx + y, cy + sx, colour, changes);
    writePixel(display, cx - y, cy + sx, colour, changes);
    writePixel(display, cx + y, cy - sx, colour, changes);
    writePixel(display, cx - y, cy - sx, colour, changes);
}


// The glyph of each code as one word, row r in byte r: in memory the glyph's
// own eight bytes, in the order they lie on a little-endian machine.
const std::array<std::uint64_t, 256> glyphWords = [] {
    std::array<std::uint64_t, 256> words{};
    for (std::size_t code = 0; code < words.size(); ++code) {
        const TextGlyph& glyph = textGlyph(static_cast<unsigned char>(code));
        for (std::size_t r = 0; r < glyph.size(); ++r)
            words[code] |= std::uint64_t{glyph[r]} << (8 * r);
    }
    return words;
}();

// Eight words as an 8 by 8 matrix of bytes, word j its row j and byte r
// (bits 8r and up) its column r, turned about its diagonal: byte r of word j
// goes to byte j of word r. Blocks of four, two and one byte swap in turn.
void transposeBytes(std::array<std::uint64_t, 8>& words)
{
    constexpr std::uint64_t halves = 0x00000000FFFFFFFFu;
    constexpr std::uint64_t quarters = 0x0000FFFF0000FFFFu;
    constexpr std::uint64_t eighths = 0x00FF00FF00FF00FFu;
    for (std::size_t j = 0; j < 4; ++j) {
        const std::uint64_t t = ((words[j] >> 32) ^ words[j + 4]) & halves;
        words[j] ^= t << 32;
        words[j + 4] ^= t;
    }
    for (const std::size_t j : {0u, 1u, 4u, 5u}) {
        const std::uint64_t t = ((words[j] >> 16) ^ words[j + 2]) & quarters;
        words[j] ^= t << 16;
        words[j + 2] ^= t;
    }
    for (const std::size_t j : {0u, 2u, 4u, 6u}) {
        const std::uint64_t t = ((words[j] >> 8) ^ words[j + 1]) & eighths;
        words[j] ^= t << 8;
        words[j + 1] ^= t;
    }
}

// The number of bytes of word that are not 0.
std::uint64_t nonZeroBytesIn(std::uint64_t word)
{
    word |= word >> 4;
    word |= word >> 2;
    word |= word >> 1;
    word &= 0x0101010101010101u;
    return (word * 0x0101010101010101u) >> 56;
}

// drawCharacterRun for the first characters of run, eight at a time: the
// glyphs of eight cells side by side, turned so that each word holds one
// pixel row of them, are written as one word per row. Returns how many
// characters were drawn; the rest (fewer than eight) are left.
std::size_t drawCharacterEights(Display& display, int row, int column, std::string_view run)
{
    if constexpr (std::endian::native != std::endian::little) {
        return 0;
    } else {
        const std::size_t eights = run.size() / 8;
        const std::size_t first = byteIndex((column - 1) * textCellPx, (row - 1) * textCellPx);
        std::uint64_t changes = 0;
        for (std::size_t g = 0; g < eights; ++g) {
            std::array<std::uint64_t, 8> rows{};
            for (std::size_t j = 0; j < rows.size(); ++j)
                rows[j] = glyphWords[static_cast<unsigned char>(run[8 * g + j])];
            transposeBytes(rows);
            std::size_t index = first + 8 * g;
            for (const std::uint64_t bits : rows) {
                std::uint64_t before = 0;
                std::uint64_t lit = 0;
                std::memcpy(&before, display.pixels.data() + index, sizeof before);
                std::memcpy(&lit, display.afterglow.data() + index, sizeof lit);
                changes += nonZeroBytesIn(before ^ bits);
                lit |= bits;
                std::memcpy(display.pixels.data() + index, &bits, sizeof bits);
                std::memcpy(display.afterglow.data() + index, &lit, sizeof lit);
                index += screenRowBytes;
            }
        }
        display.changeCount += changes;
        return 8 * eights;
    }
}

// Characters in cells side by side of one text row, each glyph in colour 1
// and the rest of its cell in 0. Text cells are byte-aligned, so each pixel
// row of the run is one stretch of whole bytes; the bookkeeping is that of
// one cell at a time: a change for each byte that differs, every lit pixel in
// the afterglow.
void drawCharacterRun(Display& display, int row, int column, std::string_view run)
{
    const std::size_t eights = drawCharacterEights(display, row, column, run);
    column += static_cast<int>(eights);
    run.remove_prefix(eights);
    // The glyph rows of the run, a pixel row at a time, so that each screen
    // row is written in one pass over plain bytes.
    // Left unset beyond the run, which is all that is read: clearing the
    // whole of it would cost more than a short text's drawing.
    std::array<std::array<std::uint8_t, textColumns>, textCellPx> glyphRows;
    for (std::size_t i = 0; i < run.size(); ++i) {
        const TextGlyph& glyph = textGlyph(static_cast<unsigned char>(run[i]));
        for (std::size_t r = 0; r < glyphRows.size(); ++r)
            glyphRows[r][i] = glyph[r];
    }
    std::size_t index = byteIndex((column - 1) * textCellPx, (row - 1) * textCellPx);
    std::uint64_t changes = 0;
    for (const auto& bitsOfRow : glyphRows) {
        std::uint8_t* const pixels = display.pixels.data() + index;
        std::uint8_t* const glow = display.afterglow.data() + index;
        for (std::size_t i = 0; i < run.size(); ++i) {
            const std::uint8_t bits = bitsOfRow[i];
            changes += pixels[i] != bits ? 1u : 0u;
            pixels[i] = bits;
            glow[i] = static_cast<std::uint8_t>(glow[i] | bits);
        }
        index += screenRowBytes;
    }
    display.changeCount += changes;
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
    const double value = static_cast<double>(coordinate);
    if (std::isnan(value))
        return static_cast<int>(-farOffScreenPx);
    const double held = std::clamp(value, -farOffScreenPx, farOffScreenPx);
    // Adding and taking away 1.5 x 2^52 leaves no bits below the units, so
    // the sum itself rounds to a whole number, halves to even as the default
    // rounding mode has it; a value held within a million loses nothing else.
    constexpr double roundingShift = 0x1.8p52;
    const double whole = (held + roundingShift) - roundingShift;
    return static_cast<int>(whole);
}

void hideKeyLine(Display& display) { display.keyLineHidden = true; }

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

namespace {

// The pixels of a block whose bits in pattern are 1 (the layout of
// setPixelBlock) written in colour, each once: on the screen a row at a time,
// a change counted for each pixel whose value the write changes.
void writePixelBlock(Display& display, int x, int y, std::uint32_t pattern, int width, int height, int colour)
{
    const std::uint32_t rowMask = (std::uint32_t{1} << width) - 1;
    if (x < 0 || x + width > screenWidthPx || y < 0 || y + height > screenHeightPx) {
        for (int i = 0; i < height; ++i) {
            const std::uint32_t row = (pattern >> ((height - 1 - i) * width)) & rowMask;
            for (int j = 0; j < width; ++j) {
                if ((row >> (width - 1 - j)) & 1u)
                    setPixel(display, x + j, y + i, colour);
            }
        }
        return;
    }
    // Each row lies in one byte or spans two: as a 16-bit mask over the byte
    // of x and the next, the pixel of x at bit 15 - x % 8.
    const int shift = 16 - width - x % 8;
    std::size_t index = byteIndex(x, y);
    std::uint64_t changes = 0;
    for (int i = 0; i < height; ++i, index += screenRowBytes) {
        const std::uint32_t mask = ((pattern >> ((height - 1 - i) * width)) & rowMask) << shift;
        const std::uint8_t parts[2] = {static_cast<std::uint8_t>(mask >> 8), static_cast<std::uint8_t>(mask & 0xFFu)};
        for (std::size_t k = 0; k < 2; ++k) {
            if (parts[k] == 0)
                continue;
            const std::uint8_t before = display.pixels[index + k];
            const std::uint8_t after = colour != 0 ? static_cast<std::uint8_t>(before | parts[k])
                                                   : static_cast<std::uint8_t>(before & ~parts[k]);
            display.pixels[index + k] = after;
            changes += bitCounts[after ^ before];
            if (colour != 0)
                display.afterglow[index + k] = static_cast<std::uint8_t>(display.afterglow[index + k] | parts[k]);
        }
    }
    display.changeCount += changes;
}

} // namespace

void setPixelBlock(Display& display, int x, int y, std::uint32_t pattern, int width, int height)
{
    writePixelBlock(display, x, y, pattern, width, height, 1);
}

void clearPixelBlock(Display& display, int x, int y, std::uint32_t pattern, int width, int height)
{
    writePixelBlock(display, x, y, pattern, width, height, 0);
}

bool pixelAt(const Display& display, int x, int y)
{
    return onScreen(x, y) && (display.pixels[byteIndex(x, y)] & bitOf(x)) != 0;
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

// The walk of a circle of radius r: visit(x, y) for each point of the first
// octant, from the top of the circle on, each point standing for eight.
template <typename Visit>
void walkCircle(int r, Visit visit)
{
    int x = 0;
    int y = r;
    int d = 1 - r;
    for (;;) {
        visit(x, y);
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

// The pixels of a circle as whole bytes: the byte's distance from the byte
// of the centre and the pixels of the circle in it.
struct CircleByte {
    std::ptrdiff_t offset = 0;
    std::uint8_t mask = 0;
};

// The bytes of the circle of one radius about a centre at one place in its
// byte (x % 8): the same for every centre far enough from the edges.
struct CircleBytes {
    int r = -1;
    int phase = -1;
    std::vector<CircleByte> bytes;
};

CircleBytes circleBytesOf(int r, int phase)
{
    const int reachBytes = r / 8 + 2; // bytes either side of the centre's byte
    const int widthBytes = 2 * reachBytes + 1;
    const int reachRows = verticalOffset(r);
    const int heightRows = 2 * reachRows + 1;
    std::vector<std::uint8_t> grid(static_cast<std::size_t>(widthBytes * heightRows), 0);
    auto mark = [&](int dx, int dy) {
        const int px = phase + dx + 8 * reachBytes; // never negative
        const auto cell = static_cast<std::size_t>((dy + reachRows) * widthBytes + px / 8);
        grid[cell] = static_cast<std::uint8_t>(grid[cell] | (0x80u >> (px % 8)));
    };
    walkCircle(r, [&](int x, int y) {
        const int sy = verticalOffset(y);
        const int sx = verticalOffset(x);
        mark(x, sy);
        mark(-x, sy);
        mark(x, -sy);
        mark(-x, -sy);
        mark(y, sx);
        mark(-y, sx);
        mark(y, -sx);
        mark(-y, -sx);
    });
    CircleBytes result;
    result.r = r;
    result.phase = phase;
    for (int row = 0; row < heightRows; ++row) {
        for (int column = 0; column < widthBytes; ++column) {
            const std::uint8_t mask = grid[static_cast<std::size_t>(row * widthBytes + column)];
            if (mask != 0)
                result.bytes.push_back(
                    {static_cast<std::ptrdiff_t>((row - reachRows) * screenRowBytes + column - reachBytes), mask});
        }
    }
    return result;
}

// The few radii drawn again and again (the frame, the symbols) keep their
// bytes, each radius and phase in a slot of its own unless two share one.
const CircleBytes& cachedCircleBytes(int r, int phase)
{
    constexpr int slots = 64;
    thread_local std::array<CircleBytes, slots> cache{};
    CircleBytes& slot = cache[static_cast<std::size_t>((r * 8 + phase) % slots)];
    if (slot.r != r || slot.phase != phase)
        slot = circleBytesOf(r, phase);
    return slot;
}

// Every pixel of a circle lies on the screen: writing its pixels once each,
// a byte at a time, leaves the screen, the count of changes and the
// afterglow as writing each of them in the walk's order would, since all
// are written in one colour.
void drawCircleBytes(Display& display, int cx, int cy, int r, int colour)
{
    const CircleBytes& circle = cachedCircleBytes(r, cx % 8);
    const auto centre = static_cast<std::ptrdiff_t>(byteIndex(cx, cy));
    std::uint64_t changes = 0;
    for (const CircleByte& part : circle.bytes) {
        const auto index = static_cast<std::size_t>(centre + part.offset);
        const std::uint8_t before = display.pixels[index];
        const std::uint8_t after = colour != 0 ? static_cast<std::uint8_t>(before | part.mask)
                                               : static_cast<std::uint8_t>(before & ~part.mask);
        display.pixels[index] = after;
        changes += bitCounts[after ^ before];
        if (colour != 0)
            display.afterglow[index] = static_cast<std::uint8_t>(display.afterglow[index] | part.mask);
    }
    display.changeCount += changes;
}

bool circleOnScreen(int cx, int cy, int r)
{
    if (r >= screenWidthPx)
        return false;
    const int reachRows = verticalOffset(r);
    return cx - r >= 0 && cx + r < screenWidthPx && cy - reachRows >= 0 && cy + reachRows < screenHeightPx;
}

} // namespace

void drawCircle(Display& display, ScreenPoint centre, int r, int colour)
{
    if (r < 0)
        return;
    const int cx = pixelOf(centre.x);
    const int cy = pixelOf(centre.y);
    if (circleOnScreen(cx, cy, r)) {
        drawCircleBytes(display, cx, cy, r, colour);
        return;
    }
    std::uint64_t changes = 0;
    if (r == 2) {
        // The pole ring. The walk below writes these eight pixels, some of
        // them more than once in one colour, which neither changes them nor
        // counts again.
        constexpr int ring[8][2] = {{0, 1}, {0, -1}, {2, 0}, {-2, 0}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
        for (const auto& offset : ring)
            writePixel(display, cx + offset[0], cy + offset[1], colour, changes);
        display.changeCount += changes;
        return;
    }
    walkCircle(r, [&](int x, int y) { plotCircleOctants(display, cx, cy, x, y, colour, changes); });
    display.changeCount += changes;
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
