#include "export/table_export.h"

#include <array>
#include <charconv>
#include <memory>
#include <optional>

#include "datafile/field_scanner.h"
#include "export/site_pole_rows.h"
#include "export/text_encoding.h"
#include "poles/pole_confidence.h"

namespace talvoren {

namespace {

constexpr const char* csvHeader = "collection,collection_group,site,site_lat,site_lon,dec,inc,alpha95,"
                                  "n_samples,samples,vgp_lat,vgp_lon,polarity,paleolat,vgp_dp,vgp_dm,site_number";

constexpr std::array<const char*, 19> magicColumns = {
    "site",        "location",     "samples",      "lat",     "lon",
    "dir_dec",     "dir_inc",      "dir_alpha95",  "dir_n_samples", "dir_polarity",
    "vgp_lat",     "vgp_lon",      "result_type",  "method_codes",  "software_packages",
    "paleolat",    "vgp_dp",       "vgp_dm",       "site_number",
};

void appendShortest(std::string& line, float value)
{
    std::array<char, 32> buffer{};
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    line.append(buffer.data(), result.ptr);
}

// The paleolatitude, dp and dm of the row's direction, each after the
// separator; empty cells where they are not defined.
void appendConfidence(std::string& line, const SitePoleRow& row, char separator, PoleConfidenceMemo* memo)
{
    const std::optional<PoleConfidence> confidence = poleConfidenceOf(row.inclination, row.alpha95, memo);
    for (double PoleConfidence::*figure : {&PoleConfidence::paleolat, &PoleConfidence::dp, &PoleConfidence::dm}) {
        line += separator;
        if (confidence)
            appendTenths(line, tenthsAwayFromZero((*confidence).*figure));
    }
}

bool needsQuotes(const std::string& text)
{
    for (char c : text) {
        if (c == ',' || c == '"' || c == '\r' || c == '\n')
            return true;
    }
    return false;
}

// Tables are UTF-8 whatever the data file was written in. Most texts are
// ASCII, their own UTF-8: one look at each byte tells both that and whether
// the field needs quotes, and a million rows make no copies.
void appendCsvField(std::string& line, const std::string& dataText)
{
    bool quotes = false;
    unsigned char highBits = 0;
    for (char c : dataText) {
        quotes = quotes || c == ',' || c == '"' || c == '\r' || c == '\n';
        highBits = static_cast<unsigned char>(highBits | (static_cast<unsigned char>(c) & 0x80u));
    }
    if (highBits != 0)
        line += csvField(utf8Text(dataText));
    else if (quotes)
        line += csvField(dataText);
    else
        line += dataText;
}

// The row is built in one reused buffer and written at once: an export of a
// million site means writes a million rows.
void writeCsvRow(std::ostream& out, const SitePoleRow& row, std::string& line, PoleConfidenceMemo* memo)
{
    line.clear();
    appendCsvField(line, row.collection);
    line += ',';
    appendCsvField(line, row.collectionGroup);
    line += ',';
    appendCsvField(line, row.site);
    for (float value : {row.siteLat, row.siteLon, row.declination, row.inclination, row.alpha95}) {
        line += ',';
        appendShortest(line, value);
    }
    line += ',';
    line += std::to_string(row.sampleCount);
    line += ',';
    appendCsvField(line, row.samples);
    for (float value : {row.vgpLat, row.vgpLon}) {
        line += ',';
        appendShortest(line, value);
    }
    line += ',';
    line += polarityCode(row.vgpLat);
    appendConfidence(line, row, ',', memo);
    line += ',';
    appendCsvField(line, row.siteNumber);
    line += "\r\n";
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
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

void writeMagicRow(std::ostream& out, const SitePoleRow& row, std::string& confidence, PoleConfidenceMemo* memo)
{
    confidence.clear();
    appendConfidence(confidence, row, '\t', memo);
    out << magicCell(row.site) << '\t' << magicCell(row.collection) << '\t' << magicSampleNames(row.samples) << '\t'
        << shortestNumberText(row.siteLat) << '\t' << shortestNumberText(magicLongitude(row.siteLon)) << '\t'
        << shortestNumberText(row.declination) << '\t' << shortestNumberText(row.inclination) << '\t'
        << shortestNumberText(row.alpha95) << '\t' << row.sampleCount << '\t' << polarityCode(row.vgpLat) << '\t'
        << shortestNumberText(row.vgpLat) << '\t' << shortestNumberText(row.vgpLon) << '\t' << "i" << '\t'
        << "DE-VGP" << '\t' << "talvoren " << TALVOREN_VERSION << confidence << '\t' << magicCell(row.siteNumber)
        << '\n';
}

} // namespace

// Tabs and line ends would split a MagIC cell; they become blanks. The cell
// is UTF-8 whatever the data file was written in.
std::string magicCell(const std::string& dataText)
{
    std::string cell = utf8Text(dataText);
    for (char& c : cell) {
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    }
    return cell;
}

// MagIC keeps longitudes east from 0 to 360.
float magicLongitude(float signedLon) { return signedLon < 0 ? signedLon + 360.0f : signedLon; }

std::string shortestNumberText(float value)
{
    std::string text;
    appendShortest(text, value);
    return text;
}

void appendTenths(std::string& text, long tenths)
{
    if (tenths < 0)
        text += '-';
    const unsigned long magnitude = tenths < 0 ? 0ul - static_cast<unsigned long>(tenths) : static_cast<unsigned long>(tenths);
    std::array<char, 24> digits{};
    const auto whole = std::to_chars(digits.data(), digits.data() + digits.size(), magnitude / 10);
    text.append(digits.data(), whole.ptr);
    if (magnitude % 10 != 0) {
        text += '.';
        text += static_cast<char>('0' + magnitude % 10);
    }
}

std::string csvField(const std::string& text)
{
    if (!needsQuotes(text))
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
    // The figures of each inclination are remembered unless the scanner is
    // to take the plain routes.
    const std::unique_ptr<PoleConfidenceMemo> memo =
        scanner.plainRoutes ? nullptr : std::make_unique<PoleConfidenceMemo>();
    if (format == TableFormat::Csv) {
        out << csvHeader << "\r\n";
        std::string line;
        readSitePoleRows(scanner, JoinInfo::Without,
                         [&out, &line, &memo](const SitePoleRow& row) { writeCsvRow(out, row, line, memo.get()); });
        return;
    }
    out << "tab\tsites\n";
    for (std::size_t k = 0; k < magicColumns.size(); ++k)
        out << (k > 0 ? "\t" : "") << magicColumns[k];
    out << '\n';
    std::string confidence;
    readSitePoleRows(scanner, JoinInfo::Without,
                     [&out, &confidence, &memo](const SitePoleRow& row) {
                         writeMagicRow(out, row, confidence, memo.get());
                     });
}

} // namespace talvoren
