#pragma once
// Whether and how a new pole is joined to the previous entry's pole: only
// entries of one site that follow each other are joined; when the two lie in
// opposite hemispheres the path runs out to the frame (the equator) at their
// mean longitude and back in.

namespace talvoren {

struct SiteContext;

enum class JoinPath {
    None,      // the first entry of its site, or another site's entry before it
    Direct,    // one dotted line from the previous pole
    OverFrame, // a sparse line to the equator point, a dotted one from there
};

// The path for a new kept entry of latitude latDeg, from the previous-entry
// state of the site context as it stands before the entry is drawn.
JoinPath joinPathOf(const SiteContext& site, float latDeg);

} // namespace talvoren
