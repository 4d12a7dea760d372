#pragma once
// A site mean read by the first pass becomes an entry of the table: the pole
// computations give its pole, the polarity filter keeps it or takes it back,
// and the driver hands a kept entry at once to the plot.

#include "datafile/record_layouts.h"
#include "poles/site_pole.h"

namespace talvoren {

struct SiteContext;
struct PlotTrail;
struct EntryTable;

enum class EntryOutcome {
    Kept,     // entered as entry table.count
    Dropped,  // withdrawn by the polarity filter; its slot is free again
    LeftOut,  // the table is full: read but not entered
};

// The site mean with its pole at the site's position, as the record walk
// gives it. A dropped entry makes the last kept one (or the empty entry 0)
// the previous entry of the trail, as the plot's joining lines need.
EntryOutcome enterSiteMean(SiteMeanItems&& items, EntryPole pole, const SiteContext& site, PlotTrail& trail,
                           EntryTable& table, PolarityFilter polarity);

} // namespace talvoren
