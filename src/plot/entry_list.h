#pragma once
// The list of the collection's entries right of the plot, in the small font:
// a header, one label per kept entry, and two mark cells per entry in which
// the selection loop flashes the cursor and shows the entry's mark.

#include <string>

namespace talvoren {

struct Display;
struct NumberTextCache;
struct PoleEntry;

struct ListPlace {
    int row = 0;
    int column = 0; // the first mark cell; the label starts one column right
};

ListPlace listPlaceOf(int entryIndex);
// 1 plus the number of commas; an empty list counts 1.
int sampleCountOf(const std::string& sampleList);
// Name padded with blanks to 6 characters, numberText of alpha95 padded to 8,
// numberText of the sample count. A name or alpha95 text that already fills
// its field gets no blank, and the next field follows it directly.
std::string entryLabelText(const PoleEntry& entry);

void drawListHeader(Display& display);
// The label of the entry in its place; its alpha95 text through numberTexts
// when one is given (not with the plain routes, which take the plain texts).
void drawEntryLabel(Display& display, const PoleEntry& entry, int entryIndex, NumberTextCache* numberTexts = nullptr);
void drawCursorAndMarks(Display& display, int entryIndex, int mark);

} // namespace talvoren
