#pragma once
// The loop that runs while a collection is on screen: each pass flashes the
// cursor in the entry's mark cells, makes the current pole flicker, polls
// the keyboard once and acts on the key at once. It hands control back only
// with an outcome: the next collection, a restart under a new polarity
// filter, or the finish.

#include "poles/site_pole.h"

namespace talvoren {

struct Display;
struct EntryTable;
struct SiteContext;
struct MeanPole;
struct FieldScanner;
struct ResultsStore;

enum class OutcomeKind { NextCollection, Restart, Finish };

struct SelectionOutcome {
    OutcomeKind kind = OutcomeKind::Finish;
    PolarityFilter filter = PolarityFilter::All; // for Restart
};

// What the loop reads and changes besides the screen.
struct SelectionContext {
    Display& display;
    EntryTable& table;        // marks are toggled
    const SiteContext& site;  // the site position for the second mean
    MeanPole& mean;           // filled by M, saved by G
    float resultKey = 0;      // written in front of each saved result
    FieldScanner& dataFile;   // whether it is at its end decides what P does
    ResultsStore& store;      // where G saves
    int& unsavedSaves;        // counts the G commands that found nothing to save
};

// G saves the mean that M showed only while the marks on screen are the ones
// it was taken of: from an M with at least one entry marked until a mark is
// toggled or the loop ends. Any other G saves nothing, leaves the screen as
// it is, rings the bell and is counted.
SelectionOutcome selectionLoop(SelectionContext context);

} // namespace talvoren
