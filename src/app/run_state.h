#pragma once
// The records that live for the whole run: the driver's state and the
// records every subsystem reads or writes, gathered in one place so that
// each operation is handed exactly the pieces it needs.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/run_switches.h"
#include "app/value_notices.h"
#include "datafile/field_scanner.h"
#include "datafile/records.h"
#include "platform/display.h"
#include "plot/plot_trail.h"
#include "plot/projection_memo.h"
#include "poles/mean_pole.h"
#include "poles/site_pole.h"
#include "poles/site_pole_memo.h"
#include "results/results_store.h"
#include "text/number_text.h"

namespace talvoren {

// The values are those a saved state of the machine carries.
enum class CollectionMode : int {
    Showing = 0, // a collection is on screen
    Next = 1,    // after P: the next site-mean record lays out a new screen
    Fresh = 2,   // at the start and after a restart
};

struct DriverState {
    CollectionMode mode = CollectionMode::Fresh;
    PolarityFilter polarity = PolarityFilter::All;
    float resultKey = 0; // number of the SIT record the saved results belong to
    std::string dataFileName;
};

struct Run {
    RunOptions options;
    RunSwitches switches; // from the environment, read once by runMain
    DriverState driver;
    CollectionHeader header;
    SiteContext site;
    PlotTrail trail;
    EntryTable table;
    MeanPole mean;
    Display display;
    // The terms of the poles computed so far, for the whole run; none when
    // the plain routes are asked for.
    std::unique_ptr<SitePoleMemo> poleMemo;
    std::unique_ptr<ProjectionMemo> projectionMemo; // the same for the points of the poles drawn
    std::unique_ptr<NumberTextCache> labelNumberTexts; // and for the number texts of their labels
    std::optional<FieldScanner> dataFile; // open from the start of a first pass to a restart or the finish
    ResultsStore store;                   // held and locked from the start-up to the end
    int unsavedSaves = 0;                 // G commands that saved nothing
    // Notices for the user, printed on standard error once the display has
    // been given back: written while a terminal view is up they would be
    // drawn over, and lost with it.
    std::vector<std::string> notices;
    bool unwritableSiteNoticed = false; // a SIT value the rewrite cannot write back was told of
    ValueFindings findings;             // told of once, at the end of the run
    long recordsThisPass = 0;           // records read since the data file was opened
};

} // namespace talvoren
