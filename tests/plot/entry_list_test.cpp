#include "plot/entry_list.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datafile/records.h"
#include "platform/display.h"
#include "plot/small_font.h"
#include "text/number_text.h"
#include "small_text_picture.h"
#include "test_routines.h"
#include "test_support.h"

namespace talvoren {
namespace {

using testing::litPixels;
using testing::smallTextPicture;

// The afterglow plane has the packing of the pixels: rows of 80 bytes, the
// leftmost pixel in the high bit.
bool afterglowAt(const Display& display, int x, int y)
{
    const auto byte = display.afterglow[static_cast<std::size_t>(y * screenRowBytes + x / 8)];
    return (byte >> (7 - x % 8) & 1) != 0;
}

// The 3 by 5 pixels of the small-font cell whose top-left pixel is (gx, gy),
// one string per pixel row, '#' for a set pixel (on the screen or in the
// afterglow).
template <typename Lit>
std::vector<std::string> cellPicture(const Display& display, int gx, int gy, Lit lit)
{
    std::vector<std::string> rows;
    for (int dy = 0; dy < 5; ++dy) {
        std::string row;
        for (int dx = 0; dx < 3; ++dx)
            row += lit(display, gx + dx, gy + dy) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> screenCell(const Display& display, int gx, int gy)
{
    return cellPicture(display, gx, gy, pixelAt);
}

std::vector<std::string> afterglowCell(const Display& display, int gx, int gy)
{
    return cellPicture(display, gx, gy, afterglowAt);
}

int litPixelCount(const Display& display)
{
    int count = 0;
    for (int y = 0; y < screenHeightPx; ++y)
        for (int x = 0; x < screenWidthPx; ++x)
            count += pixelAt(display, x, y) ? 1 : 0;
    return count;
}

const std::vector<std::string> markPicture{"...", "#.#", ".#.", "#.#", "..."};
const std::vector<std::string> cursorPicture{"#..", ".#.", "..#", ".#.", "#.."};
const std::vector<std::string> emptyPicture{"...", "...", "...", "...", "..."};

PoleEntry entryOf(std::string name, float alpha95, std::string samples)
{
    PoleEntry entry;
    entry.entryName = std::move(name);
    entry.siteAlpha95 = alpha95;
    entry.sampleList = std::move(samples);
    return entry;
}

TEST(ListPlace, FollowsTheThreeListColumns)
{
    struct Case {
        int entry;
        int row;
        int column;
    };
    const Case cases[] = {
        {1, 4, 89},   {26, 29, 89},  // first column, below the header
        {27, 3, 113}, {57, 33, 113}, // second column, from the header's row
        {58, 3, 137}, {88, 33, 137}, // third column
        {89, 34, 137}, {96, 41, 137}, // below the grid
    };
    for (const Case& c : cases) {
        const ListPlace place = listPlaceOf(c.entry);
        EXPECT_EQ(place.row, c.row) << "entry " << c.entry;
        EXPECT_EQ(place.column, c.column) << "entry " << c.entry;
    }
}

TEST(SampleCount, IsOneMoreThanTheCommas)
{
    struct Case {
        const char* list;
        int count;
    };
    const Case cases[] = {{"a,b,", 3}, {"", 1}, {"A1", 1}, {"A1,A2,A3", 3}, {",,,", 4}, {"A 1 B 2", 1}};
    for (const Case& c : cases)
        EXPECT_EQ(sampleCountOf(c.list), c.count) << '"' << c.list << '"';
}

// Counted eight bytes at a time: every length up to 40 and every place of a
// comma in a word, among bytes that differ from a comma in one bit (the high
// bit among them), NULs and bytes with the high bit set.
TEST(SampleCount, CountsEveryCommaOfEveryLengthAndPlace)
{
    const char fillers[] = {'A', '\0', static_cast<char>(0xAC), static_cast<char>(0xFF), '-', '+', '.', ' ', 'l'};
    std::uint32_t seed = 7;
    for (std::size_t length = 0; length <= 40; ++length) {
        for (int round = 0; round < 200; ++round) {
            std::string list(length, 'A');
            for (char& c : list) {
                seed = seed * 1664525u + 1013904223u;
                const std::uint32_t pick = (seed >> 16) % 12;
                c = pick < 3 ? ',' : fillers[pick - 3];
            }
            const int commas = static_cast<int>(std::count(list.begin(), list.end(), ','));
            ASSERT_EQ(sampleCountOf(list), 1 + commas) << "length " << length << " round " << round;
        }
        // All commas, and one comma at each place among other bytes.
        ASSERT_EQ(sampleCountOf(std::string(length, ',')), 1 + static_cast<int>(length));
        for (std::size_t at = 0; at < length; ++at) {
            std::string list(length, static_cast<char>(0xAC));
            list[at] = ',';
            ASSERT_EQ(sampleCountOf(list), 2) << "length " << length << " at " << at;
        }
    }
}

TEST(EntryLabel, PadsNameToSixAndAlphaToEight)
{
    const std::string label = entryLabelText(entryOf("12", 4.5f, "a,b,c"));
    EXPECT_EQ(label, std::string("12    ") + " 4.5    " + " 3");
    EXPECT_EQ(label.size(), 16u);
}

// A name or an alpha95 text that fills its field or runs past it gets no
// blank: the next field follows at once.
TEST(EntryLabel, LongFieldsAreFollowedDirectly)
{
    struct Case {
        const char* name;
        float alpha95;
        const char* samples;
        std::string expected;
    };
    const Case cases[] = {
        {"123456", 4.5f, "", "123456 4.5     1"},
        {"1234.567", 4.5f, "a,b", "1234.567 4.5     2"},
        {"7", 12345678.0f, "", "7      1.234568E+07 1"}, // the alpha95 text overflows its field
        {"", -2.25f, "", "      -2.25    1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(entryLabelText(entryOf(c.name, c.alpha95, c.samples)), c.expected) << c.name;
}

TEST(ListHeader, IsDrawnAtRowThreeColumn89)
{
    Display drawn;
    drawListHeader(drawn);
    EXPECT_EQ(litPixels(drawn), smallTextPicture("SITIO ALFA95 AMOSTRAS", 3, 89));
}

// The label starts one column right of the first mark cell.
TEST(EntryLabel, IsDrawnWhereTheListPutsIt)
{
    struct Case {
        int entry;
        int row;
        int column;
    };
    const Case cases[] = {{1, 4, 90}, {27, 3, 114}, {58, 3, 138}, {89, 1, 138}, {96, 1, 138}};
    const PoleEntry entry = entryOf("12", 4.5f, "a,b,c");
    for (const Case& c : cases) {
        Display drawn;
        drawEntryLabel(drawn, entry, c.entry);
        EXPECT_EQ(litPixels(drawn), smallTextPicture("12     4.5     3", c.row, c.column)) << "entry " << c.entry;
    }
}

// Names as long as a number text and longer are drawn whole (the small
// font wraps what runs past the grid), whether the label is formed on the
// stack or, for the longer ones, in a string of its own. The alpha95 text
// "-1234567" fills its field of 8.
TEST(EntryLabel, NamesOfEveryLengthAreDrawnWhole)
{
    for (std::size_t length : {numberTextRoom - 1, numberTextRoom, numberTextRoom + 1, std::size_t{300}}) {
        const std::string name(length, '9');
        const PoleEntry entry = entryOf(name, -1234567.0f, "a,b");
        const std::string expectedText = name + "-1234567 2";
        EXPECT_EQ(entryLabelText(entry), expectedText) << length;
        Display drawn;
        drawEntryLabel(drawn, entry, 1);
        EXPECT_EQ(litPixels(drawn), smallTextPicture(expectedText, 4, 90)) << length;
    }
}

// Labels whose alpha95 and sample count are values that once met in one
// slot of a memo of number texts: the count's text took the slot while the
// alpha95's was still to be copied, and .9289 with five samples showed 5 in
// the alpha95 column. Each label, as text and as drawn, holds both values.
TEST(EntryLabel, KeepsTheAlpha95WhateverTheSampleCount)
{
    struct Case {
        float alpha95;
        const char* samples;
        const char* expected;
    };
    const Case cases[] = {
        {0.9289f, "a,b,c,d,e", "7      .9289   5"},
        {5.0f, "a,b,c,d,e", "7      5       5"},
        {0.9289f, "a", "7      .9289   1"},
        {12.5f, "a,b,c,d,e,f,g,h,i,j,k,l", "7      12.5    12"},
    };
    for (const Case& c : cases) {
        const PoleEntry entry = entryOf("7", c.alpha95, c.samples);
        EXPECT_EQ(entryLabelText(entry), c.expected) << c.alpha95;
        Display drawn;
        drawEntryLabel(drawn, entry, 1);
        EXPECT_EQ(litPixels(drawn), smallTextPicture(c.expected, 4, 90)) << c.alpha95 << " with " << c.samples;
    }
}

// A label whose alpha95 text comes through a cache of number texts is drawn
// as one whose text is formed anew: over more values than the cache has
// slots, so that values turn each other out of their slots and come back,
// with each sample count, and in the other columns of the list.
TEST(EntryLabel, ThroughANumberTextCacheIsDrawnAsWithout)
{
    std::vector<float> values;
    for (int tenths = 0; tenths <= 20000; ++tenths)
        values.push_back(static_cast<float>(tenths) / 10.0f);
    for (const float odd : {0.9289f, 1234567.0f, -1234567.0f, 1.0e-5f, 3.0e9f, -0.0f, 12.5f})
        values.push_back(odd);
    std::vector<float> backAgain(values.rbegin(), values.rend());
    values.insert(values.end(), backAgain.begin(), backAgain.end());

    NumberTextCache cache;
    auto cached = std::make_unique<Display>();
    auto fresh = std::make_unique<Display>();
    const char* const samples[] = {"a", "a,b,c", "a,b,c,d,e,f,g,h,i,j,k,l"};
    const int entries[] = {1, 40, 70};
    for (std::size_t k = 0; k < values.size(); ++k) {
        const PoleEntry entry = entryOf("1001", values[k], samples[k % 3]);
        const int entryIndex = entries[k % 3];
        clearScreen(*cached);
        clearScreen(*fresh);
        drawEntryLabel(*cached, entry, entryIndex, &cache);
        drawEntryLabel(*fresh, entry, entryIndex);
        ASSERT_EQ(cached->pixels, fresh->pixels) << values[k] << " with " << samples[k % 3];
    }
}

struct MarkCase {
    int entry;
    int row; // small-font row of both mark cells as drawn
    int firstCell;
};
const MarkCase markCases[] = {{1, 4, 89}, {30, 6, 113}, {60, 5, 137}, {89, 1, 137}, {96, 1, 137}};

int cellX(int column) { return 4 * column - 4; }
int cellY(int row) { return 6 * row - 6; }

TEST(CursorAndMarks, MarkedEntryKeepsOnlyTheMarkGlyphInBothCells)
{
    for (const MarkCase& c : markCases) {
        Display display;
        drawCursorAndMarks(display, c.entry, 1);
        for (int column : {c.firstCell, c.firstCell + 15}) {
            EXPECT_EQ(screenCell(display, cellX(column), cellY(c.row)), markPicture)
                << "entry " << c.entry << " column " << column;
            const auto glow = afterglowCell(display, cellX(column), cellY(c.row));
            // The afterglow holds the cursor and the mark together.
            EXPECT_EQ(glow, (std::vector<std::string>{"#..", "###", ".##", "###", "#.."}))
                << "entry " << c.entry << " column " << column;
        }
        EXPECT_EQ(litPixelCount(display), 10) << "entry " << c.entry;
    }
}

TEST(CursorAndMarks, UnmarkedEntryLeavesNothingButTheCursorWasLit)
{
    for (const MarkCase& c : markCases) {
        Display display;
        drawCursorAndMarks(display, c.entry, 0);
        EXPECT_EQ(litPixelCount(display), 0) << "entry " << c.entry;
        for (int column : {c.firstCell, c.firstCell + 15}) {
            const auto glow = afterglowCell(display, cellX(column), cellY(c.row));
            EXPECT_EQ(glow, cursorPicture) << "entry " << c.entry << " column " << column;
        }
    }
}

// Unmarking under the cursor clears the mark of an earlier pass; the label
// beside and between the mark cells is left as it was.
TEST(CursorAndMarks, LeavesTheLabelAndClearsAnOldMark)
{
    const PoleEntry entry = entryOf("12", 4.5f, "a,b,c");
    Display display;
    drawEntryLabel(display, entry, 5);
    Display labelOnly = display;

    drawCursorAndMarks(display, 5, 1);
    Display expected = labelOnly;
    for (int column : {89, 104})
        for (auto [dx, dy] : {std::pair{0, 1}, {0, 3}, {1, 2}, {2, 1}, {2, 3}})
            setPixel(expected, cellX(column) + dx, cellY(8) + dy, 1);
    EXPECT_EQ(display.pixels, expected.pixels);

    drawCursorAndMarks(display, 5, 0);
    EXPECT_EQ(display.pixels, labelOnly.pixels);
    EXPECT_EQ(screenCell(display, cellX(104), cellY(8)), emptyPicture);
}

} // namespace
} // namespace talvoren
