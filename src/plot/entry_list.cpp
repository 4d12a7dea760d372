#include "plot/entry_list.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "datafile/records.h"
#include "platform/display.h"
#include "plot/small_font.h"
#include "results/number_text.h"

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

// Appends text and then blanks up to width characters; a longer text is
// appended whole and gets no blank, so the next field follows it directly.
void appendPadded(std::string& out, const std::string& text, std::size_t width)
{
    out += text;
    if (text.size() < width)
        out.append(width - text.size(), ' ');
}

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

namespace {

// The number of commas among eight bytes: a byte of the word XORed with the
// comma is 0 exactly where a comma stood, and adding 0x7F to its low seven
// bits carries into its high bit for every other byte.
std::size_t commasInWord(std::uint64_t word)
{
    constexpr std::uint64_t commas = 0x2C2C2C2C2C2C2C2Cu;
    constexpr std::uint64_t lowBits = 0x7F7F7F7F7F7F7F7Fu;
    const std::uint64_t x = word ^ commas;
    const std::uint64_t nonZero = ((x & lowBits) + lowBits) | x;
    // One high bit for each byte that was 0, gathered and counted.
    const std::uint64_t zeroFlags = (~nonZero & ~lowBits) >> 7;
    return static_cast<std::size_t>((zeroFlags * 0x0101010101010101u) >> 56);
}

} // namespace

int sampleCountOf(const std::string& sampleList)
{
    // Eight bytes at a time where they reach: a label is drawn for every
    // entry, and its sample list is read whole for the count.
    std::size_t count = 0;
    std::size_t i = 0;
    for (; i + sizeof(std::uint64_t) <= sampleList.size(); i += sizeof(std::uint64_t)) {
        std::uint64_t word = 0;
        std::memcpy(&word, sampleList.data() + i, sizeof word);
        count += commasInWord(word);
    }
    count += static_cast<std::size_t>(std::count(sampleList.begin() + static_cast<std::ptrdiff_t>(i), sampleList.end(), ','));
    return 1 + static_cast<int>(count);
}

namespace {

// numberText of recent values, by their bit pattern: the labels of a data
// file repeat few alpha95 values and fewer sample counts, and the text of a
// value never changes.
struct NumberTextMemo {
    static constexpr std::size_t slots = 256;
    std::array<std::uint32_t, slots> bits{};
    std::array<std::string, slots> texts{};
    std::array<bool, slots> filled{};

    const std::string& textOf(float value)
    {
        const std::uint32_t key = std::bit_cast<std::uint32_t>(value);
        const std::size_t slot = (key ^ (key >> 15) ^ (key >> 23)) % slots;
        if (!filled[slot] || bits[slot] != key) {
            bits[slot] = key;
            texts[slot] = numberText(value);
            filled[slot] = true;
        }
        return texts[slot];
    }
};

NumberTextMemo& labelNumberTexts()
{
    static NumberTextMemo memo;
    return memo;
}

} // namespace

std::string entryLabelText(const PoleEntry& entry)
{
    NumberTextMemo& memo = labelNumberTexts();
    std::string label;
    appendPadded(label, entry.entryName, nameFieldWidth);
    appendPadded(label, memo.textOf(entry.siteAlpha95), alphaFieldWidth);
    label += memo.textOf(static_cast<float>(sampleCountOf(entry.sampleList)));
    return label;
}

void drawListHeader(Display& display) { drawSmallText(display, "SITIO ALFA95 AMOSTRAS", 3, firstListColumn); }

void drawEntryLabel(Display& display, const PoleEntry& entry, int entryIndex)
{
    const ListPlace place = listPlaceOf(entryIndex);
    // entryLabelText, put together on the stack: a label is drawn for every
    // entry of a file, and most do not fit a short string.
    NumberTextMemo& memo = labelNumberTexts();
    const std::string& alpha = memo.textOf(entry.siteAlpha95);
    const std::string& count = memo.textOf(static_cast<float>(sampleCountOf(entry.sampleList)));
    std::array<char, 64> label{};
    const std::size_t most = entry.entryName.size() + nameFieldWidth + alpha.size() + alphaFieldWidth + count.size();
    if (most > label.size()) {
        drawSmallText(display, entryLabelText(entry), place.row, place.column + 1);
        return;
    }
    std::size_t size = 0;
    const auto append = [&](const std::string& text, std::size_t width) {
        size += text.copy(label.data() + size, text.size());
        for (std::size_t i = text.size(); i < width; ++i)
            label[size++] = ' ';
    };
    append(entry.entryName, nameFieldWidth);
    append(alpha, alphaFieldWidth);
    append(count, 0);
    drawSmallText(display, std::string_view(label.data(), size), place.row, place.column + 1);
}

void drawCursorAndMarks(Display& display, int entryIndex, int mark)
{
    const ListPlace place = listPlaceOf(entryIndex);
    drawMarkCell(display, place.row, place.column, mark);
    drawMarkCell(display, place.row, place.column + secondMarkCellOffset, mark);
}

} // namespace talvoren
