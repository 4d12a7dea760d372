#include "plot/join_path.h"

#include "datafile/records.h"

namespace talvoren {

JoinPath joinPathOf(const SiteContext& site, float latDeg)
{
    if (site.firstOfSite || site.previousName != site.siteName)
        return JoinPath::None;
    // The product is formed in single precision, as the latitudes are stored.
    float product = latDeg * site.previousLat;
    return product >= 0 ? JoinPath::Direct : JoinPath::OverFrame;
}

void rememberPreviousPole(SiteContext& site, const PoleEntry& entry)
{
    site.previousName = entry.entryName;
    site.previousLon = entry.poleLon;
    site.previousLat = entry.poleLat;
}

void followKeptEntry(SiteContext& site, const PoleEntry& entry)
{
    site.firstOfSite = false;
    rememberPreviousPole(site, entry);
}

} // namespace talvoren
