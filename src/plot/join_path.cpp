#include "plot/join_path.h"

#include "datafile/records.h"
#include "plot/plot_trail.h"

namespace talvoren {

JoinPath joinPathOf(const PlotTrail& trail, const std::string& siteName, float latDeg)
{
    if (trail.firstOfSite || trail.previousName != siteName)
        return JoinPath::None;
    // The product is formed in single precision, as the latitudes are stored.
    float product = latDeg * trail.previousLat;
    return product >= 0 ? JoinPath::Direct : JoinPath::OverFrame;
}

void rememberPreviousPole(PlotTrail& trail, const PoleEntry& entry)
{
    trail.previousName = entry.entryName;
    trail.previousLon = entry.poleLon;
    trail.previousLat = entry.poleLat;
}

void followKeptEntry(PlotTrail& trail, const PoleEntry& entry)
{
    trail.firstOfSite = false;
    rememberPreviousPole(trail, entry);
}

} // namespace talvoren
