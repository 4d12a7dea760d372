#pragma once
// Which rows of a table become site means, and how they fall into
// collections. A site is a (location, site) pair. Of its rows in the chosen
// coordinates, those of one component (dir_comp_name) give one site mean:
// the row with a vgp_lat, else the first; the others are repeats of it. A
// row's position is its own lat and lon, or else the first one given for its
// site. Rows marked bad, rows without a direction, rows of the other
// coordinates and rows with a value that cannot be imported are left out
// and counted; nothing is guessed or repaired.

#include <string>
#include <vector>

namespace talvoren {

struct TableText;

// --tilt=0, --tilt=100, or by default each site's tilt-corrected directions
// when it has any, else its geographic ones.
enum class TiltChoice { EachSite, Geographic, TiltCorrected };

struct ImportedMean {
    float declination = 0, inclination = 0, alpha95 = 0; // alpha95 0 where the table gives none
    std::string samples; // the sample names joined by commas, or the site name
};

struct ImportedSite {
    std::string name;
    bool tiltCorrected = false;
    float lat = 0, lon = 0; // degrees, as the table gives them, in single precision
    std::vector<ImportedMean> means;
};

struct ImportedCollection {
    std::string title; // the location, with its part ("McMurdo 1/2") when it is split
    std::vector<ImportedSite> sites;
};

// A collection holds at most as many site means as an entry table.
inline constexpr std::size_t siteMeansPerCollection = 96;

struct ImportCounts {
    long rowsRead = 0;
    long siteMeans = 0;
    long geographicSites = 0, tiltCorrectedSites = 0;
    long withoutDirection = 0, otherTilt = 0, markedBad = 0, repeated = 0, badValue = 0;
    std::vector<std::string> sitesWithoutPosition; // the first few, named
    long sitesWithoutPositionCount = 0;
    long meansWithoutAlpha95 = 0;
    long meansNamedBySite = 0; // no samples: the list is the site name, one sample
};

// How many sites without a position the summary names.
inline constexpr std::size_t namedSitesWithoutPosition = 10;

struct ImportedTable {
    std::vector<ImportedCollection> collections;
    ImportCounts counts;
};

// Stops the run (the table's name and header line) when a required column
// is missing or the table has no data rows. plainRoutes reads every cell
// and number by the general routes alone.
ImportedTable chooseSiteMeans(const TableText& table, TiltChoice tilt, bool plainRoutes);

} // namespace talvoren
