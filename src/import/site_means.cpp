#include "import/site_means.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "import/short_decimal.h"
#include "import/table_text.h"
#include "platform/run_stop.h"

namespace talvoren {

namespace {

enum class Column { Site, Location, Lat, Lon, Dec, Inc, Alpha95, Samples, Tilt, Component, Quality, VgpLat, Count };

// The MagIC names, and those of the program's own site CSV export, so that
// an export imports back.
struct ColumnNames {
    Column column;
    std::string_view magic, exported;
    bool required;
};
constexpr ColumnNames columnNames[] = {
    {Column::Site, "site", "site", true},
    {Column::Location, "location", "collection", false},
    {Column::Lat, "lat", "site_lat", true},
    {Column::Lon, "lon", "site_lon", true},
    {Column::Dec, "dir_dec", "dec", true},
    {Column::Inc, "dir_inc", "inc", true},
    {Column::Alpha95, "dir_alpha95", "alpha95", false},
    {Column::Samples, "samples", "samples", false},
    {Column::Tilt, "dir_tilt_correction", "dir_tilt_correction", false},
    {Column::Component, "dir_comp_name", "dir_comp_name", false},
    {Column::Quality, "result_quality", "result_quality", false},
    {Column::VgpLat, "vgp_lat", "vgp_lat", false},
};
// No column, no row: an index that none has.
constexpr std::size_t noIndex = static_cast<std::size_t>(-1);

using ColumnPlaces = std::array<std::size_t, static_cast<std::size_t>(Column::Count)>;

ColumnPlaces columnPlaces(const TableText& table)
{
    ColumnPlaces places;
    places.fill(noIndex);
    std::string missing;
    for (const ColumnNames& names : columnNames) {
        for (std::size_t k = 0; k < table.columns.size(); ++k) {
            if (table.columns[k] == names.magic || table.columns[k] == names.exported) {
                places[static_cast<std::size_t>(names.column)] = k;
                break;
            }
        }
        if (names.required && places[static_cast<std::size_t>(names.column)] == noIndex)
            missing += (missing.empty() ? "" : ", ") + std::string(names.magic);
    }
    if (!missing.empty())
        stopRun("Faltam na tabela as colunas " + missing, table.fileName, table.headerLine);
    return places;
}

std::string_view cellOf(const TableRow& row, const ColumnPlaces& places, Column column)
{
    const std::size_t k = places[static_cast<std::size_t>(column)];
    return k < row.cells.size() ? row.cells[k] : std::string_view();
}

enum class Cell { Empty, Number, NotANumber };

Cell numberOf(std::string_view text, float& value, bool plainRoutes)
{
    if (text.empty())
        return Cell::Empty;
    if (text.front() == '+' && text.size() > 1 && text[1] != '-')
        text.remove_prefix(1);
    if (!plainRoutes && readShortDecimal(text, value))
        return Cell::Number;
    const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
    if (read.ec != std::errc() || read.ptr != text.data() + text.size() || !std::isfinite(value))
        return Cell::NotANumber;
    return Cell::Number;
}

// A name goes between double quotes in the data file, on one line, and a
// site's name ends at a tab on its REM line. One look at each byte, where
// find_first_of searched its set for every byte: a tenth of an import.
bool writableName(std::string_view name)
{
    return std::none_of(name.begin(), name.end(), [](char c) { return c == '"' || c == '\t' || c == '\r' || c == '\n'; });
}

enum class Tilt { Unmarked, Geographic, TiltCorrected, Other };

Tilt tiltOf(std::string_view text, bool plainRoutes)
{
    float value = 0;
    switch (numberOf(text, value, plainRoutes)) {
    case Cell::Empty: return Tilt::Unmarked;
    case Cell::NotANumber: return Tilt::Other;
    case Cell::Number: break;
    }
    return value == 0.0f ? Tilt::Geographic : value == 100.0f ? Tilt::TiltCorrected : Tilt::Other;
}

// The table's sample names, "a:b : c", as the entry list counts them: "a,b,c".
std::string sampleListOf(std::string_view samples)
{
    std::string list;
    list.reserve(samples.size());
    while (!samples.empty()) {
        const std::size_t colon = samples.find(':');
        std::string_view name = samples.substr(0, colon);
        const std::size_t first = name.find_first_not_of(' ');
        if (first != std::string_view::npos) {
            name = name.substr(first, name.find_last_not_of(' ') - first + 1);
            if (!list.empty())
                list += ',';
            list += name;
        }
        if (colon == std::string_view::npos)
            break;
        samples.remove_prefix(colon + 1);
    }
    return list;
}

// Rows and sites hold views of the cells, which the reading of the rows
// keeps for as long as it lasts.
struct DirectionRow {
    std::size_t site = 0;
    std::size_t next = noIndex; // the site's next direction row
    std::string_view component;
    Tilt tilt = Tilt::Unmarked;
    bool hasVgp = false;
    bool hasPosition = false;
    float lat = 0, lon = 0;
    float declination = 0, inclination = 0, alpha95 = 0;
    bool hasAlpha95 = false;
    std::string_view samples; // as the table gives them
};

struct SiteRows {
    std::string_view name;
    std::size_t locationIndex = 0;
    bool hasPosition = false;
    float lat = 0, lon = 0; // the first position given for the site
    bool hasTiltCorrected = false;
    std::size_t first = noIndex, last = noIndex; // its direction rows, in table order
};

// The sites by their name and location's index, in a table of slots with
// the hash of each key beside its site, looked up from the hash's slot on:
// the nodes of a std::unordered_map were two misses of the caches for each
// new site, and a tenth of the import of a million rows.
struct SiteSlot {
    std::size_t site = noIndex;
    std::size_t hash = 0;
};

std::size_t siteHash(std::string_view name, std::size_t location)
{
    return std::hash<std::string_view>()(name) * 31 + location;
}

struct Sites {
    std::vector<SiteRows> sites;
    std::vector<DirectionRow> rows;
    std::vector<std::string_view> locations;
    std::vector<SiteSlot> siteSlots; // a power of two of them, at most three quarters taken
    std::unordered_map<std::string_view, std::size_t> locationIndex;
    std::size_t lastSite = noIndex; // the site of the row before
};

// The slot of the site with this key and hash, or the free slot where it
// goes.
SiteSlot& slotOf(Sites& all, std::string_view name, std::size_t location, std::size_t hash)
{
    const std::size_t mask = all.siteSlots.size() - 1;
    for (std::size_t k = hash & mask;; k = (k + 1) & mask) {
        SiteSlot& slot = all.siteSlots[k];
        if (slot.site == noIndex)
            return slot;
        if (slot.hash == hash && all.sites[slot.site].name == name && all.sites[slot.site].locationIndex == location)
            return slot;
    }
}

void makeSiteSlots(Sites& all, std::size_t count)
{
    all.siteSlots.assign(std::bit_ceil(std::max<std::size_t>(count, 64)), SiteSlot{});
    for (std::size_t k = 0; k < all.sites.size(); ++k) {
        const SiteRows& site = all.sites[k];
        const std::size_t hash = siteHash(site.name, site.locationIndex);
        slotOf(all, site.name, site.locationIndex, hash) = SiteSlot{k, hash};
    }
}

std::size_t siteOf(Sites& all, std::string_view location, std::string_view name)
{
    // Tables give a site's rows one after another.
    if (all.lastSite != noIndex) {
        const SiteRows& last = all.sites[all.lastSite];
        if (last.name == name && all.locations[last.locationIndex] == location)
            return all.lastSite;
    }
    std::size_t locationIndex = noIndex;
    if (all.lastSite != noIndex && all.locations[all.sites[all.lastSite].locationIndex] == location) {
        locationIndex = all.sites[all.lastSite].locationIndex; // and so are a location's sites
    } else {
        const auto [where, newLocation] = all.locationIndex.try_emplace(location, all.locations.size());
        if (newLocation)
            all.locations.push_back(location);
        locationIndex = where->second;
    }
    const std::size_t hash = siteHash(name, locationIndex);
    SiteSlot* slot = &slotOf(all, name, locationIndex, hash);
    if (slot->site == noIndex) {
        if (4 * (all.sites.size() + 1) > 3 * all.siteSlots.size()) {
            makeSiteSlots(all, 2 * all.siteSlots.size());
            slot = &slotOf(all, name, locationIndex, hash);
        }
        *slot = SiteSlot{all.sites.size(), hash};
        all.sites.push_back(SiteRows{name, locationIndex});
    }
    all.lastSite = slot->site;
    return slot->site;
}

// Reads one row into the sites, or counts why it is left out.
void takeRow(const TableRow& row, const ColumnPlaces& places, Sites& all, ImportCounts& counts, bool plainRoutes)
{
    const auto cell = [&](Column column) { return cellOf(row, places, column); };
    const auto numberIn = [&](Column column, float& value) { return numberOf(cell(column), value, plainRoutes); };
    if (cell(Column::Quality) == "b") {
        ++counts.markedBad;
        return;
    }
    const std::string_view location = cell(Column::Location);
    const std::string_view name = cell(Column::Site);
    const std::string_view samples = cell(Column::Samples);
    if (!writableName(location) || !writableName(name) || !writableName(samples)) {
        ++counts.badValue;
        return;
    }
    DirectionRow direction;
    float lat = 0, lon = 0;
    const Cell latCell = numberIn(Column::Lat, lat);
    const Cell lonCell = numberIn(Column::Lon, lon);
    if (latCell == Cell::NotANumber || lonCell == Cell::NotANumber || std::fabs(lat) > 90.0f) {
        ++counts.badValue;
        return;
    }
    direction.hasPosition = latCell == Cell::Number && lonCell == Cell::Number;
    const Cell decCell = numberIn(Column::Dec, direction.declination);
    const Cell incCell = numberIn(Column::Inc, direction.inclination);
    const Cell alphaCell = numberIn(Column::Alpha95, direction.alpha95);
    const bool hasDirection = decCell != Cell::Empty && incCell != Cell::Empty;
    if (hasDirection && (decCell == Cell::NotANumber || incCell == Cell::NotANumber ||
                         alphaCell == Cell::NotANumber || std::fabs(direction.inclination) > 90.0f)) {
        ++counts.badValue;
        return;
    }
    direction.site = siteOf(all, location, name);
    SiteRows& site = all.sites[direction.site];
    if (direction.hasPosition && !site.hasPosition) {
        site.hasPosition = true;
        site.lat = lat;
        site.lon = lon;
    }
    if (!hasDirection) {
        ++counts.withoutDirection;
        return;
    }
    direction.lat = lat;
    direction.lon = lon;
    direction.hasAlpha95 = alphaCell == Cell::Number;
    direction.tilt = tiltOf(cell(Column::Tilt), plainRoutes);
    direction.hasVgp = !cell(Column::VgpLat).empty();
    direction.component = cell(Column::Component);
    direction.samples = samples;
    site.hasTiltCorrected = site.hasTiltCorrected || direction.tilt == Tilt::TiltCorrected;
    const std::size_t index = all.rows.size();
    if (site.last == noIndex)
        site.first = index;
    else
        all.rows[site.last].next = index;
    site.last = index;
    all.rows.push_back(direction);
}

// The rows of one site looked at for its site means; kept from site to
// site, so that the import of a million rows makes no lists for each.
struct SiteChoice {
    std::vector<std::size_t> rows;             // those in the chosen coordinates, in table order
    std::vector<std::string_view> components;  // in the order they first appear
    std::vector<std::size_t> taken;            // one row for each site mean
};

// The site means of one site: one per component, in the order the
// components first appear; a row without a component joins the first.
// Of each component's rows the first with a VGP is taken, else its first.
void takeRows(const Sites& all, const SiteRows& site, Tilt chosen, ImportCounts& counts, SiteChoice& choice)
{
    choice.rows.clear();
    choice.components.clear();
    choice.taken.clear();
    for (std::size_t k = site.first; k != noIndex; k = all.rows[k].next) {
        const DirectionRow& row = all.rows[k];
        if (row.tilt != Tilt::Unmarked && row.tilt != chosen) {
            ++counts.otherTilt;
            continue;
        }
        choice.rows.push_back(k);
        if (!row.component.empty() &&
            std::find(choice.components.begin(), choice.components.end(), row.component) == choice.components.end())
            choice.components.push_back(row.component);
    }
    if (choice.rows.empty())
        return;
    const std::size_t groups = std::max<std::size_t>(choice.components.size(), 1);
    for (std::size_t g = 0; g < groups; ++g) {
        const auto inGroup = [&](std::size_t k) {
            const std::string_view component = all.rows[k].component;
            return (g == 0 && component.empty()) || (g < choice.components.size() && component == choice.components[g]);
        };
        std::size_t first = noIndex, withVgp = noIndex;
        long members = 0;
        for (std::size_t k : choice.rows) {
            if (!inGroup(k))
                continue;
            ++members;
            if (first == noIndex)
                first = k;
            if (withVgp == noIndex && all.rows[k].hasVgp)
                withVgp = k;
        }
        choice.taken.push_back(withVgp == noIndex ? first : withVgp);
        counts.repeated += members - 1;
    }
}

ImportedMean meanOf(const DirectionRow& row, const SiteRows& site, ImportCounts& counts)
{
    ImportedMean mean;
    mean.declination = row.declination;
    mean.inclination = row.inclination;
    mean.alpha95 = row.hasAlpha95 ? row.alpha95 : 0.0f;
    counts.meansWithoutAlpha95 += !row.hasAlpha95;
    mean.samples = sampleListOf(row.samples);
    if (mean.samples.empty()) {
        mean.samples = site.name;
        ++counts.meansNamedBySite;
    }
    return mean;
}

// A location's sites in parts of at most 96 site means, a site never split.
void addCollections(std::string_view location, std::vector<ImportedSite> sites,
                    std::vector<ImportedCollection>& collections)
{
    std::vector<ImportedCollection> parts(1);
    std::size_t means = 0;
    for (std::size_t k = 0; k < sites.size(); ++k) {
        ImportedSite& site = sites[k];
        if (means > 0 && means + site.means.size() > siteMeansPerCollection) {
            parts.emplace_back();
            means = 0;
        }
        if (means == 0) // every site has a mean
            parts.back().sites.reserve(std::min(siteMeansPerCollection, sites.size() - k));
        means += site.means.size();
        parts.back().sites.push_back(std::move(site));
    }
    for (std::size_t k = 0; k < parts.size(); ++k) {
        parts[k].title = std::string(location);
        if (parts.size() > 1)
            parts[k].title += " " + std::to_string(k + 1) + "/" + std::to_string(parts.size());
        collections.push_back(std::move(parts[k]));
    }
}

std::string siteLabel(const Sites& all, const SiteRows& site)
{
    const std::string_view location = all.locations[site.locationIndex];
    return std::string(site.name) + (location.empty() ? "" : " (" + std::string(location) + ")");
}

} // namespace

ImportedTable chooseSiteMeans(const TableText& table, TiltChoice tilt, bool plainRoutes)
{
    const ColumnPlaces places = columnPlaces(table);
    ImportedTable imported;
    ImportCounts& counts = imported.counts;
    Sites all;
    // A site takes a few hundred bytes of a table or more, a row a hundred
    // or more: room made at once, so that the slots are not made again and
    // the rows and sites not copied as they grow; of the rows and sites
    // only the room they take is touched.
    makeSiteSlots(all, table.bytes.size() / 256);
    all.rows.reserve(table.bytes.size() / 128);
    all.sites.reserve(table.bytes.size() / 256);
    TableRows rows = rowsOf(table, plainRoutes);
    TableRow row;
    while (nextRow(rows, row)) {
        ++counts.rowsRead;
        takeRow(row, places, all, counts, plainRoutes);
    }
    if (counts.rowsRead == 0)
        stopRun("A tabela não tem linhas de dados depois dos nomes das colunas", table.fileName, table.headerLine);

    SiteChoice choice;
    std::vector<std::vector<ImportedSite>> byLocation(all.locations.size());
    std::vector<std::size_t> directedSites(all.locations.size());
    for (const SiteRows& site : all.sites)
        directedSites[site.locationIndex] += site.first != noIndex;
    for (std::size_t k = 0; k < all.locations.size(); ++k)
        byLocation[k].reserve(directedSites[k]);
    for (const SiteRows& site : all.sites) {
        if (site.first == noIndex)
            continue;
        const bool tiltCorrected = tilt == TiltChoice::TiltCorrected ||
                                   (tilt == TiltChoice::EachSite && site.hasTiltCorrected);
        takeRows(all, site, tiltCorrected ? Tilt::TiltCorrected : Tilt::Geographic, counts, choice);
        const std::vector<std::size_t>& taken = choice.taken;
        if (taken.empty())
            continue;
        const DirectionRow& first = all.rows[taken.front()];
        if (!first.hasPosition && !site.hasPosition) {
            if (counts.sitesWithoutPosition.size() < namedSitesWithoutPosition)
                counts.sitesWithoutPosition.push_back(siteLabel(all, site));
            ++counts.sitesWithoutPositionCount;
            continue;
        }
        ImportedSite written;
        written.name = std::string(site.name);
        written.tiltCorrected = tiltCorrected;
        written.lat = first.hasPosition ? first.lat : site.lat;
        written.lon = first.hasPosition ? first.lon : site.lon;
        written.means.reserve(taken.size());
        for (std::size_t k : taken)
            written.means.push_back(meanOf(all.rows[k], site, counts));
        counts.siteMeans += static_cast<long>(written.means.size());
        ++(tiltCorrected ? counts.tiltCorrectedSites : counts.geographicSites);
        byLocation[site.locationIndex].push_back(std::move(written));
    }
    for (std::size_t k = 0; k < all.locations.size(); ++k) {
        if (!byLocation[k].empty())
            addCollections(all.locations[k], std::move(byLocation[k]), imported.collections);
    }
    return imported;
}

} // namespace talvoren
