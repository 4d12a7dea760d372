#pragma once
// Every site mean of a data file with its pole, read once from the top by
// the first pass's own record walk (plot/record_walk.h: the same scanner,
// site records and pole rounding, polarity filter All), without screen,
// keys or temporary
// files. Collections are numbered as the first pass would show them: a
// collection begins at the first site mean after a COL record (or at the
// first of the file) and ends at the next COL record. The program's own
// mean-pole lines are results, not site means: they are given apart.
//
// A site may carry a name besides its number: a line
//     "REM" site NAME<tab>...
// directly before its SIT record names it (NAME runs from after "site" and
// its blanks up to a tab or the line end).

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "plot/join_path.h"

namespace talvoren {

struct FieldScanner;

struct SitePoleRow {
    int collectionNumber = 0; // 1 for the first collection shown
    int collectionRecord = 0; // the COL record that titles it: 1 for the file's first, 0 before any
    std::string collection;      // title1 of the collection
    std::string collectionGroup; // title2
    std::string site;            // the site's name: from its REM line, else its number text
    std::string siteNumber;      // the site number text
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

// A mean pole saved into the data file, with the collection it belongs to
// (the first COL record after its line) and the site record it follows.
struct MeanPoleRow {
    bool hasCollection = false;  // false when no COL record follows the line
    int collectionRecord = 0;    // 1 for the file's first COL record
    std::string collection;      // items 1 and 3 of that COL record
    std::string collectionGroup;
    std::string site;            // the site name text of the SIT record it follows; empty before any
    float siteLat = 0, siteLon = 0; // signed degrees
    // The number texts and the entry list exactly as the line holds them.
    std::string meanLon, meanLat, meanA95, secondLon, secondLat, secondA95;
    std::string entries;
};

using MeanPoleSink = std::function<void(const MeanPoleRow&)>;

// Whether the rows say how the plot joins each pole to the one before it;
// a table has no use for that.
enum class JoinInfo { Without, With };

// Reads the whole file; a stop (end of data inside a record, overflow) ends
// the reading like a first pass. Mean-pole lines go to means, when given,
// in file order, each once the COL record after it (or the end) is read.
// A scanner that takes the plain routes has every pole worked out afresh,
// without the memo of its terms.
void readSitePoleRows(FieldScanner& scanner, JoinInfo joins, const SitePoleSink& sink,
                      const MeanPoleSink& means = {});

// The number of names in an entry list: 0 for an empty list, else one more
// than its commas.
int entryCountOf(const std::string& entries);

// NAME of the rest of a REM line ("site NAME<tab>..."), after the tag's
// blanks; nothing when the line names no site.
std::optional<std::string> siteNameOfRemark(std::string_view rest);

// "n" for a rounded pole latitude of 0 or more, "r" below.
const char* polarityCode(float vgpLat);

} // namespace talvoren
