#include "plot/pole_plot.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "datafile/records.h"
#include "platform/code_page_850.h"
#include "plot/entry_list.h"
#include "plot/join_path.h"
#include "plot/plot_trail.h"
#include "plot/projection_memo.h"
#include "poles/site_pole.h"

namespace talvoren {

namespace {

// The plot window spans text columns 4 to 42 and rows 2 to 18, each border
// in the middle of its cell; world coordinates u and v run from -1 to 1
// across it, v upwards.
constexpr double xScale = 152;  // half the width, 332 - 28
constexpr double xCentre = 180;
constexpr double yScale = -64;  // half the height, 12 - 140
constexpr double yCentre = 76;
constexpr int frameRadiusPx = 152;
constexpr int symbolRadiusPx = 2;
constexpr float axisTickHalfLength = 3;   // across the horizontal axis
constexpr float centreTickHalfWidth = 5;  // across the vertical axis

float screenX(double u) { return static_cast<float>(xScale * u + xCentre); }
float screenY(double v) { return static_cast<float>(yScale * v + yCentre); }

void drawAxisTicks(Display& display)
{
    const float yCentreF = static_cast<float>(yCentre);
    const float xCentreF = static_cast<float>(xCentre);
    const std::array<float, 5> offsets = axisTickOffsets();
    for (float offset : offsets) {
        const float x = screenX(static_cast<double>(offset));
        drawLine(display, {x, yCentreF - axisTickHalfLength}, {x, yCentreF + axisTickHalfLength});
    }
    for (float offset : offsets) {
        // The vertical axis points up while screen y grows downwards.
        const float y = screenY(static_cast<double>(offset));
        drawLine(display, {xCentreF - centreTickHalfWidth, y}, {xCentreF + centreTickHalfWidth, y});
    }
}

void drawEdgeTicks(Display& display)
{
    drawLine(display, {23, 76}, {33, 76});
    drawLine(display, {327, 76}, {337, 76});
    drawLine(display, {180, 137}, {180, 143});
    drawLine(display, {180, 9}, {180, 15});
}

void joinToPrevious(Display& display, const PlotTrail& trail, const PoleEntry& entry, ScreenPoint p)
{
    switch (joinPathOf(trail, entry.entryName, entry.poleLat)) {
    case JoinPath::None:
        break;
    case JoinPath::Direct:
        drawLine(display, trail.previousPoint, p, 1, dottedStyle);
        break;
    case JoinPath::OverFrame: {
        // Out to the equator at the mean longitude and back in.
        const ScreenPoint equator = equatorPoint(entry.poleLon, trail.previousLon);
        drawLine(display, trail.previousPoint, equator, 1, sparseStyle);
        drawLine(display, equator, p, 1, dottedStyle);
        break;
    }
    }
}

} // namespace

void blankPromptRows(Display& display)
{
    static constexpr std::array<char, 2 * textColumns> blanks = [] {
        std::array<char, 2 * textColumns> row{};
        row.fill(' ');
        return row;
    }();
    moveTextCursor(display, 23, 1);
    printText(display, std::string_view(blanks.data(), blanks.size()), LineEnd::Stay);
}

namespace {

// Both prompts, over what rows 23 and 24 hold.
void printPrompts(Display& display)
{
    moveTextCursor(display, 23, 1);
    printText(display, markPrompt, LineEnd::NewLine);
    moveTextCursor(display, 24, 1);
    printText(display, commandPrompt, LineEnd::Stay);
}

} // namespace

void printPromptLines(Display& display)
{
    blankPromptRows(display);
    printPrompts(display);
}

void showRewriteProgress(Display& display)
{
    blankPromptRows(display);
    moveTextCursor(display, 23, 1);
    printText(display, "Copiando os resultados...", LineEnd::NewLine);
}

void setUpPlotScreen(Display& display, const std::string& title1, const std::string& title2)
{
    // Switching to graphics clears the screen and puts the cursor at row 1,
    // column 1: a second clear would change nothing.
    graphicsMode(display);
    // Three items, so that one that does not fit the rest of the row starts
    // on the next row by itself. The font is code page 850: a title written
    // in UTF-8 is drawn in it, one cell per character.
    printText(display, screenTextOf(title1), LineEnd::Stay);
    printText(display, "   ", LineEnd::Stay);
    printText(display, screenTextOf(title2), LineEnd::NewLine);
    // The screen was just cleared: rows 23 and 24 are blank already unless
    // the titles ran into them (the cursor is on the row after the titles).
    if (display.cursorRow > 23)
        blankPromptRows(display);
    printPrompts(display);
    drawCircle(display, {static_cast<float>(xCentre), static_cast<float>(yCentre)}, frameRadiusPx, 1);
    drawAxisTicks(display);
    drawEdgeTicks(display);
    drawListHeader(display);
}

namespace {

// The two terms of the projection, each of one argument alone.
float projectedRadius(float absLatDeg)
{
    const double colatitudeRad = (90.0 - static_cast<double>(absLatDeg)) * static_cast<double>(RAD);
    return static_cast<float>(std::tan(colatitudeRad / 2));
}

LongitudeSlot longitudeTerms(float lonDeg)
{
    const double lonRad = static_cast<double>(lonDeg) * static_cast<double>(RAD);
    return LongitudeSlot{0, std::sin(lonRad), std::cos(lonRad)};
}

WorldPoint worldPointFrom(float radius, const LongitudeSlot& lon)
{
    return {static_cast<float>(static_cast<double>(radius) * lon.sinLon),
            static_cast<float>(static_cast<double>(radius) * lon.cosLon)};
}

} // namespace

WorldPoint worldPointOf(float lonDeg, float latDeg, ProjectionMemo* memo)
{
    // Both hemispheres fold onto one disk: the distance from the centre
    // depends on the absolute latitude only.
    const float absLat = std::fabs(latDeg);
    if (memo == nullptr)
        return worldPointFrom(projectedRadius(absLat), longitudeTerms(lonDeg));
    RadiusSlot& radius = memo->radii[directionSlotOf(absLat)];
    if (const std::uint64_t key = directionMemoKeyOf(absLat); radius.key != key)
        radius = RadiusSlot{key, projectedRadius(absLat)};
    LongitudeSlot& lon = memo->longitudes[directionSlotOf(lonDeg)];
    if (const std::uint64_t key = directionMemoKeyOf(lonDeg); lon.key != key) {
        lon = longitudeTerms(lonDeg);
        lon.key = key;
    }
    return worldPointFrom(radius.radius, lon);
}

ScreenPoint screenPointOf(float lonDeg, float latDeg, ProjectionMemo* memo)
{
    const WorldPoint world = worldPointOf(lonDeg, latDeg, memo);
    return {screenX(static_cast<double>(world.u)), screenY(static_cast<double>(world.v))};
}

void drawPoleSymbol(Display& display, ScreenPoint point, float latDeg)
{
    drawCircle(display, point, symbolRadiusPx, 1);
    // The bar fills the ring of a northern pole (latitude 0 counts as
    // northern) and clears the middle of a southern one.
    drawLine(display, {point.x - 1, point.y}, {point.x + 1, point.y}, latDeg >= 0 ? 1 : 0);
}

std::array<float, 5> axisTickOffsets()
{
    std::array<float, 5> offsets{};
    const int anglesDeg[] = {-30, -15, 0, 15, 30};
    for (std::size_t k = 0; k < offsets.size(); ++k)
        offsets[k] = static_cast<float>(std::tan(static_cast<double>(anglesDeg[k]) * static_cast<double>(RAD)));
    return offsets;
}

double equatorLongitude(float lonDeg, float previousLonDeg)
{
    const double lon = static_cast<double>(lonDeg);
    const double previousLon = static_cast<double>(previousLonDeg);
    const double mean = (lon + previousLon) / 2;
    return std::fabs(previousLon - lon) > 180 ? mean - 180 : mean;
}

ScreenPoint equatorPoint(float lonDeg, float previousLonDeg)
{
    const double angleRad = equatorLongitude(lonDeg, previousLonDeg) * static_cast<double>(RAD);
    return {screenX(std::sin(angleRad)), screenY(std::cos(angleRad))};
}

void plotEntry(Display& display, PlotTrail& trail, const EntryTable& table, int n, ProjectionMemo* memo,
               NumberTextCache* numberTexts)
{
    const PoleEntry& entry = table.entries[static_cast<std::size_t>(n)];
    const float lon = entry.poleLon;
    const float lat = entry.poleLat;

    drawEntryLabel(display, entry, n, numberTexts);
    const ScreenPoint p = screenPointOf(lon, lat, memo);
    if (trail.firstOfSite) {
        drawPoleSymbol(display, p, lat);
    } else {
        joinToPrevious(display, trail, entry, p);
        // The symbols go over the lines, whether or not a line was drawn.
        // The symbol at p is drawn here only: drawn before the line as well,
        // it would be written over in every one of its pixels.
        drawPoleSymbol(display, p, lat);
        drawPoleSymbol(display, trail.previousPoint, trail.previousLat);
    }

    followKeptEntry(trail, entry);
    trail.previousPoint = p;
}

void rememberPreviousEntry(PlotTrail& trail, const EntryTable& table, int n)
{
    // previousPoint is left alone: after a dropped entry it still holds the
    // point of the last entry drawn, and plotEntry sets it for a drawn one.
    rememberPreviousPole(trail, table.entries[static_cast<std::size_t>(n)]);
}

} // namespace talvoren
