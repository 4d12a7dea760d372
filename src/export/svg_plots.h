#pragma once
// One SVG figure per collection that the first pass would show: the polar
// plot with both hemispheres folded onto one disk, its frame and ticks, a
// filled symbol for each northern and an open one for each southern pole,
// the dotted paths joining successive poles of one site, the mean poles
// saved for the collection with their alpha95 circles, the circles of
// latitude with their labels, the titles, a legend of the entries and one of
// the symbols.

#include <string>
#include <vector>

#include "export/site_pole_rows.h"
#include "platform/output_guard.h"

namespace talvoren {

struct FieldScanner;

// The figure of one collection's rows, with the mean poles saved for it.
std::string collectionSvg(const std::vector<SitePoleRow>& rows, const std::vector<MeanPoleRow>& means = {});
// "03-derrames-da-serra.svg": the collection's number and its title in
// lower-case letters, digits and hyphens.
std::string collectionFileName(int collectionNumber, const std::string& title);

// Reads the data file and writes one figure per collection into directory,
// each through a temporary name so that no half-written figure is left.
// A figure whose name is one of the guarded files is refused. Returns the
// number of figures written.
int writeCollectionPlots(FieldScanner& scanner, const std::string& directory, const GuardedFiles& guarded);

} // namespace talvoren
