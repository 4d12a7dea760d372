/*
 * Polls the keyboard and carries out what handleKey makes of each key. An outer pass draws the
 * cursor and the current pole, then reads one key; the inner loop handles it and runs again when
 * the mean report hands back the key that closed it. The table's marks feed M, and a local flag
 * links M to G, so that a mean of older marks is not stored.
 */
#include "ui/selection_loop.h"

#include <vector>

#include "datafile/field_scanner.h"
#include "datafile/records.h"
#include "platform/display.h"
#include "platform/presenter.h"
#include "plot/entry_list.h"
#include "plot/mean_report.h"
#include "plot/pole_plot.h"
#include "poles/mean_pole.h"
#include "results/results_store.h"
#include "ui/selection_keys.h"

namespace talvoren {

namespace {

PoleEntry& entryAt(EntryTable& table, int i) { return table.entries[static_cast<std::size_t>(i)]; }

// The ring is cleared three times and drawn twice, the second time with its
// hemisphere bar; on a slow screen that order is what made the pole flicker.
void flickerPole(Display& display, const PoleEntry& entry)
{
    ScreenPoint p = screenPointOf(entry.poleLon, entry.poleLat);
    for (int k = 0; k < 3; ++k)
        drawCircle(display, p, 2, 0);
    drawCircle(display, p, 2, 1);
    drawPoleSymbol(display, p, entry.poleLat);
}

void drawMarkBox(Display& display, const PoleEntry& entry)
{
    ScreenPoint p = screenPointOf(entry.poleLon, entry.poleLat);
    // The mark serves as the colour: after a toggle to 1 the box is drawn, after one to 0 it is
    // drawn over in colour 0. The toggle must therefore come first.
    drawLine(display, {p.x - 4, p.y - 2}, {p.x + 4, p.y + 2}, entry.mark, solidStyle, LineShape::Box);
}

// The bell is the presenter's: it changes nothing on the screen.
void ringBell(Display& display)
{
    if (display.presenter != nullptr)
        display.presenter->ringBell();
}

std::vector<MarkedPole> markedPoles(const EntryTable& table)
{
    std::vector<MarkedPole> marked;
    for (int j = 1; j <= table.count; ++j) {
        const PoleEntry& entry = table.entries[static_cast<std::size_t>(j)];
        if (entry.mark != 0)
            marked.push_back({entry.poleLon, entry.poleLat, entry.siteAlpha95});
    }
    return marked;
}

} // namespace

SelectionOutcome selectionLoop(SelectionContext context)
{
    Display& display = context.display;
    EntryTable& table = context.table;
    SelectionState state;
    bool meanOfMarks = false; // the mean M last showed is that of the marks now on screen

    for (;;) {
        const int n = table.count;
        // Without entries there is nothing to draw, but a key is still polled so that the command
        // letters work.
        if (n > 0) {
            PoleEntry& current = entryAt(table, state.currentEntry);
            drawCursorAndMarks(display, state.currentEntry, current.mark);
            flickerPole(display, current);
        }
        std::string key = pollKey(display);

        // A key that closes the mean report is handled like a key just read.
        for (;;) {
            KeyResult result = handleKey(state, key, n);
            state = result.state;
            if (result.toggleMark) {
                // The entry is looked up after the new state is taken, as ENTER may first carry
                // out a pending move: two ENTERs from entry 1 of 5 toggle 1, then 2.
                PoleEntry& entry = entryAt(table, state.currentEntry);
                entry.mark = 1 - entry.mark;
                drawMarkBox(display, entry);
                meanOfMarks = false;
            }
            switch (result.command) {
            case Command::NextOrFinish:
                return {atEnd(context.dataFile) ? OutcomeKind::Finish : OutcomeKind::NextCollection};
            case Command::OnlyNormal:
                return {OutcomeKind::Restart, PolarityFilter::Normal};
            case Command::OnlyReversed:
                return {OutcomeKind::Restart, PolarityFilter::Reversed};
            case Command::AllPoles:
                return {OutcomeKind::Restart, PolarityFilter::All};
            case Command::Finish:
                return {OutcomeKind::Finish};
            case Command::Save:
                if (meanOfMarks) {
                    appendResult(context.store, context.resultKey, context.mean, table);
                } else {
                    ++context.unsavedSaves;
                    ringBell(display);
                }
                break;
            case Command::Mean: {
                const std::vector<MarkedPole> marked = markedPoles(table);
                context.mean = computeMeanPole(marked, context.site.siteLat, context.site.siteLon);
                // With no marks the report is still shown, but a following G only rings the bell.
                meanOfMarks = !marked.empty();
                key = showMeanReport(display, context.mean);
                continue;
            }
            case Command::None:
                break;
            }
            // A break inside the switch leaves only the switch; this one ends the inner loop, so
            // the next pass redraws and polls.
            break;
        }
    }
}

} // namespace talvoren
