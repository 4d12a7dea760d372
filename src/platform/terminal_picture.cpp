/*
 * Turns a FramePicture of shades into terminal output, either as braille characters or as one
 * sixel image. On the braille path, brailleRowText asks brailleCell for the dots of each cell in a
 * row, encodes them with brailleCharacter and writes a colour change only where one is needed. On
 * the sixel path, sixelImage walks the screen in bands six pixels high and overlays the shades one
 * after another, with appendRun shortening repeated characters. The functions keep no state
 * between calls, so the caller decides what has to be redrawn.
 */
#include "platform/terminal_picture.h"

#include <array>

namespace talvoren {

namespace {

// Braille dot bits by position in the cell: [row][column].
constexpr std::array<std::array<std::uint8_t, 2>, 4> dotBits{{
    {0x01, 0x08},
    {0x02, 0x10},
    {0x04, 0x20},
    {0x40, 0x80},
}};

// Each string begins with a full reset (0), so it gives the same colours whatever attributes were
// on before it.
constexpr const char* lightAttributes = "\x1b[0;97;40m";
constexpr const char* dimAttributes = "\x1b[0;90;40m";
constexpr const char* resetAttributes = "\x1b[0m";

// Goes by the numeric order of Shade's values, so reordering that enum changes which pixel wins in
// a half-scale dot.
Shade brighter(Shade a, Shade b) { return static_cast<int>(a) >= static_cast<int>(b) ? a : b; }

// A repeat such as "!4~" is three characters, so it saves space from a count of 4 on; shorter runs
// are written out. A count of 0 appends nothing, which sixelImage relies on for its first run.
void appendRun(std::string& out, char sixel, int count)
{
    if (count >= 4) {
        out += '!';
        out += std::to_string(count);
        out += sixel;
    } else {
        out.append(static_cast<std::size_t>(count), sixel);
    }
}

} // namespace

int brailleColumns(BrailleScale scale) { return scale == BrailleScale::Full ? screenWidthPx / 2 : screenWidthPx / 4; }

BrailleScale brailleScaleFor(int terminalColumns, int terminalRows)
{
    if (terminalColumns >= brailleColumns(BrailleScale::Full) && terminalRows >= brailleRows)
        return BrailleScale::Full;
    return BrailleScale::Half;
}

bool brailleFits(int terminalColumns, int terminalRows)
{
    return terminalColumns >= brailleLeastColumns && terminalRows >= brailleRows;
}

std::vector<std::string> tooSmallLines(int neededWidth, int neededHeight, int width, int height, const char* unit)
{
    const auto size = [](int across, int down) { return std::to_string(across) + " x " + std::to_string(down); };
    return {
        "Terminal pequeno demais para a tela.",
        "Precisa de " + size(neededWidth, neededHeight) + " " + unit + ";",
        "tem agora " + size(width, height) + ".",
        "Aumente a janela ou diminua a fonte.",
    };
}

BrailleCell brailleCell(const FramePicture& picture, BrailleScale scale, int column, int row)
{
    const int pixelsPerDot = scale == BrailleScale::Full ? 1 : 2;
    BrailleCell cell;
    bool anyLight = false;
    for (int dotRow = 0; dotRow < 4; ++dotRow) {
        for (int dotColumn = 0; dotColumn < 2; ++dotColumn) {
            // At half scale, column 5 with dotColumn 1 gives (10 + 1) * 2 = 22, so the dot covers
            // pixels 22 and 23. Only the width is halved: y advances one pixel per dot at both
            // scales.
            const int x0 = (column * 2 + dotColumn) * pixelsPerDot;
            const int y = row * 4 + dotRow;
            Shade shade = Shade::Dark;
            for (int k = 0; k < pixelsPerDot; ++k)
                shade = brighter(shade, shadeAt(picture, x0 + k, y));
            if (shade == Shade::Dark)
                continue;
            cell.dots = static_cast<std::uint8_t>(cell.dots | dotBits[static_cast<std::size_t>(dotRow)][static_cast<std::size_t>(dotColumn)]);
            anyLight = anyLight || shade == Shade::Light;
        }
    }
    // A character has a single foreground colour, so one light dot makes the whole cell light.
    cell.dim = cell.dots != 0 && !anyLight;
    return cell;
}

std::string brailleCharacter(std::uint8_t dots)
{
    if (dots == 0)
        return " ";
    // U+2800 + dots, always three bytes: E2 A0..A3 80..BF.
    const unsigned code = 0x2800u + dots;
    // For dots 0xFF the code is 0x28FF, and the three bytes come out as E2 A3 BF.
    std::string text(3, '\0');
    text[0] = static_cast<char>(0xE0u | (code >> 12));
    text[1] = static_cast<char>(0x80u | ((code >> 6) & 0x3Fu));
    text[2] = static_cast<char>(0x80u | (code & 0x3Fu));
    return text;
}

std::string brailleRowText(const FramePicture& picture, BrailleScale scale, int row)
{
    std::string text = lightAttributes;
    bool dimOn = false;
    const int columns = brailleColumns(scale);
    for (int column = 0; column < columns; ++column) {
        const BrailleCell cell = brailleCell(picture, scale, column, row);
        // A blank looks the same in either colour: keep the current one.
        if (cell.dots != 0 && cell.dim != dimOn) {
            text += cell.dim ? dimAttributes : lightAttributes;
            dimOn = cell.dim;
        }
        text += brailleCharacter(cell.dots);
    }
    text += resetAttributes;
    return text;
}

std::string sixelImage(const FramePicture& picture)
{
    // P1 = 9 (square pixels), P2 = 1 (pixels not painted keep their colour;
    // every pixel is painted anyway), then the raster size and the palette in
    // RGB percentages.
    std::string out = "\x1bP9;1q\"1;1;640;200";
    // The register numbers defined here must match the SixelColour values, which are written
    // before each colour's data.
    out += "#0;2;6;6;6#1;2;91;91;91#2;2;44;44;44";
    // The two arrays run in parallel: the pixels of shades[c] are painted with register
    // colours[c].
    constexpr std::array<SixelColour, 3> colours{SixelColour::Dark, SixelColour::Light, SixelColour::Dim};
    constexpr std::array<Shade, 3> shades{Shade::Dark, Shade::Light, Shade::Dim};
    // 200 rows make 33 full bands and one of two rows, starting at 198; the inner bound on bandTop
    // + k keeps shadeAt inside the picture there.
    for (int bandTop = 0; bandTop < screenHeightPx; bandTop += 6) {
        bool firstColour = true;
        for (std::size_t c = 0; c < colours.size(); ++c) {
            std::string data;
            char runChar = 0;
            int runLength = 0;
            bool any = false;
            for (int x = 0; x < screenWidthPx; ++x) {
                int bits = 0;
                for (int k = 0; k < 6 && bandTop + k < screenHeightPx; ++k) {
                    if (shadeAt(picture, x, bandTop + k) == shades[c])
                        bits |= 1 << k;
                }
                any = any || bits != 0;
                // The top pixel is the lowest bit, so lit first and third pixels give 1 + 4 = 5
                // and the character 68, "D". The range runs from "?" (none) to "~" (all six).
                const char sixel = static_cast<char>(63 + bits);
                if (sixel == runChar) {
                    ++runLength;
                } else {
                    // At x = 0 runChar is still 0, which no sixel character equals, so this call
                    // gets a count of 0 and adds nothing.
                    appendRun(data, runChar, runLength);
                    runChar = sixel;
                    runLength = 1;
                }
            }
            // A trailing run of empty sixels paints nothing: leave it out.
            if (runChar != '?')
                appendRun(data, runChar, runLength);
            if (!any)
                continue;
            // "$" returns to the left edge of the same band, so that the next colour lands over
            // the previous one instead of to its right.
            if (!firstColour)
                out += '$';
            out += '#';
            out += std::to_string(static_cast<int>(colours[c]));
            out += data;
            firstColour = false;
        }
        // "-" moves down to the next band; the last band gets none, as nothing follows it.
        if (bandTop + 6 < screenHeightPx)
            out += '-';
    }
    out += "\x1b\\";
    return out;
}

} // namespace talvoren
