#include "plot/entry_list.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "datafile/records.h"
#include "platform/display.h"
#include "plot/small_font.h"
#include "text/number_text.h"

namespace talvoren {

namespace {

// Where the three list columns begin, in small-font columns (the first mark
// cell of each entry); the label starts one column right of it.
constexpr int firstListColumn = 89;
constexpr int secondListColumn = 113;
constexpr int thirdListColumn = 137;
constexpr int lastOfFirstColumn = 26;
constexpr int lastOfSecondColumn = 57;

// The second mark cell stands on the blank that begins the sample count.
constexpr int secondMarkCellOffset = 15;

constexpr int nameFieldWidth = 6;
constexpr int alphaFieldWidth = 8;

struct PixelOffset {
    int dx = 0;
    int dy = 0;
};

// The cursor ">" exactly as the small font draws it, and the x-shaped mark.
constexpr std::array<PixelOffset, 5> cursorGlyph{{{0, 0}, {1, 1}, {2, 2}, {1, 3}, {0, 4}}};
constexpr std::array<PixelOffset, 5> markGlyph{{{0, 1}, {0, 3}, {1, 2}, {2, 1}, {2, 3}}};

void drawMarkCell(Display& display, int row, int cellColumn, int mark)
{
    // The ">" is drawn and at once cleared again: it is lit only for the
    // moment between the two, and the loop's repetition makes it flicker.
    const int returnedRow = drawSmallText(display, ">", row, cellColumn);
    const int gx = 4 * cellColumn - 4;
    const int gy = 6 * returnedRow - 12;
    for (PixelOffset p : cursorGlyph)
        setPixel(display, gx + p.dx, gy + p.dy, 0);
    for (PixelOffset p : markGlyph)
        setPixel(display, gx + p.dx, gy + p.dy, mark);
}

} // namespace

ListPlace listPlaceOf(int entryIndex)
{
    if (entryIndex <= lastOfFirstColumn)
        return {entryIndex + 3, firstListColumn};
    if (entryIndex <= lastOfSecondColumn)
        return {entryIndex - 24, secondListColumn};
    // Entries 89 to 96 get rows 34 to 41, below the grid; the small font
    // draws them in row 1.
    return {entryIndex - 55, thirdListColumn};
}

int sampleCountOf(const std::string& sampleList)
{
    return 1 + static_cast<int>(std::count(sampleList.begin(), sampleList.end(), ','));
}

namespace {

// The room putEntryLabel needs for a name of nameSize characters: every
// field at its longest.
constexpr std::size_t labelRoomFor(std::size_t nameSize)
{
    return nameSize + nameFieldWidth + alphaFieldWidth + 2 * numberTextRoom;
}

// The label over labelRoomFor(name size) blanks from start: the fields
// written over them; the label ends where the returned end is, the rest is
// cut off. The number texts by their plain route with plainRoutes; alpha95
// through numberTexts when one is given. An entry's alpha95 is a value of
// its MED record, to a tenth in most files, so a few hundred texts serve a
// whole file: on the first pass of the normalised 100 MB file of the
// benchmarks, forming each anew took 3 % of the time.
template <bool plainRoutes>
char* putEntryLabel(char* start, const PoleEntry& entry, NumberTextCache* numberTexts = nullptr)
{
    const auto number = [](char* to, float x) {
        if constexpr (plainRoutes)
            return putNumberText(to, x, true);
        else
            return putNumberText(to, x);
    };
    char* at = std::copy(entry.entryName.begin(), entry.entryName.end(), start);
    at = std::max(at, start + nameFieldWidth);
    char* const alphaStart = at;
    at = numberTexts != nullptr ? putNumberText(at, entry.siteAlpha95, *numberTexts) : number(at, entry.siteAlpha95);
    // A number text may leave its own characters past the text's end.
    if (at < alphaStart + alphaFieldWidth)
        at = std::fill_n(at, alphaStart + alphaFieldWidth - at, ' ');
    return number(at, static_cast<float>(sampleCountOf(entry.sampleList)));
}

std::string labelText(const PoleEntry& entry, bool plainRoutes)
{
    std::string label(labelRoomFor(entry.entryName.size()), ' ');
    char* const end = plainRoutes ? putEntryLabel<true>(label.data(), entry) : putEntryLabel<false>(label.data(), entry);
    label.resize(static_cast<std::size_t>(end - label.data()));
    return label;
}

} // namespace

std::string entryLabelText(const PoleEntry& entry) { return labelText(entry, false); }

void drawListHeader(Display& display) { drawSmallText(display, "SITIO ALFA95 AMOSTRAS", 3, firstListColumn); }

void drawEntryLabel(Display& display, const PoleEntry& entry, int entryIndex, NumberTextCache* numberTexts)
{
    const ListPlace place = listPlaceOf(entryIndex);
    // One label is drawn for every entry read: formed on the stack, not in a
    // string of its own, wherever the name is no longer than a number text,
    // as every name the first pass makes is. Measured by instruction counts
    // on the generated 10 MB benchmark file, the string costs the first pass
    // 2.5 % more on the comma form and 1.4 % on the normalised form. The
    // plain routes take the string, and the plain number texts.
    if (display.plainRoutes || entry.entryName.size() > numberTextRoom) {
        drawSmallText(display, labelText(entry, display.plainRoutes), place.row, place.column + 1);
        return;
    }
    std::array<char, labelRoomFor(numberTextRoom)> room;
    room.fill(' ');
    const char* const end = putEntryLabel<false>(room.data(), entry, numberTexts);
    drawSmallText(display, std::string_view(room.data(), static_cast<std::size_t>(end - room.data())), place.row,
                  place.column + 1);
}

void drawCursorAndMarks(Display& display, int entryIndex, int mark)
{
    const ListPlace place = listPlaceOf(entryIndex);
    drawMarkCell(display, place.row, place.column, mark);
    drawMarkCell(display, place.row, place.column + secondMarkCellOffset, mark);
}

} // namespace talvoren
