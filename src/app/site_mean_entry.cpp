#include "app/site_mean_entry.h"

#include <utility>

#include "datafile/records.h"
#include "plot/plot_trail.h"
#include "plot/pole_plot.h"

namespace talvoren {

EntryOutcome enterSiteMean(SiteMeanItems&& items, EntryPole pole, const SiteContext& site, PlotTrail& trail,
                           EntryTable& table, PolarityFilter polarity)
{
    if (!filterKeeps(polarity, pole.poleLat)) {
        // The slot is reused by the next record; the previous entry becomes
        // the last kept one (or the empty entry 0).
        rememberPreviousEntry(trail, table, table.count);
        return EntryOutcome::Dropped;
    }
    if (table.count >= entryCapacity) {
        ++table.leftOut;
        return EntryOutcome::LeftOut;
    }

    const int n = ++table.count;
    PoleEntry& entry = table.entries[static_cast<std::size_t>(n)];
    entry.entryName = site.siteName;
    entry.poleLat = pole.poleLat;
    entry.poleLon = pole.poleLon;
    entry.siteAlpha95 = items.alpha95;
    entry.sampleList = std::move(items.sampleList);
    entry.mark = 0;
    return EntryOutcome::Kept;
}

} // namespace talvoren
