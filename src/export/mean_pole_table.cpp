/*
 * Writes the header of the chosen format, then turns each mean-pole row handed over by
 * readSitePoleRows into one line of the output. Rows arrive when the COL record after them is
 * read, or at the end of the data, so their collection is settled by the time they are written.
 * Both formats take their A95 envelope from a95EnvelopeOf: CSV gives it columns of its own, MagIC
 * words it into the description.
 */
#include "export/mean_pole_table.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include "export/site_pole_rows.h"
#include "platform/code_page_850.h"
#include "poles/pole_confidence.h"
#include "text/shortest_text.h"

namespace talvoren {

namespace {

// writeCsvRow fills these 16 columns by position, so a change of order or number here must be made
// there too.
constexpr const char* csvHeader = "collection,collection_group,site,site_lat,site_lon,mean_lon,mean_lat,"
                                  "mean_alpha95,second_lon,second_lat,second_alpha95,n_entries,entries,"
                                  "a95_min,a95_max,a95_in_envelope";

// The order is that of the cells in writeMagicRow, which are matched to these names by position
// alone.
constexpr std::array<const char*, 13> magicColumns = {
    "location", "lat_s",        "lat_n",  "lon_w",       "lon_e",        "pole_lon",          "pole_lat",
    "pole_alpha95", "pole_n_sites", "result_type", "method_codes", "software_packages", "description",
};

// The A95 envelope of Deenen et al. (2011) for N entries, the bounds
// rounded to 0.1 as written, and whether the mean's alpha95, as written,
// lies within them. Nothing for fewer than two entries.
struct A95Envelope {
    std::string min, max;
    bool holdsMean = false;
};

// Eight entries give bounds of about 5.22 and 22.12 before rounding. The mean is judged against
// the rounded bounds, so the verdict agrees with the figures printed beside it.
std::optional<A95Envelope> a95EnvelopeOf(const MeanPoleRow& row)
{
    const int n = entryCountOf(row.entries);
    if (n < 2)
        return std::nullopt;
    A95Envelope envelope;
    const long min = tenthsAwayFromZero(12.0 * std::pow(n, -0.40));
    const long max = tenthsAwayFromZero(82.0 * std::pow(n, -0.63));
    appendTenths(envelope.min, min);
    appendTenths(envelope.max, max);
    // A bound of 91 tenths and an alpha95 written "9.1" are the same double.
    double a95 = 0;
    const auto read = std::from_chars(row.meanA95.data(), row.meanA95.data() + row.meanA95.size(), a95);
    // An alpha95 that cannot be read as a number counts as outside.
    envelope.holdsMean = read.ec == std::errc() && min / 10.0 <= a95 && a95 <= max / 10.0;
    return envelope;
}

void writeCsvRow(std::ostream& out, const MeanPoleRow& row)
{
    std::string line = csvField(utf8Text(row.collection));
    line += ',' + csvField(utf8Text(row.collectionGroup));
    line += ',' + csvField(utf8Text(row.site));
    line += ',' + shortestNumberText(row.siteLat);
    line += ',' + shortestNumberText(row.siteLon);
    // These six are texts already and go out unconverted; longitude comes before latitude here,
    // the reverse of the site's two columns.
    for (const std::string* number :
         {&row.meanLon, &row.meanLat, &row.meanA95, &row.secondLon, &row.secondLat, &row.secondA95})
        line += ',' + *number;
    line += ',' + std::to_string(entryCountOf(row.entries));
    line += ',' + csvField(utf8Text(row.entries));
    // Without an envelope three commas still go out, leaving three empty fields so that the row
    // keeps its 16 columns.
    if (const std::optional<A95Envelope> envelope = a95EnvelopeOf(row))
        line += ',' + envelope->min + ',' + envelope->max + ',' + (envelope->holdsMean ? "yes" : "no");
    else
        line += ",,,";
    out << line << "\r\n";
}

// The entries as a MagIC list, "01 : 03 : 04".
std::string entryWords(const std::string& entries)
{
    std::string words;
    for (char c : entries)
        words += c == ',' ? std::string(" : ") : std::string(1, c);
    return words;
}

// Carries what the MagIC columns have no place for: the second mean, the entries and the envelope.
// A single entry "01" ends the text at "1 entry: 01", since an envelope needs two.
std::string descriptionOf(const MeanPoleRow& row)
{
    std::string text = "second mean: lon " + row.secondLon + ", lat " + row.secondLat + ", alpha95 " +
                       row.secondA95 + "; ";
    if (row.entries.empty())
        return text + "no entries marked";
    const int count = entryCountOf(row.entries);
    text += std::to_string(count) + (count == 1 ? " entry: " : " entries: ") + entryWords(row.entries);
    if (const std::optional<A95Envelope> envelope = a95EnvelopeOf(row))
        text += "; A95 envelope (Deenen et al. 2011) " + envelope->min + " to " + envelope->max + ": alpha95 " +
                (envelope->holdsMean ? "within" : "outside");
    return text;
}

// A mean pole with no COL record after it has hasCollection false and is located by its site's
// name.
void writeMagicRow(std::ostream& out, const MeanPoleRow& row)
{
    // A location needs a name: the collection's title, else the key site's.
    const std::string location = row.hasCollection && !row.collection.empty() ? row.collection : "site " + row.site;
    // The site is a point, so its latitude fills both lat_s and lat_n, and its longitude both
    // lon_w and lon_e.
    const std::string lat = shortestNumberText(row.siteLat);
    const std::string lon = shortestNumberText(magicLongitude(row.siteLon));
    out << magicCell(location) << '\t' << lat << '\t' << lat << '\t' << lon << '\t' << lon << '\t' << row.meanLon
        << '\t' << row.meanLat << '\t' << row.meanA95 << '\t' << entryCountOf(row.entries) << '\t' << "a" << '\t'
        << "DE-FM" << '\t' << "talvoren " << TALVOREN_VERSION << '\t' << magicCell(descriptionOf(row)) << '\n';
}

} // namespace

void writeMeanPoleTable(FieldScanner& scanner, TableFormat format, std::ostream& out)
{
    // The reader calls this sink for every site mean without testing it, as it does the mean-pole
    // sink, so one that does nothing is passed.
    const SitePoleSink noSitePoles = [](const SitePoleRow&) {};
    if (format == TableFormat::Csv) {
        out << csvHeader << "\r\n";
        readSitePoleRows(scanner, JoinInfo::Without, noSitePoles,
                         [&out](const MeanPoleRow& row) { writeCsvRow(out, row); });
        return;
    }
    out << "tab\tlocations\n";
    for (std::size_t k = 0; k < magicColumns.size(); ++k)
        out << (k > 0 ? "\t" : "") << magicColumns[k];
    out << '\n';
    readSitePoleRows(scanner, JoinInfo::Without, noSitePoles,
                     [&out](const MeanPoleRow& row) { writeMagicRow(out, row); });
}

} // namespace talvoren
