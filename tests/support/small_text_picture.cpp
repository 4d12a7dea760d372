/*
 * Works out which pixels a text should light in the small font. Each character is looked up in a
 * table of five-row pictures, and the '#' marks of its picture are moved to its cell and gathered
 * in one set. An unknown character or a text that is too long is recorded as a test failure
 * without an exception, so the caller still gets the pixels gathered so far.
 */
#include "small_text_picture.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

namespace talvoren::testing {

namespace {

using Glyph = std::array<const char*, 5>;

// Each glyph lists its rows from top to bottom. A row needs its three characters, since
// smallTextPicture reads columns 0 to 2 without looking at the length.
const std::map<char, Glyph>& glyphPictures()
{
    static const std::map<char, Glyph> pictures{
        {' ', {"...", "...", "...", "...", "..."}}, {'.', {"...", "...", "...", ".#.", "..."}},
        {'-', {"...", "...", "###", "...", "..."}}, {'+', {"...", ".#.", "###", ".#.", "..."}},
        {'0', {".#.", "#.#", "#.#", "#.#", ".#."}}, {'1', {".#.", "##.", ".#.", ".#.", "###"}},
        {'2', {"##.", "..#", ".#.", "#..", "###"}}, {'3', {"##.", "..#", ".#.", "..#", "##."}},
        {'4', {"..#", ".#.", "#..", "###", "..#"}}, {'5', {"###", "#..", "##.", "..#", "###"}},
        {'6', {".##", "#..", "###", "#.#", "###"}}, {'7', {"###", "..#", ".#.", ".#.", ".#."}},
        {'8', {"###", "#.#", "###", "#.#", "###"}}, {'9', {"###", "#.#", "###", "..#", "##."}},
        {'A', {".#.", "#.#", "###", "#.#", "#.#"}}, {'E', {"###", "#..", "##.", "#..", "###"}},
        {'F', {"###", "#..", "##.", "#..", "#.."}}, {'I', {"###", ".#.", ".#.", ".#.", "###"}},
        {'L', {"#..", "#..", "#..", "#..", "###"}}, {'M', {"#.#", "###", "#.#", "#.#", "#.#"}},
        {'O', {"###", "#.#", "#.#", "#.#", "###"}}, {'R', {"##.", "#.#", "##.", "#.#", "#.#"}},
        {'S', {".##", "#..", ".#.", "..#", "##."}}, {'T', {"###", ".#.", ".#.", ".#.", ".#."}},
    };
    return pictures;
}

constexpr int lastColumn = 160;
constexpr int lastRow = 33;

} // namespace

PixelSet smallTextPicture(std::string_view text, int row, int column)
{
    PixelSet lit;
    int at = column;
    for (const char c : text) {
        // Tested before a character is placed, so a text that ends exactly in column 160 stays on
        // its row. From column 159, "123" puts 1 and 2 in columns 159 and 160 and 3 in column 159
        // one row lower.
        if (at > lastColumn) {
            at = column;
            ++row;
        }
        if (row > lastRow) {
            ADD_FAILURE() << "the text runs past the last row of the small font";
            return lit;
        }
        const auto found = glyphPictures().find(c);
        if (found == glyphPictures().end()) {
            ADD_FAILURE() << "no picture of '" << c << "'";
            // The column is not advanced, so the next character takes this cell.
            continue;
        }
        // Rows and columns count from 1, pixels from 0: column 160 of row 33 starts at (636, 192).
        const int x = 4 * (at - 1);
        const int y = 6 * (row - 1);
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 3; ++j)
                if (found->second[static_cast<std::size_t>(i)][j] == '#')
                    lit.insert({x + j, y + i});
        ++at;
    }
    return lit;
}

} // namespace talvoren::testing
