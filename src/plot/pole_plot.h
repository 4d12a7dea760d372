#pragma once
// The polar plot of the collection's poles: the screen layout with its title,
// prompts, frame and ticks; the projection that folds both hemispheres onto
// one disk; the pole symbol; and the drawing of each kept entry with the
// dotted lines that join successive poles of one site.

#include <array>
#include <string>

#include "platform/display.h"

namespace talvoren {

struct PlotTrail;
struct EntryTable;
struct ProjectionMemo;
struct NumberTextCache;

inline constexpr std::uint16_t dottedStyle = 0x5555;
inline constexpr std::uint16_t sparseStyle = 0x8888;

// The two prompt lines of the plot screen, printed again after a mean report.
inline constexpr std::string_view markPrompt = "Mude as marcas (x) usando <ENTER> e as teclas de flechas";
inline constexpr std::string_view commandPrompt = "(M)edia  (G)rava   (N)ormal   (R)everso   (T)udo   (F)im";
// Blanks text rows 23 and 24; the cursor then waits after column 80 of row
// 24 and nothing scrolls.
void blankPromptRows(Display& display);
// Blanks text rows 23 and 24 and prints both prompts there.
void printPromptLines(Display& display);
// Blanks text rows 23 and 24 and tells there that the results are being
// written into the data file.
void showRewriteProgress(Display& display);

void setUpPlotScreen(Display& display, const std::string& title1, const std::string& title2);
// The polar stereographic projection of a pole in degrees, both hemispheres
// folded onto one disk: u and v from -1 to 1, v upwards, longitude 0 up and
// 90 to the right; single precision, for the screen and the figures alike.
// Its terms come from the memo when one is given, worked out afresh without.
struct WorldPoint {
    float u = 0;
    float v = 0;
};
WorldPoint worldPointOf(float lonDeg, float latDeg, ProjectionMemo* memo = nullptr);
// The projection on the screen: x = 152 u + 180, y = -64 v + 76.
ScreenPoint screenPointOf(float lonDeg, float latDeg, ProjectionMemo* memo = nullptr);
void drawPoleSymbol(Display& display, ScreenPoint point, float latDeg);
// The ticks on both axes, at 0, 15 and 30 degrees either way: their
// distances from the centre in frame radii, tan 15 and tan 30 being the
// projected radii of latitudes 60 and 30. The figures draw the same ticks.
std::array<float, 5> axisTickOffsets();
// The mean longitude of two poles across the shorter arc, in degrees (350
// and 10 give 0): a join between the hemispheres goes out to the frame there.
double equatorLongitude(float lonDeg, float previousLonDeg);
ScreenPoint equatorPoint(float lonDeg, float previousLonDeg);
// Draws entry n of the table, just added and kept, then remembers it; the
// label's number texts through numberTexts when one is given.
void plotEntry(Display& display, PlotTrail& trail, const EntryTable& table, int n,
               ProjectionMemo* memo = nullptr, NumberTextCache* numberTexts = nullptr);
void rememberPreviousEntry(PlotTrail& trail, const EntryTable& table, int n);

} // namespace talvoren
