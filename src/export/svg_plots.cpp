#include "export/svg_plots.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "export/output_file.h"
#include "export/table_export.h"
#include "export/text_encoding.h"
#include "plot/pole_plot.h"

namespace talvoren {

namespace {

// Figure geometry in SVG user units.
constexpr double plotCentreX = 290;
constexpr double plotCentreY = 330;
constexpr double plotRadius = 240;
constexpr double legendX = 580;
constexpr double figureWidth = 900;
constexpr double symbolRadius = 4.5;
constexpr double pi = 3.14159265358979323846;

struct Point {
    double x = 0;
    double y = 0;
};

// The plot's own projection, scaled to the figure.
Point projected(double lonDeg, double latDeg)
{
    const WorldPoint world = worldPointOf(static_cast<float>(lonDeg), static_cast<float>(latDeg));
    return {plotCentreX + plotRadius * static_cast<double>(world.u), plotCentreY - plotRadius * static_cast<double>(world.v)};
}

// The point of the frame at the mean longitude of two poles, taken across
// the shorter arc.
Point equatorCrossing(double lonDeg, double previousLonDeg)
{
    double mean = (lonDeg + previousLonDeg) / 2;
    if (std::fabs(previousLonDeg - lonDeg) > 180)
        mean -= 180;
    return projected(mean, 0);
}

std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::string pointText(Point p) { return number(p.x) + "," + number(p.y); }

void writeFrame(std::ostringstream& svg)
{
    svg << "<g id=\"frame\" fill=\"none\" stroke=\"black\" stroke-width=\"1.2\">\n";
    svg << "<circle cx=\"" << number(plotCentreX) << "\" cy=\"" << number(plotCentreY) << "\" r=\""
        << number(plotRadius) << "\"/>\n";
    // Ticks at the projected radii of latitudes 60 and 30 on both axes, a
    // cross at the centre, and across the frame at the four axis ends.
    for (int j : {-30, -15, 0, 15, 30}) {
        double offset = plotRadius * std::tan(j * pi / 180);
        svg << "<line x1=\"" << number(plotCentreX + offset) << "\" y1=\"" << number(plotCentreY - 6) << "\" x2=\""
            << number(plotCentreX + offset) << "\" y2=\"" << number(plotCentreY + 6) << "\"/>\n";
        svg << "<line x1=\"" << number(plotCentreX - 6) << "\" y1=\"" << number(plotCentreY - offset) << "\" x2=\""
            << number(plotCentreX + 6) << "\" y2=\"" << number(plotCentreY - offset) << "\"/>\n";
    }
    for (int lon : {0, 90, 180, 270}) {
        double d = plotRadius * 0.035;
        double s = std::sin(lon * pi / 180), c = std::cos(lon * pi / 180);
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
        Point from = projected(row.previousLon, row.previousLat);
        if (row.join == JoinPath::Direct) {
            svg << "<path class=\"join\" stroke-dasharray=\"2 3\" d=\"M" << pointText(from) << " L" << pointText(to)
                << "\"/>\n";
        } else if (row.join == JoinPath::OverFrame) {
            Point crossing = equatorCrossing(row.vgpLon, row.previousLon);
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
        bool north = row.vgpLat >= 0;
        svg << "<circle class=\"pole " << (north ? "north" : "south") << "\" cx=\"" << number(p.x) << "\" cy=\""
            << number(p.y) << "\" r=\"" << number(symbolRadius) << "\" fill=\"" << (north ? "black" : "white")
            << "\"><title>" << xmlEscaped("Sítio " + utf8FromDataText(row.site)) << ": polo "
            << shortestNumberText(row.vgpLat) << ", " << shortestNumberText(row.vgpLon) << "</title></circle>\n";
    }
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
        y += 16;
        svg << "<text x=\"" << legendX << "\" y=\"" << y << "\"><tspan>" << xmlEscaped(utf8FromDataText(row.site))
            << "</tspan><tspan x=\"" << legendX + 110 << "\">" << shortestNumberText(row.alpha95)
            << "</tspan><tspan x=\"" << legendX + 190 << "\">" << row.sampleCount << "</tspan></text>\n";
    }
    svg << "</g>\n";
}

} // namespace

std::string collectionSvg(const std::vector<SitePoleRow>& rows)
{
    double legendHeight = 100 + 16 * static_cast<double>(rows.size());
    double height = std::max(630.0, legendHeight);
    std::ostringstream svg;
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << figureWidth << "\" height=\"" << height
        << "\" viewBox=\"0 0 " << figureWidth << " " << height
        << "\" font-family=\"DejaVu Sans, Helvetica, Arial, sans-serif\">\n";
    svg << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    std::string title1 = rows.empty() ? std::string() : rows.front().collection;
    std::string title2 = rows.empty() ? std::string() : rows.front().collectionGroup;
    svg << "<title>" << xmlEscaped(utf8FromDataText(title1)) << "</title>\n";
    svg << "<text x=\"40\" y=\"36\" font-size=\"18\" font-weight=\"bold\">" << xmlEscaped(utf8FromDataText(title1))
        << "</text>\n";
    svg << "<text x=\"40\" y=\"58\" font-size=\"14\">" << xmlEscaped(utf8FromDataText(title2)) << "</text>\n";
    writeFrame(svg);
    writeJoins(svg, rows);
    writeSymbols(svg, rows);
    writeLegend(svg, rows);
    svg << "</svg>\n";
    return svg.str();
}

std::string collectionFileName(int collectionNumber, const std::string& title)
{
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%02d", collectionNumber);
    std::string name = prefix;
    bool hyphenPending = true;
    for (char ch : title) {
        auto c = static_cast<unsigned char>(ch);
        bool keep = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!keep) {
            hyphenPending = true;
            continue;
        }
        if (name.size() >= 64)
            break;
        if (hyphenPending)
            name += '-';
        hyphenPending = false;
        name += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return name + ".svg";
}

int writeCollectionPlots(FieldScanner& scanner, const std::string& directory, const GuardedFiles& guarded)
{
    std::vector<SitePoleRow> rows;
    int written = 0;
    auto flush = [&]() {
        if (rows.empty())
            return;
        std::string path = directory + "/" + collectionFileName(rows.front().collectionNumber, rows.front().collection);
        writeOutputFile(path, collectionSvg(rows), guarded);
        ++written;
        rows.clear();
    };
    readSitePoleRows(scanner, JoinInfo::With, [&](const SitePoleRow& row) {
        if (!rows.empty() && rows.front().collectionNumber != row.collectionNumber)
            flush();
        rows.push_back(row);
    });
    flush();
    return written;
}

} // namespace talvoren
