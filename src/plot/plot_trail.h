#pragma once
// The plot's running state from one kept entry to the next: whether an entry
// has been kept since the last SIT record, and the previous entry that a new
// pole of the same site is joined from. The exports follow the same state,
// without drawing, so that their joins are the plot's.

#include <string>

#include "platform/display.h"

namespace talvoren {

// One for the whole run; never reset, not even by a restart of the first pass.
struct PlotTrail {
    bool firstOfSite = true; // the next kept entry is the first of its site
    std::string previousName;
    float previousLon = 0;  // degrees
    float previousLat = 0;  // degrees
    ScreenPoint previousPoint{};
};

// A SIT record: the next kept entry is the first of its site.
inline void startSite(PlotTrail& trail) { trail.firstOfSite = true; }

} // namespace talvoren
