#include "export/table_export.h"

#include <array>
#include <charconv>

#include "export/site_pole_rows.h"

namespace talvoren {

namespace {

constexpr const char* csvHeader = "collection,collection_group,site,site_lat,site_lon,dec,inc,alpha95,"
                                  "n_samples,samples,vgp_lat,vgp_lon,polarity";

constexpr std::array<const char*, 15> magicColumns = {
    "site",        "location",     "samples",      "lat",     "lon",
    "dir_dec",     "dir_inc",      "dir_alpha95",  "dir_n_samples", "dir_polarity",
    "vgp_lat",     "vgp_lon",      "result_type",  "method_codes",  "software_packages",
};

void writeCsvRow(std::ostream& out, const SitePoleRow& row)
{
    out << csvField(row.collection) << ',' << csvField(row.collectionGroup) << ',' << csvField(row.site) << ','
        << shortestNumberText(row.siteLat) << ',' << shortestNumberText(row.siteLon) << ','
        << shortestNumberText(row.declination) << ',' << shortestNumberText(row.inclination) << ','
        << shortestNumberText(row.alpha95) << ',' << row.sampleCount << ',' << csvField(row.samples) << ','
        << shortestNumberText(row.vgpLat) << ',' << shortestNumberText(row.vgpLon) << ','
        << polarityCode(row.vgpLat) << "\r\n";
}

// Tabs and line ends would split a MagIC cell; they become blanks.
std::string magicCell(const std::string& text)
{
    std::string cell = text;
    for (char& c : cell) {
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    }
    return cell;
}

std::string magicSampleNames(const std::string& samples)
{
    std::string names;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = samples.find(',', start);
        names += samples.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (comma == std::string::npos)
            return magicCell(names);
        names += " : ";
        start = comma + 1;
    }
}

// MagIC keeps longitudes east from 0 to 360.
float magicLongitude(float signedLon) { return signedLon < 0 ? signedLon + 360.0f : signedLon; }

void writeMagicRow(std::ostream& out, const SitePoleRow& row)
{
    out << magicCell(row.site) << '\t' << magicCell(row.collection) << '\t' << magicSampleNames(row.samples) << '\t'
        << shortestNumberText(row.siteLat) << '\t' << shortestNumberText(magicLongitude(row.siteLon)) << '\t'
        << shortestNumberText(row.declination) << '\t' << shortestNumberText(row.inclination) << '\t'
        << shortestNumberText(row.alpha95) << '\t' << row.sampleCount << '\t' << polarityCode(row.vgpLat) << '\t'
        << shortestNumberText(row.vgpLat) << '\t' << shortestNumberText(row.vgpLon) << '\t' << "i" << '\t'
        << "DE-VGP" << '\t' << "talvoren " << TALVOREN_VERSION << '\n';
}

} // namespace

std::string shortestNumberText(float value)
{
    std::array<char, 32> buffer{};
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

std::string csvField(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string field = "\"";
    for (char c : text) {
        if (c == '"')
            field += '"';
        field += c;
    }
    return field + "\"";
}

void writeSitePoleTable(FieldScanner& scanner, TableFormat format, std::ostream& out)
{
    if (format == TableFormat::Csv) {
        out << csvHeader << "\r\n";
        readSitePoleRows(scanner, [&out](const SitePoleRow& row) { writeCsvRow(out, row); });
        return;
    }
    out << "tab\tsites\n";
    for (std::size_t k = 0; k < magicColumns.size(); ++k)
        out << (k > 0 ? "\t" : "") << magicColumns[k];
    out << '\n';
    readSitePoleRows(scanner, [&out](const SitePoleRow& row) { writeMagicRow(out, row); });
}

} // namespace talvoren
