#pragma once
// Whether and how a new pole is joined to the previous entry's pole: only
// entries of one site that follow each other are joined; when the two lie in
// opposite hemispheres the path runs out to the frame (the equator) at their
// mean longitude and back in.

#include <string>

namespace talvoren {

struct PlotTrail;
struct PoleEntry;

enum class JoinPath {
    None,      // the first entry of its site, or another site's entry before it
    Direct,    // one dotted line from the previous pole
    OverFrame, // a sparse line to the equator point, a dotted one from there
};

// The path for a new kept entry of the named site and latitude latDeg, from
// the trail as it stands before the entry is drawn.
JoinPath joinPathOf(const PlotTrail& trail, const std::string& siteName, float latDeg);

// The previous-entry state of a pole that the next entry may be joined from:
// the entry's name, longitude and latitude.
void rememberPreviousPole(PlotTrail& trail, const PoleEntry& entry);
// The previous-entry state after a kept entry: it is no longer the first of
// its site, and the next entry of its site is joined from it. The plot and
// the exports both follow every kept entry with this step.
void followKeptEntry(PlotTrail& trail, const PoleEntry& entry);

} // namespace talvoren
