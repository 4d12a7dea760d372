// printText puts a row's stretch of characters at once; printed one
// character at a time the same text must leave the same screen, afterglow,
// text record and cursor, wherever it starts and however
// it wraps, runs off the grid or ends.

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/display.h"

namespace talvoren {
namespace {

// The rule of printText, one character per call: a text that does not fit
// the rest of the row starts on the next one (unless at column 1); an empty
// text ending in NewLine moves to the next row and nothing else.
void printByCharacter(Display& display, std::string_view text, LineEnd end)
{
    const long long lastColumn = display.cursorColumn + static_cast<long long>(text.size()) - 1;
    if (display.cursorColumn > 1 && lastColumn > textColumns)
        printText(display, "", LineEnd::NewLine);
    for (std::size_t i = 0; i < text.size(); ++i)
        printText(display, text.substr(i, 1), LineEnd::Stay);
    if (end == LineEnd::NewLine)
        printText(display, "", LineEnd::NewLine);
}

// Every code from 0 to 255 in turn, blanks among them.
std::string variedText(std::size_t length, std::size_t start)
{
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text += static_cast<char>((start + 29 * i) % 256);
    return text;
}

// A graphics screen with text and pixels on it already, so that some cells
// are written with what they hold and change nothing.
std::unique_ptr<Display> printedScreen()
{
    auto display = std::make_unique<Display>();
    graphicsMode(*display);
    for (int row = 1; row <= textRows; row += 2) {
        moveTextCursor(*display, row, 1 + row % 7);
        printText(*display, variedText(40, static_cast<std::size_t>(row)), LineEnd::Stay);
    }
    for (int y = 0; y < screenHeightPx; y += 3)
        for (int x = y % 5; x < screenWidthPx; x += 11)
            setPixel(*display, x, y, 1);
    clearAfterglow(*display);
    return display;
}

void expectSameDisplays(const Display& byRuns, const Display& byCharacter, int row, int column,
                        std::size_t length)
{
    ASSERT_EQ(byRuns.pixels, byCharacter.pixels) << row << "," << column << " length " << length;
    ASSERT_EQ(byRuns.afterglow, byCharacter.afterglow) << row << "," << column << " length " << length;
    ASSERT_EQ(byRuns.textRecord, byCharacter.textRecord) << row << "," << column << " length " << length;
    ASSERT_EQ(byRuns.cursorRow, byCharacter.cursorRow) << row << "," << column << " length " << length;
    ASSERT_EQ(byRuns.cursorColumn, byCharacter.cursorColumn) << row << "," << column << " length " << length;
}

TEST(TextRuns, MatchOneCharacterAtATimeFromEveryColumn)
{
    const int rows[] = {1, 2, 13, 24, 25};
    const std::size_t lengths[] = {0, 1, 2, 7, 8, 9, 31, 79, 80, 81, 160, 161, 250};
    std::size_t start = 0;
    for (const int row : rows) {
        for (const LineEnd end : {LineEnd::Stay, LineEnd::NewLine}) {
            auto byRuns = printedScreen();
            auto byCharacter = printedScreen();
            // Column 81 is the cursor waiting after column 80, reached by
            // printing up to the end of the row.
            for (int column = 1; column <= textColumns + 1; ++column) {
                for (const std::size_t length : lengths) {
                    for (Display* display : {byRuns.get(), byCharacter.get()}) {
                        moveTextCursor(*display, row, std::min(column, textColumns));
                        if (column > textColumns)
                            printText(*display, "w", LineEnd::Stay);
                    }
                    const std::string text = variedText(length, start++);
                    printText(*byRuns, text, end);
                    printByCharacter(*byCharacter, text, end);
                    expectSameDisplays(*byRuns, *byCharacter, row, column, length);
                }
            }
        }
    }
}

// Below the grid nothing is drawn or recorded, yet the cursor goes on
// wrapping after column 80.
TEST(TextRuns, BelowTheGridOnlyTheCursorMoves)
{
    auto byRuns = printedScreen();
    auto byCharacter = printedScreen();
    for (Display* display : {byRuns.get(), byCharacter.get()}) {
        moveTextCursor(*display, textRows, 1);
        printText(*display, "", LineEnd::NewLine);
    }
    ASSERT_EQ(byRuns->cursorRow, textRows + 1);
    for (const std::size_t length : {0u, 5u, 79u, 80u, 81u, 200u}) {
        const std::string text = variedText(length, length);
        printText(*byRuns, text, LineEnd::Stay);
        printByCharacter(*byCharacter, text, LineEnd::Stay);
        expectSameDisplays(*byRuns, *byCharacter, textRows + 1, 0, length);
    }
}

} // namespace
} // namespace talvoren
