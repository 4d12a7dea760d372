/*
 * Turns the site means and saved mean poles of a data file into SVG text, one figure per
 * collection. writeCollectionPlots gathers the rows that readSitePoleRows hands it until the
 * collection number changes, then has collectionSvg build the figure and writeOutputFile store it.
 * collectionSvg passes one string stream through the write helpers, and since SVG paints in
 * document order, the order of those calls decides what covers what. Whatever lies on the disk is
 * placed through projected, so poles, joins, circles and ticks agree. Names and titles from the
 * data file are converted to UTF-8 first and XML-escaped after that.
 */
#include "export/svg_plots.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <sstream>

#include "export/output_file.h"
#include "export/table_export.h"
#include "export/text_encoding.h"
#include "platform/code_page_850.h"
#include "plot/pole_plot.h"

namespace talvoren {

namespace {

// Figure geometry in SVG user units.
constexpr double plotCentreX = 290;
constexpr double plotCentreY = 330;
// The disk spans x 50 to 530 and y 90 to 570, which leaves room for the titles at y 36 and 58
// above it and for the legend from x 580.
constexpr double plotRadius = 240;
constexpr double legendX = 580;
constexpr double figureWidth = 900;
constexpr double symbolRadius = 4.5;
constexpr double meanMarkRadius = 7;
// writeLegend steps its entries by a literal 16, while collectionSvg uses this constant to find
// where that list ends: the two have to stay equal, or the symbol legend runs into the entries or
// drifts away from them.
constexpr double legendRowHeight = 16;

// A position in SVG user units, with y growing downwards.
struct Point {
    double x = 0;
    double y = 0;
};

// The plot's own projection, scaled to the figure.
Point projected(double lonDeg, double latDeg)
{
    const WorldPoint world = worldPointOf(static_cast<float>(lonDeg), static_cast<float>(latDeg));
    // The projection yields a disk of radius 1 with v upwards, hence the minus for y. Longitude 0
    // points straight up, which writeLatitudeCircles relies on.
    return {plotCentreX + plotRadius * static_cast<double>(world.u), plotCentreY - plotRadius * static_cast<double>(world.v)};
}

// Fixed notation with two decimals, so a coordinate never turns up with an exponent.
std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::string pointText(Point p) { return number(p.x) + "," + number(p.y); }

// The circles of latitude 30 and 60 (north and south alike, folded onto
// each other), and the labels of those and of the frame, the equator.
void writeLatitudeCircles(std::ostringstream& svg)
{
    svg << "<g id=\"latitudes\" fill=\"none\" stroke=\"#999999\" stroke-width=\"0.8\" "
           "stroke-dasharray=\"4 4\">\n";
    for (int lat : {30, 60}) {
        // A point on longitude 0 lies straight above the centre, so the difference in y alone is
        // the circle's radius, whatever spacing the projection gives the latitudes.
        const Point top = projected(0, lat);
        svg << "<circle class=\"latitude\" cx=\"" << number(plotCentreX) << "\" cy=\"" << number(plotCentreY)
            << "\" r=\"" << number(plotCentreY - top.y) << "\"/>\n";
    }
    svg << "</g>\n";
    svg << "<g id=\"latitude-labels\" font-size=\"11\" fill=\"#555555\">\n";
    for (int lat : {0, 30, 60}) {
        // Along the 45 degree line, clear of the axis ticks.
        const Point at = projected(45, lat);
        svg << "<text class=\"latitude-label\" x=\"" << number(at.x + 3) << "\" y=\"" << number(at.y - 3)
            << "\">" << lat << "\u00B0</text>\n";
    }
    svg << "</g>\n";
}

void writeFrame(std::ostringstream& svg)
{
    svg << "<g id=\"frame\" fill=\"none\" stroke=\"black\" stroke-width=\"1.2\">\n";
    svg << "<circle cx=\"" << number(plotCentreX) << "\" cy=\"" << number(plotCentreY) << "\" r=\""
        << number(plotRadius) << "\"/>\n";
    // Ticks at the projected radii of latitudes 60 and 30 on both axes, a
    // cross at the centre, and across the frame at the four axis ends.
    for (float tick : axisTickOffsets()) {
        // One offset serves both axes: a vertical stroke 12 units long on the horizontal axis,
        // then a horizontal one at the same distance on the vertical axis.
        double offset = plotRadius * static_cast<double>(tick);
        svg << "<line x1=\"" << number(plotCentreX + offset) << "\" y1=\"" << number(plotCentreY - 6) << "\" x2=\""
            << number(plotCentreX + offset) << "\" y2=\"" << number(plotCentreY + 6) << "\"/>\n";
        svg << "<line x1=\"" << number(plotCentreX - 6) << "\" y1=\"" << number(plotCentreY - offset) << "\" x2=\""
            << number(plotCentreX + 6) << "\" y2=\"" << number(plotCentreY - offset) << "\"/>\n";
    }
    for (int lon : {0, 90, 180, 270}) {
        double d = plotRadius * 0.035;
        // (s, -c) is the outward direction at this longitude in SVG coordinates. The stroke runs d
        // = 240 * 0.035 = 8.4 units to either side of the frame: at longitude 90, from x 521.6 to
        // 538.4 at y 330.
        double s = std::sin(lon * std::numbers::pi / 180), c = std::cos(lon * std::numbers::pi / 180);
        Point edge = projected(lon, 0);
        svg << "<line x1=\"" << number(edge.x - d * s) << "\" y1=\"" << number(edge.y + d * c) << "\" x2=\""
            << number(edge.x + d * s) << "\" y2=\"" << number(edge.y - d * c) << "\"/>\n";
    }
    svg << "</g>\n";
}

void writeJoins(std::ostringstream& svg, const std::vector<SitePoleRow>& rows)
{
    svg << "<g id=\"joins\" fill=\"none\" stroke=\"black\" stroke-width=\"1\">\n";
    for (const SitePoleRow& row : rows) {
        Point to = projected(row.vgpLon, row.vgpLat);
        // The previous position has a meaning only when the row has a join; with JoinPath::None
        // neither branch below uses it.
        Point from = projected(row.previousLon, row.previousLat);
        if (row.join == JoinPath::Direct) {
            svg << "<path class=\"join\" stroke-dasharray=\"2 3\" d=\"M" << pointText(from) << " L" << pointText(to)
                << "\"/>\n";
        } else if (row.join == JoinPath::OverFrame) {
            // The path leaves one hemisphere at the frame and comes back in the other at the same
            // place, as both are folded onto one disk. It is drawn as two legs that share this
            // crossing, the one from the earlier pole with wider gaps than the one to the current
            // pole.
            Point crossing = projected(equatorLongitude(row.vgpLon, row.previousLon), 0);
            svg << "<path class=\"join over-frame\" d=\"M" << pointText(from) << " L" << pointText(crossing)
                << "\" stroke-dasharray=\"1 6\"/>\n";
            svg << "<path class=\"join over-frame\" d=\"M" << pointText(crossing) << " L" << pointText(to)
                << "\" stroke-dasharray=\"2 3\"/>\n";
        }
    }
    svg << "</g>\n";
}

void writeSymbols(std::ostringstream& svg, const std::vector<SitePoleRow>& rows)
{
    svg << "<g id=\"poles\" stroke=\"black\" stroke-width=\"1.2\">\n";
    for (const SitePoleRow& row : rows) {
        Point p = projected(row.vgpLon, row.vgpLat);
        // A latitude of exactly 0 counts as north, the same rule as polarityCode, so figure and
        // table agree.
        bool north = row.vgpLat >= 0;
        svg << "<circle class=\"pole " << (north ? "north" : "south") << "\" cx=\"" << number(p.x) << "\" cy=\""
            << number(p.y) << "\" r=\"" << number(symbolRadius) << "\" fill=\"" << (north ? "black" : "white")
            << "\"><title>" << xmlEscaped("Sítio " + utf8FromDataText(row.site)) << ": polo "
            << shortestNumberText(row.vgpLat) << ", " << shortestNumberText(row.vgpLon) << "</title></circle>\n";
    }
    svg << "</g>\n";
}

// Reads the number at the start of the text and ignores what follows it: "12.5x" gives 12.5.
// from_chars skips no blanks and takes no plus sign, and it leaves value untouched on failure, so
// an empty text gives 0.
double degreesOf(const std::string& text)
{
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The points at an angular distance radiusDeg from (lonDeg, latDeg), all
// around it, on the projection.
std::string smallCirclePath(double lonDeg, double latDeg, double radiusDeg)
{
    const double toRad = std::numbers::pi / 180;
    const double lat = latDeg * toRad;
    const double lon = lonDeg * toRad;
    const double radius = radiusDeg * toRad;
    std::string path;
    // 72 points, 5 degrees apart; bearing 360 is left out because the closing Z draws the last
    // side.
    for (int bearingDeg = 0; bearingDeg < 360; bearingDeg += 5) {
        const double bearing = bearingDeg * toRad;
        // The latitude reached by going radius along a great circle at this bearing, counted from
        // north. From latitude 60 with a radius of 10, bearing 0 gives 70 and bearing 180 gives
        // 50.
        const double pointLat =
            std::asin(std::sin(lat) * std::cos(radius) + std::cos(lat) * std::sin(radius) * std::cos(bearing));
        // atan2 keeps the right quadrant when the circle encloses a geographic pole, where the
        // longitude differs from the centre's by more than 90 degrees. The sum is not brought back
        // into a fixed range before it goes to projected.
        const double pointLon = lon + std::atan2(std::sin(bearing) * std::sin(radius) * std::cos(lat),
                                                 std::cos(radius) - std::sin(lat) * std::sin(pointLat));
        path += path.empty() ? "M" : " L";
        path += pointText(projected(pointLon / toRad, pointLat / toRad));
    }
    return path + " Z";
}

// The mark of a mean pole: a diamond.
std::string diamondPath(Point centre, double size)
{
    // size is half a diagonal: the corners go top, right, bottom, left.
    return "M" + pointText({centre.x, centre.y - size}) + " L" + pointText({centre.x + size, centre.y}) + " L" +
           pointText({centre.x, centre.y + size}) + " L" + pointText({centre.x - size, centre.y}) + " Z";
}

void writeMeanPoles(std::ostringstream& svg, const std::vector<MeanPoleRow>& means)
{
    if (means.empty())
        return;
    svg << "<g id=\"mean-poles\" stroke=\"#b00000\" stroke-width=\"1.5\">\n";
    for (const MeanPoleRow& mean : means) {
        // The numbers serve the drawing only; the tooltip shows the saved texts unchanged. It puts
        // the longitude first, unlike the tooltip of a site pole.
        const double lon = degreesOf(mean.meanLon);
        const double lat = degreesOf(mean.meanLat);
        const bool north = lat >= 0;
        const std::string tooltip = "Polo m\u00E9dio " + mean.meanLon + ", " + mean.meanLat + ", alfa95 " +
                                    mean.meanA95 + " (entradas: " + utf8FromDataText(mean.entries) + ")";
        svg << "<g class=\"mean-pole " << (north ? "north" : "south") << "\"><title>" << xmlEscaped(tooltip)
            << "</title>\n";
        // A circle of 90 degrees or more reaches over the equator into the
        // other hemisphere, folded onto the same disk, and one of 0 or 180
        // is a point: only the tooltip gives such an alpha95.
        const double alpha95 = degreesOf(mean.meanA95);
        if (alpha95 > 0 && alpha95 < 90)
            svg << "<path class=\"alpha95\" fill=\"none\" stroke-dasharray=\"5 2\" d=\""
                << smallCirclePath(lon, lat, alpha95) << "\"/>\n";
        // Drawn after the circle so that the mark stays on top of it.
        svg << "<path class=\"mean-mark\" fill=\"" << (north ? "#b00000" : "white") << "\" d=\""
            << diamondPath(projected(lon, lat), meanMarkRadius) << "\"/>\n";
        svg << "</g>\n";
    }
    svg << "</g>\n";
}

// What the symbols mean, below the list of the entries.
void writeSymbolLegend(std::ostringstream& svg, double top)
{
    svg << "<g id=\"symbol-legend\" font-size=\"12\">\n";
    double y = top;
    for (const bool north : {true, false}) {
        // Text is placed by its baseline, so the symbol sits 4 units higher to look centred on its
        // line.
        svg << "<circle cx=\"" << legendX + 5 << "\" cy=\"" << number(y - 4) << "\" r=\"" << number(symbolRadius)
            << "\" fill=\"" << (north ? "black" : "white") << "\" stroke=\"black\" stroke-width=\"1.2\"/><text x=\""
            << legendX + 18 << "\" y=\"" << number(y) << "\">polo no hemisf\u00E9rio "
            << (north ? "norte" : "sul") << "</text>\n";
        y += legendRowHeight;
    }
    // After the loop y stands on the third row. collectionSvg reserves exactly three rows for this
    // legend, so a further entry needs more height there.
    svg << "<path d=\"" << diamondPath({legendX + 5, y - 4}, meanMarkRadius - 1)
        << "\" fill=\"#b00000\" stroke=\"#b00000\" stroke-width=\"1.5\"/><text x=\"" << legendX + 18
        << "\" y=\"" << number(y) << "\">polo m\u00E9dio salvo e seu c\u00EDrculo de alfa95 (aberto: sul)</text>\n";
    svg << "</g>\n";
}

void writeLegend(std::ostringstream& svg, const std::vector<SitePoleRow>& rows)
{
    svg << "<g id=\"legend\" font-size=\"12\">\n";
    double y = 80;
    svg << "<text x=\"" << legendX << "\" y=\"" << y << "\" font-weight=\"bold\">"
        << "<tspan>Sítio</tspan><tspan x=\"" << legendX + 110 << "\">Alfa95</tspan><tspan x=\"" << legendX + 190
        << "\">Amostras</tspan></text>\n";
    for (const SitePoleRow& row : rows) {
        // The step comes before the row because the heading holds y 80: the first entry stands at
        // 96.
        y += 16;
        svg << "<text x=\"" << legendX << "\" y=\"" << y << "\"><tspan>" << xmlEscaped(utf8FromDataText(row.site))
            << "</tspan><tspan x=\"" << legendX + 110 << "\">" << shortestNumberText(row.alpha95)
            << "</tspan><tspan x=\"" << legendX + 190 << "\">" << row.sampleCount << "</tspan></text>\n";
    }
    svg << "</g>\n";
}

} // namespace

std::string collectionSvg(const std::vector<SitePoleRow>& rows, const std::vector<MeanPoleRow>& means)
{
    // The 80 is the heading's y in writeLegend. With 10 rows the last entry stands at 240 and the
    // symbol legend starts at 276. The figure keeps its height of 630 up to 29 rows; 30 rows need
    // 644.
    const double symbolLegendTop = 80 + legendRowHeight * static_cast<double>(rows.size()) + 36;
    double legendHeight = symbolLegendTop + 3 * legendRowHeight;
    double height = std::max(630.0, legendHeight);
    std::ostringstream svg;
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << figureWidth << "\" height=\"" << height
        << "\" viewBox=\"0 0 " << figureWidth << " " << height
        << "\" font-family=\"DejaVu Sans, Helvetica, Arial, sans-serif\">\n";
    svg << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    // The rows all belong to one collection, so the first one supplies the titles; without rows
    // they stay blank.
    std::string title1 = rows.empty() ? std::string() : rows.front().collection;
    std::string title2 = rows.empty() ? std::string() : rows.front().collectionGroup;
    svg << "<title>" << xmlEscaped(utf8FromDataText(title1)) << "</title>\n";
    svg << "<text x=\"40\" y=\"36\" font-size=\"18\" font-weight=\"bold\">" << xmlEscaped(utf8FromDataText(title1))
        << "</text>\n";
    svg << "<text x=\"40\" y=\"58\" font-size=\"14\">" << xmlEscaped(utf8FromDataText(title2)) << "</text>\n";
    writeLatitudeCircles(svg);
    writeFrame(svg);
    // Joins come before the symbols, whose black or white fill then hides the line ends beneath
    // them; the mean poles go over both.
    writeJoins(svg, rows);
    writeSymbols(svg, rows);
    writeMeanPoles(svg, means);
    writeLegend(svg, rows);
    writeSymbolLegend(svg, symbolLegendTop);
    svg << "</svg>\n";
    return svg.str();
}

std::string collectionFileName(int collectionNumber, const std::string& title)
{
    char prefix[16];
    // At least two digits, so that names sort by number up to 99. The number also keeps
    // collections with equal titles apart.
    std::snprintf(prefix, sizeof prefix, "%02d", collectionNumber);
    std::string name = prefix;
    // A hyphen is only noted here and written before the next character that is kept. Runs
    // therefore shrink to one, none is left at the end, and the number is parted from the title: 3
    // with "Derrames da Serra" gives "03-derrames-da-serra", and an empty title just "03".
    bool hyphenPending = true;
    for (char32_t character : dataTextCharacters(title)) {
        const std::string plain = plainLowerCase(character);
        if (plain == "-") {
            hyphenPending = true;
            continue;
        }
        // A character without a plain form is dropped and does not split the word.
        if (plain.empty())
            continue;
        // The length is checked before appending and includes the number but not ".svg", so the
        // last addition may carry the name slightly past 64.
        if (name.size() >= 64)
            break;
        if (hyphenPending)
            name += '-';
        hyphenPending = false;
        name += plain;
    }
    return name + ".svg";
}

int writeCollectionPlots(FieldScanner& scanner, const std::string& directory, const GuardedFiles& guarded)
{
    std::vector<SitePoleRow> rows;
    std::vector<MeanPoleRow> means;   // of the figure being gathered
    std::vector<MeanPoleRow> waiting; // handed over at their COL record, before its site means
    int written = 0;
    // Writes the gathered figure and empties both lists for the next one. With no rows it does
    // nothing, which covers the call before the first row and a file without site means.
    auto flush = [&]() {
        if (rows.empty())
            return;
        std::string path = directory + "/" + collectionFileName(rows.front().collectionNumber, rows.front().collection);
        writeOutputFile(path, collectionSvg(rows, means), guarded);
        ++written;
        rows.clear();
        means.clear();
    };
    readSitePoleRows(
        scanner, JoinInfo::With,
        [&](const SitePoleRow& row) {
            if (rows.empty() || rows.front().collectionNumber != row.collectionNumber) {
                // This must come before the waiting means are moved over: flush draws the means of
                // the finished collection and then clears that list.
                flush();
                // A figure shows the means whose collection is the COL record
                // that titles it; those of a COL record with no site mean
                // after it are on no figure.
                for (MeanPoleRow& mean : waiting) {
                    // A mean saved for COL record 2 waits here until a site row arrives. If that
                    // row belongs to record 2 the mean joins its figure; if record 3 came first,
                    // it is dropped by the clear below.
                    if (mean.collectionRecord == row.collectionRecord)
                        means.push_back(std::move(mean));
                }
                waiting.clear();
            }
            rows.push_back(row);
        },
        [&](const MeanPoleRow& mean) {
            // A mean with no COL record after it belongs to no collection and is left out of the
            // figures.
            if (mean.hasCollection)
                waiting.push_back(mean);
        });
    // No further row comes to close the last collection, so it is written here.
    flush();
    return written;
}

} // namespace talvoren
