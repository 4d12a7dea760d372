#include "export/table_export.h"

#include <array>
#include <charconv>
#include <memory>
#include <optional>
#include <string_view>

#include "datafile/field_scanner.h"
#include "export/site_pole_rows.h"
#include "export/text_encoding.h"
#include "poles/pole_confidence.h"
#include "text/shortest_text.h"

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

// What the rows of one table share: the memo of the confidence figures, the
// switch that sends every number to std::to_chars, and the row's buffer. The
// row is built in that one buffer and written at once: an export of a
// million site means writes a million rows.
struct RowWriting {
    PoleConfidenceMemo* memo;
    bool plainRoutes;
    std::string line;
    // The cells of the collection of the last row, and the COL record that
    // titles it: the titles change only with that record, and a collection
    // has tens of site means.
    int collectionRecord = -1;
    std::string collectionCells;
};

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

void appendCount(std::string& line, int count)
{
    char digits[16];
    line.append(digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, count).ptr - digits));
}

// What a text holds that a table must know of, one look at each byte: a
// character that makes a CSV field quoted, one that would split a MagIC
// cell, a byte outside ASCII (the text may need converting to UTF-8).
enum ByteClass : unsigned char { csvQuoted = 1, magicSplit = 2, notAscii = 4 };

constexpr std::array<unsigned char, 256> byteClasses = [] {
    std::array<unsigned char, 256> classes{};
    for (unsigned char c : {',', '"', '\r', '\n'})
        classes[c] |= csvQuoted;
    for (unsigned char c : {'\t', '\r', '\n'})
        classes[c] |= magicSplit;
    for (std::size_t c = 0x80; c < 256; ++c)
        classes[c] |= notAscii;
    return classes;
}();

unsigned char classesOf(std::string_view text)
{
    unsigned char classes = 0;
    for (char c : text)
        classes = static_cast<unsigned char>(classes | byteClasses[static_cast<unsigned char>(c)]);
    return classes;
}

// Quoted when it holds a comma, a double quote, CR or LF, with its double
// quotes doubled.
void appendCsvText(std::string& line, std::string_view text, unsigned char classes)
{
    if ((classes & csvQuoted) == 0) {
        line.append(text);
        return;
    }
    line += '"';
    for (std::size_t quote = text.find('"'); quote != std::string_view::npos; quote = text.find('"')) {
        line.append(text.substr(0, quote + 1)); // up to the quote, and then the quote again
        line += '"';
        text.remove_prefix(quote + 1);
    }
    line.append(text);
    line += '"';
}

// Tables are UTF-8 whatever the data file was written in. Most texts are
// ASCII, their own UTF-8, and go into the row as they are.
void appendCsvField(std::string& line, const std::string& dataText)
{
    const unsigned char classes = classesOf(dataText);
    if ((classes & notAscii) == 0) {
        appendCsvText(line, dataText, classes);
        return;
    }
    const std::string utf8 = utf8Text(dataText);
    appendCsvText(line, utf8, classesOf(utf8));
}

void appendNumber(RowWriting& writing, float value)
{
    appendShortestText(writing.line, value, writing.plainRoutes);
}

// The cells of the row's collection, made by make when they are not those of
// the last row's COL record (every time with the plain routes).
template <typename Make>
const std::string& collectionCells(RowWriting& writing, const SitePoleRow& row, const Make& make)
{
    if (writing.plainRoutes || row.collectionRecord != writing.collectionRecord) {
        writing.collectionRecord = row.collectionRecord;
        writing.collectionCells.clear();
        make(writing.collectionCells);
    }
    return writing.collectionCells;
}

void writeCsvRow(std::ostream& out, const SitePoleRow& row, RowWriting& writing)
{
    std::string& line = writing.line;
    line.clear();
    line += collectionCells(writing, row, [&row](std::string& cells) {
        appendCsvField(cells, row.collection);
        cells += ',';
        appendCsvField(cells, row.collectionGroup);
        cells += ',';
    });
    appendCsvField(line, row.site);
    for (float value : {row.siteLat, row.siteLon, row.declination, row.inclination, row.alpha95}) {
        line += ',';
        appendNumber(writing, value);
    }
    line += ',';
    appendCount(line, row.sampleCount);
    line += ',';
    appendCsvField(line, row.samples);
    for (float value : {row.vgpLat, row.vgpLon}) {
        line += ',';
        appendNumber(writing, value);
    }
    line += ',';
    line += polarityCode(row.vgpLat);
    appendConfidence(line, row, ',', writing.memo);
    line += ',';
    appendCsvField(line, row.siteNumber);
    line += "\r\n";
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
}

// Tabs and line ends would split a MagIC cell; they become blanks.
void appendMagicCell(std::string& line, const std::string& dataText)
{
    const unsigned char classes = classesOf(dataText);
    if ((classes & (magicSplit | notAscii)) == 0) {
        line += dataText;
        return;
    }
    const std::size_t start = line.size();
    line += utf8Text(dataText);
    for (std::size_t k = start; k < line.size(); ++k) {
        if ((byteClasses[static_cast<unsigned char>(line[k])] & magicSplit) != 0)
            line[k] = ' ';
    }
}

// The sample names with " : " between them.
void appendMagicSampleNames(std::string& line, const std::string& samples)
{
    std::string names;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = samples.find(',', start);
        names.append(samples, start, comma == std::string::npos ? std::string::npos : comma - start);
        if (comma == std::string::npos) {
            appendMagicCell(line, names);
            return;
        }
        names += " : ";
        start = comma + 1;
    }
}

void writeMagicRow(std::ostream& out, const SitePoleRow& row, RowWriting& writing)
{
    std::string& line = writing.line;
    line.clear();
    appendMagicCell(line, row.site);
    line += '\t';
    line += collectionCells(writing, row, [&row](std::string& cells) {
        appendMagicCell(cells, row.collection);
        cells += '\t';
    });
    appendMagicSampleNames(line, row.samples);
    for (float value : {row.siteLat, magicLongitude(row.siteLon), row.declination, row.inclination, row.alpha95}) {
        line += '\t';
        appendNumber(writing, value);
    }
    line += '\t';
    appendCount(line, row.sampleCount);
    line += '\t';
    line += polarityCode(row.vgpLat);
    for (float value : {row.vgpLat, row.vgpLon}) {
        line += '\t';
        appendNumber(writing, value);
    }
    line += "\ti\tDE-VGP\ttalvoren " TALVOREN_VERSION;
    appendConfidence(line, row, '\t', writing.memo);
    line += '\t';
    appendMagicCell(line, row.siteNumber);
    line += '\n';
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
}

} // namespace

std::string magicCell(const std::string& dataText)
{
    std::string cell;
    appendMagicCell(cell, dataText);
    return cell;
}

// MagIC keeps longitudes east from 0 to 360.
float magicLongitude(float signedLon) { return signedLon < 0 ? signedLon + 360.0f : signedLon; }

// The figures and pictures that other exports make take no short route.
std::string shortestNumberText(float value)
{
    std::string text;
    appendShortestText(text, value, true);
    return text;
}

std::string csvField(const std::string& text)
{
    std::string field;
    appendCsvText(field, text, classesOf(text));
    return field;
}

void writeSitePoleTable(FieldScanner& scanner, TableFormat format, std::ostream& out)
{
    // The figures of each inclination are remembered unless the scanner is
    // to take the plain routes.
    const std::unique_ptr<PoleConfidenceMemo> memo =
        scanner.plainRoutes ? nullptr : std::make_unique<PoleConfidenceMemo>();
    RowWriting writing{memo.get(), scanner.plainRoutes, {}, -1, {}};
    if (format == TableFormat::Csv) {
        out << csvHeader << "\r\n";
        readSitePoleRows(scanner, JoinInfo::Without,
                         [&out, &writing](const SitePoleRow& row) { writeCsvRow(out, row, writing); });
        return;
    }
    out << "tab\tsites\n";
    for (std::size_t k = 0; k < magicColumns.size(); ++k)
        out << (k > 0 ? "\t" : "") << magicColumns[k];
    out << '\n';
    readSitePoleRows(scanner, JoinInfo::Without,
                     [&out, &writing](const SitePoleRow& row) { writeMagicRow(out, row, writing); });
}

} // namespace talvoren
