#pragma once
// Every site mean of a data file with its pole, read once from the top by
// the first pass's own record handling (the same scanner, site records and
// pole rounding, polarity filter All), without screen, keys or temporary
// files. Collections are numbered as the first pass would show them: a
// collection begins at the first site mean after a COL record (or at the
// first of the file) and ends at the next COL record.

#include <functional>
#include <string>

#include "plot/join_path.h"

namespace talvoren {

struct FieldScanner;

struct SitePoleRow {
    int collectionNumber = 0; // 1 for the first collection shown
    std::string collection;      // title1 of the collection
    std::string collectionGroup; // title2
    std::string site;            // the site name text
    float siteLat = 0, siteLon = 0; // signed degrees
    float declination = 0, inclination = 0, alpha95 = 0;
    std::string samples; // the sample list as read
    int sampleCount = 1;
    float vgpLat = 0, vgpLon = 0; // rounded to 0.1 degree
    // How the plot joins this pole to the one before it.
    JoinPath join = JoinPath::None;
    float previousLat = 0, previousLon = 0;
};

using SitePoleSink = std::function<void(const SitePoleRow&)>;

// Whether the rows say how the plot joins each pole to the one before it;
// a table has no use for that.
enum class JoinInfo { Without, With };

// Reads the whole file; a stop (end of data inside a record, overflow) ends
// the reading like a first pass. plainRoutes: every pole worked out afresh,
// without the memo of its terms.
void readSitePoleRows(FieldScanner& scanner, JoinInfo joins, const SitePoleSink& sink, bool plainRoutes = false);

// "n" for a rounded pole latitude of 0 or more, "r" below.
const char* polarityCode(float vgpLat);

} // namespace talvoren
