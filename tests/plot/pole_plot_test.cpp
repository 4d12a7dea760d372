#include "plot/pole_plot.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <bit>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "datafile/records.h"
#include "platform/display.h"
#include "plot/projection_memo.h"
#include "plot/entry_list.h"
#include "plot/plot_trail.h"
#include "poles/site_pole.h"
#include "small_text_picture.h"
#include "test_routines.h"

namespace talvoren {
namespace {

// Everything left of the entry list, which begins at pixel x 352.
constexpr int plotAreaRightPx = 351;

struct Pixel {
    int x = 0;
    int y = 0;
};

Pixel pixelOfPoint(ScreenPoint p) { return {pixelOf(p.x), pixelOf(p.y)}; }

// The 7 by 5 pixels around (cx, cy), one string per pixel row.
std::vector<std::string> symbolWindow(const Display& display, Pixel centre)
{
    std::vector<std::string> rows;
    for (int dy = -2; dy <= 2; ++dy) {
        std::string row;
        for (int dx = -3; dx <= 3; ++dx)
            row += pixelAt(display, centre.x + dx, centre.y + dy) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

const std::vector<std::string> northSymbol{".......", "..###..", ".#####.", "..###..", "......."};
const std::vector<std::string> southSymbol{".......", "..###..", ".#...#.", "..###..", "......."};

std::vector<Pixel> litPixels(const Display& display, int x0, int y0, int x1, int y1)
{
    std::vector<Pixel> lit;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (pixelAt(display, x, y))
                lit.push_back({x, y});
    return lit;
}

bool near(Pixel a, Pixel b, int radius) { return std::abs(a.x - b.x) <= radius && std::abs(a.y - b.y) <= radius; }

// Checks that a line from one point to another was drawn in the given style:
// one pixel per step along the longer axis from the end with the smaller x,
// bit 15 of the style for the first step. Which pixel a slanted line takes
// across its axis is the display's choice, so each step looks at the pixel
// nearest the ideal line and its two neighbours across. Steps near the
// points of `skip` (symbols, a meeting line) are not looked at.
void expectStyledLine(const Display& display, ScreenPoint from, ScreenPoint to, std::uint16_t style,
                      const std::vector<Pixel>& skip, const char* what)
{
    Pixel a = pixelOfPoint(from);
    Pixel b = pixelOfPoint(to);
    if (b.x < a.x)
        std::swap(a, b);
    const int dx = b.x - a.x;
    const int dy = b.y - a.y;
    const bool alongX = std::abs(dx) >= std::abs(dy);
    const int steps = std::max(std::abs(dx), std::abs(dy));
    int looked = 0;
    for (int k = 0; k <= steps; ++k) {
        const double t = steps == 0 ? 0 : static_cast<double>(k) / steps;
        Pixel ideal = alongX ? Pixel{a.x + k, static_cast<int>(std::lround(a.y + t * dy))}
                             : Pixel{static_cast<int>(std::lround(a.x + t * dx)), a.y + (dy < 0 ? -k : k)};
        if (std::any_of(skip.begin(), skip.end(), [&](Pixel s) { return near(ideal, s, 4); }))
            continue;
        bool lit = false;
        for (int across = -1; across <= 1; ++across)
            lit = lit || (alongX ? pixelAt(display, ideal.x, ideal.y + across)
                                 : pixelAt(display, ideal.x + across, ideal.y));
        const bool expected = ((style >> (15 - k % 16)) & 1) != 0;
        EXPECT_EQ(lit, expected) << what << ": step " << k << " at (" << ideal.x << ", " << ideal.y << ")";
        ++looked;
    }
    EXPECT_GT(looked, 8) << what << ": too few steps left to judge the style";
}

// Whether every lit pixel of the plot area belongs to one of the symbols.
bool onlySymbolsDrawn(const Display& display, const std::vector<Pixel>& symbols)
{
    for (Pixel p : litPixels(display, 0, 0, plotAreaRightPx, screenHeightPx - 1))
        if (std::none_of(symbols.begin(), symbols.end(), [&](Pixel s) { return near(p, s, 2); }))
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// Screen set-up

struct PlotScreenTest : ::testing::Test {
    std::unique_ptr<Display> owned = std::make_unique<Display>();
    Display& display = *owned;
};

TEST_F(PlotScreenTest, TicksStandWhereTheAnglesPutThem)
{
    setUpPlotScreen(display, "", "");
    for (int x : {92, 139, 180, 221, 268}) {
        for (int y = 73; y <= 79; ++y)
            EXPECT_TRUE(pixelAt(display, x, y)) << x << ", " << y;
        EXPECT_FALSE(pixelAt(display, x, 72)) << x;
        EXPECT_FALSE(pixelAt(display, x, 80)) << x;
    }
    for (int y : {113, 93, 76, 59, 39}) {
        for (int x = 175; x <= 185; ++x)
            EXPECT_TRUE(pixelAt(display, x, y)) << x << ", " << y;
        EXPECT_FALSE(pixelAt(display, 174, y)) << y;
        EXPECT_FALSE(pixelAt(display, 186, y)) << y;
    }
}

TEST_F(PlotScreenTest, FrameTouchesThePlotEdgesAndEdgeTicksCrossThem)
{
    setUpPlotScreen(display, "", "");
    auto onEdgeTick = [](Pixel p) {
        return (p.y == 76 && (p.x <= 33 || p.x >= 327)) || (p.x == 180 && (p.y <= 15 || p.y >= 137));
    };
    int left = screenWidthPx, right = -1, top = screenHeightPx, bottom = -1;
    for (Pixel p : litPixels(display, 0, 8, plotAreaRightPx, 159)) {
        if (onEdgeTick(p))
            continue;
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    EXPECT_EQ(left, 28);
    EXPECT_EQ(right, 332);
    EXPECT_EQ(top, 12);
    EXPECT_EQ(bottom, 140);
    for (Pixel p : {Pixel{28, 76}, Pixel{332, 76}, Pixel{180, 12}, Pixel{180, 140}})
        EXPECT_TRUE(pixelAt(display, p.x, p.y)) << p.x << ", " << p.y;
    for (int x = 23; x <= 33; ++x)
        EXPECT_TRUE(pixelAt(display, x, 76) && pixelAt(display, x + 304, 76)) << x;
    for (int y = 9; y <= 15; ++y)
        EXPECT_TRUE(pixelAt(display, 180, y) && pixelAt(display, 180, y + 128)) << y;
}

// At the finish the notice of the rewrite takes both prompt rows: the first
// holds it, the second is left blank.
TEST_F(PlotScreenTest, RewriteProgressReplacesBothPrompts)
{
    setUpPlotScreen(display, "COLECAO A", "GRUPO 2");
    showRewriteProgress(display);
    const std::string expected =
        "COLECAO A   GRUPO 2\n" + std::string(21, '\n') + "Copiando os resultados...\n" + "\n\n";
    EXPECT_EQ(textRecordDump(display), expected);
    for (int x = 0; x < screenWidthPx; ++x)
        EXPECT_FALSE(pixelAt(display, x, 8 * 23 + 3)) << x; // a blank row: row 24 holds no glyph
}

TEST_F(PlotScreenTest, TitleAndPromptsAreTheOnlyText)
{
    setPixel(display, 500, 100, 1);
    setUpPlotScreen(display, "COLECAO A", "GRUPO 2");
    EXPECT_TRUE(display.graphics);
    EXPECT_FALSE(pixelAt(display, 500, 100)) << "the screen is cleared first";
    const std::string expected = "COLECAO A   GRUPO 2\n" + std::string(21, '\n') + std::string(markPrompt) + "\n" +
                                 std::string(commandPrompt) + "\n\n";
    EXPECT_EQ(textRecordDump(display), expected);
}

// The title is printed as three items: one that does not fit the rest of
// the row starts on the next row whole.
TEST_F(PlotScreenTest, TitleItemThatDoesNotFitStartsTheNextRow)
{
    const std::string longTitle(78, 'T');
    setUpPlotScreen(display, longTitle, "GRUPO");
    const std::string dump = textRecordDump(display);
    EXPECT_EQ(dump.substr(0, dump.find('\n', 80) + 1), longTitle + "\n   GRUPO\n");
}

// Titles long enough to run into row 23: the prompt rows are blanked
// before the prompts, as on any other screen.
TEST_F(PlotScreenTest, TitlesThatRunIntoThePromptRowsAreBlankedThere)
{
    const std::string longTitle(22 * textColumns + 70, 'T');
    setUpPlotScreen(display, longTitle, "GRUPO");
    const std::string dump = textRecordDump(display);
    std::size_t rowStart = 0;
    for (int row = 1; row < 23; ++row)
        rowStart = dump.find('\n', rowStart) + 1;
    EXPECT_EQ(dump.substr(rowStart), std::string(markPrompt) + "\n" + std::string(commandPrompt) + "\n\n");
    // Column 75 of row 23 held a letter of the second title.
    for (int y = 8 * 22; y < 8 * 23; ++y)
        for (int x = 8 * 74; x < 8 * 75; ++x)
            EXPECT_FALSE(pixelAt(display, x, y)) << x << ", " << y;
}

TEST_F(PlotScreenTest, PromptLinesReplaceWhatRowsTwentyThreeAndFourHeld)
{
    graphicsMode(display);
    moveTextCursor(display, 24, 60);
    printText(display, "RESTO", LineEnd::Stay);
    setPixel(display, 639, 176, 1);
    setPixel(display, 639, 191, 1);
    printPromptLines(display);
    EXPECT_FALSE(pixelAt(display, 639, 176));
    EXPECT_FALSE(pixelAt(display, 639, 191));
    const std::string dump = textRecordDump(display);
    EXPECT_EQ(dump, std::string(22, '\n') + std::string(markPrompt) + "\n" + std::string(commandPrompt) + "\n\n");
}

// Titles in row 1, to its last column and past it, and into the prompt
// rows: the whole model (pixels, afterglow, text record, cursor) ends as the
// plain routes leave it, from a screen that held something else, and again
// for the next collection over the first.
TEST_F(PlotScreenTest, EveryTitleLeavesTheScreenThePlainRoutesLeave)
{
    struct Case {
        std::string title1;
        std::string title2;
    };
    const Case cases[] = {
        {"", ""},
        {"COLECAO A", "GRUPO 2"},
        {"Cole\xc3\xa7\xc3\xa3o de Tacaratu", "Derrames bas\xc3\xa1lticos"}, // two bytes, one cell
        {std::string(40, 'A'), std::string(37, 'B')},                             // row 1 to its last column
        {std::string(40, 'A'), std::string(38, 'B')},                             // one past it
        {std::string(78, 'T'), "GRUPO"},
        {std::string(80, 'T'), ""},
        {"", std::string(77, 'G')},
        {std::string(22 * textColumns + 70, 'T'), "GRUPO"}, // into the prompt rows
    };
    const auto screenWithContent = [](bool plainRoutes) {
        auto display = std::make_unique<Display>();
        display->plainRoutes = plainRoutes;
        for (int y = 0; y < screenHeightPx; y += 3)
            for (int x = y % 5; x < screenWidthPx; x += 7)
                setPixel(*display, x, y, 1);
        moveTextCursor(*display, 12, 30);
        printText(*display, "TEXTO ANTERIOR", LineEnd::Stay);
        return display;
    };
    for (const Case& c : cases) {
        auto quick = screenWithContent(false);
        auto plain = screenWithContent(true);
        for (int collection = 1; collection <= 2; ++collection) {
            setUpPlotScreen(*quick, c.title1, c.title2);
            setUpPlotScreen(*plain, c.title1, c.title2);
            const std::string what = c.title1.substr(0, 12) + " / " + c.title2.substr(0, 12) + ", collection " +
                                     std::to_string(collection);
            ASSERT_EQ(quick->pixels, plain->pixels) << what;
            ASSERT_EQ(quick->afterglow, plain->afterglow) << what;
            ASSERT_EQ(textRecordDump(*quick), textRecordDump(*plain)) << what;
            ASSERT_EQ(quick->textRecord, plain->textRecord) << what;
            EXPECT_EQ(quick->cursorRow, plain->cursorRow) << what;
            EXPECT_EQ(quick->cursorColumn, plain->cursorColumn) << what;
            EXPECT_TRUE(quick->graphics) << what;
        }
    }
}

// ---------------------------------------------------------------------------
// Projection, symbol and equator point

TEST(ScreenPointOf, FoldsBothHemispheresOntoOneDisk)
{
    struct Case {
        float lon;
        float lat;
        Pixel expected;
    };
    // The poles fall on the centre, the equator on the frame; latitudes 60
    // and 30 on the radii that the ticks mark.
    const Case cases[] = {
        {0, 90, {180, 76}},   {123.4f, -90, {180, 76}}, {90, 0, {332, 76}},  {270, 0, {28, 76}},
        {0, 0, {180, 12}},    {180, 0, {180, 140}},     {0, 60, {180, 59}},  {0, -60, {180, 59}},
        {180, 30, {180, 113}}, {90, -60, {221, 76}},    {270, 30, {92, 76}}, {360, 30, {180, 39}},
    };
    for (const Case& c : cases) {
        const Pixel p = pixelOfPoint(screenPointOf(c.lon, c.lat));
        EXPECT_EQ(p.x, c.expected.x) << "lon " << c.lon << " lat " << c.lat;
        EXPECT_EQ(p.y, c.expected.y) << "lon " << c.lon << " lat " << c.lat;
    }
}

TEST(PoleSymbol, NorthIsAFilledOvalAndSouthAnOpenRingThatClearsItsMiddle)
{
    struct Case {
        float lat;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {45, {".......", "..###..", "#######", "..###..", "......."}},
        {0, {".......", "..###..", "#######", "..###..", "......."}},
        {-0.1f, {".......", "..###..", "##...##", "..###..", "......."}},
        {-90, {".......", "..###..", "##...##", "..###..", "......."}},
    };
    for (const Case& c : cases) {
        auto display = std::make_unique<Display>();
        drawLine(*display, {177, 50}, {183, 50}); // a line through the middle
        drawPoleSymbol(*display, {180, 50}, c.lat);
        EXPECT_EQ(symbolWindow(*display, {180, 50}), c.expected) << "lat " << c.lat;
    }
}

TEST(EquatorPoint, LiesOnTheFrameAtTheMeanLongitudeOfTheShorterArc)
{
    struct Case {
        float lon;
        float previousLon;
        Pixel expected;
    };
    const Case cases[] = {
        {10, 350, {180, 12}},  {350, 10, {180, 12}}, {80, 280, {180, 12}}, {300, 60, {180, 12}},
        {0, 180, {332, 76}},   {170, 10, {332, 76}}, {90, 270, {180, 140}}, {240, 120, {180, 140}},
        {190, 350, {28, 76}},  {0, 0, {180, 12}},
    };
    for (const Case& c : cases) {
        const Pixel p = pixelOfPoint(equatorPoint(c.lon, c.previousLon));
        EXPECT_EQ(p.x, c.expected.x) << c.lon << " after " << c.previousLon;
        EXPECT_EQ(p.y, c.expected.y) << c.lon << " after " << c.previousLon;
    }
}

// ---------------------------------------------------------------------------
// Drawing entries

struct PlotEntryTest : ::testing::Test {
    std::unique_ptr<Display> owned = std::make_unique<Display>();
    Display& display = *owned;
    std::string siteName = "5";
    PlotTrail trail;
    EntryTable table;

    // Adds an entry of the current site, as the record reader does, and draws it.
    ScreenPoint plot(float lon, float lat)
    {
        const int n = ++table.count;
        PoleEntry& entry = table.entries[static_cast<std::size_t>(n)];
        entry.entryName = siteName;
        entry.poleLon = lon;
        entry.poleLat = lat;
        entry.siteAlpha95 = 3;
        plotEntry(display, trail, table, n);
        return screenPointOf(lon, lat);
    }
};

TEST_F(PlotEntryTest, PoleAtEitherGeographicPoleIsDrawnAtTheCentre)
{
    plot(0, 90);
    EXPECT_EQ(symbolWindow(display, {180, 76}), northSymbol);
    EXPECT_TRUE(onlySymbolsDrawn(display, {{180, 76}}));

    auto south = std::make_unique<Display>();
    PlotTrail freshTrail;
    table.entries[1].poleLat = -90;
    plotEntry(*south, freshTrail, table, 1);
    EXPECT_EQ(symbolWindow(*south, {180, 76}), southSymbol);
}

// Site "5", alpha95 3, no sample list (one sample), as the first entry.
TEST_F(PlotEntryTest, LabelIsDrawnInTheList)
{
    plot(0, 90);
    testing::PixelSet list;
    for (Pixel p : litPixels(display, plotAreaRightPx + 1, 0, screenWidthPx - 1, screenHeightPx - 1))
        list.insert({p.x, p.y});
    EXPECT_EQ(list, testing::smallTextPicture("5      3       1", 4, 90));
}

TEST_F(PlotEntryTest, EquatorPoleIsDrawnOnTheFrame)
{
    plot(90, 0);
    EXPECT_EQ(symbolWindow(display, {332, 76}), northSymbol);
}

TEST_F(PlotEntryTest, OppositeHemispheresGoOutToTheFrameSparseThenBackDotted)
{
    const ScreenPoint first = plot(0, 45);
    const ScreenPoint second = plot(90, -45);
    const ScreenPoint equator = equatorPoint(90, 0);
    const std::vector<Pixel> skip{pixelOfPoint(first), pixelOfPoint(second), pixelOfPoint(equator)};
    expectStyledLine(display, first, equator, sparseStyle, skip, "out to the frame");
    expectStyledLine(display, equator, second, dottedStyle, skip, "back in");
    EXPECT_EQ(symbolWindow(display, pixelOfPoint(first)), northSymbol);
    EXPECT_EQ(symbolWindow(display, pixelOfPoint(second)), southSymbol);
}

TEST_F(PlotEntryTest, PathBetween350And10CrossesTheTopOfTheFrame)
{
    const ScreenPoint first = plot(350, 10);
    const ScreenPoint second = plot(10, -10);
    const ScreenPoint top = equatorPoint(10, 350);
    EXPECT_EQ(pixelOfPoint(top).x, 180);
    EXPECT_EQ(pixelOfPoint(top).y, 12);
    const std::vector<Pixel> skip{pixelOfPoint(first), pixelOfPoint(second), {180, 12}};
    expectStyledLine(display, first, top, sparseStyle, skip, "out to the frame");
    expectStyledLine(display, top, second, dottedStyle, skip, "back in");
    EXPECT_FALSE(litPixels(display, 179, 11, 181, 13).empty()) << "the path reaches the top of the frame";
    EXPECT_TRUE(litPixels(display, 0, 0, plotAreaRightPx, 10).empty()) << "and goes no further";
}

// A latitude of 0 times any other is 0: the two are joined straight.
TEST_F(PlotEntryTest, EquatorPoleNextToASouthernPoleIsJoinedByOneDottedLine)
{
    const ScreenPoint first = plot(0, -45);
    const ScreenPoint second = plot(90, 0);
    expectStyledLine(display, first, second, dottedStyle, {pixelOfPoint(first), pixelOfPoint(second)}, "straight");
    const Pixel equator = pixelOfPoint(equatorPoint(90, 0));
    EXPECT_TRUE(litPixels(display, equator.x - 3, equator.y - 3, equator.x + 3, equator.y + 3).empty());
}

TEST_F(PlotEntryTest, OnlySuccessiveEntriesOfOneSiteAreJoined)
{
    struct Case {
        bool newSiteRecord; // a SIT record came between the two entries
        const char* secondSite;
        bool joined;
    };
    const Case cases[] = {
        {true, "5", false}, // the first entry after a site record, same number
        {true, "6", false}, // a new site
        {false, "6", false}, // another site's entry before it
        {false, "5", true},
    };
    for (const Case& c : cases) {
        display = Display{};
        trail = PlotTrail{};
        siteName = "5";
        table = EntryTable{};

        const ScreenPoint first = plot(0, 45);
        siteName = c.secondSite;
        if (c.newSiteRecord)
            startSite(trail);
        const ScreenPoint second = plot(90, 30);
        const std::vector<Pixel> symbols{pixelOfPoint(first), pixelOfPoint(second)};
        if (c.joined) {
            expectStyledLine(display, first, second, dottedStyle, symbols, "joined");
        } else {
            EXPECT_TRUE(onlySymbolsDrawn(display, symbols)) << c.secondSite << " " << c.newSiteRecord;
            EXPECT_EQ(symbolWindow(display, symbols[0]), northSymbol);
            EXPECT_EQ(symbolWindow(display, symbols[1]), northSymbol);
        }
        EXPECT_FALSE(trail.firstOfSite);
    }
}

// A line that leaves or reaches a southern pole crosses the middle of its
// ring; both symbols are drawn again over the line, so both rings stay open.
TEST_F(PlotEntryTest, SouthernRingsStayOpenUnderTheJoiningLine)
{
    const ScreenPoint first = plot(0, -45);
    const ScreenPoint second = plot(90, -30);
    expectStyledLine(display, first, second, dottedStyle, {pixelOfPoint(first), pixelOfPoint(second)}, "joined");
    for (ScreenPoint point : {first, second}) {
        const Pixel c = pixelOfPoint(point);
        for (int dx = -1; dx <= 1; ++dx)
            EXPECT_FALSE(pixelAt(display, c.x + dx, c.y)) << "middle of the ring at " << c.x << ", " << c.y;
        for (auto [dx, dy] : {std::pair{-1, -1}, {0, -1}, {1, -1}, {-2, 0}, {2, 0}, {-1, 1}, {0, 1}, {1, 1}})
            EXPECT_TRUE(pixelAt(display, c.x + dx, c.y + dy)) << "ring at " << c.x << ", " << c.y;
    }
}

TEST_F(PlotEntryTest, DrawnEntryBecomesThePreviousEntry)
{
    plot(123.4f, -56.7f);
    EXPECT_EQ(trail.previousName, "5");
    EXPECT_EQ(trail.previousLon, 123.4f);
    EXPECT_EQ(trail.previousLat, -56.7f);
    const ScreenPoint p = screenPointOf(123.4f, -56.7f);
    EXPECT_EQ(trail.previousPoint.x, p.x);
    EXPECT_EQ(trail.previousPoint.y, p.y);
}

// After a drop the reader remembers the last kept entry (entry 0, empty,
// when there is none); the point stays that of the last entry drawn.
TEST_F(PlotEntryTest, DropRemembersTheLastKeptEntryAndKeepsThePoint)
{
    const ScreenPoint first = plot(0, 45);
    table.entries[2] = table.entries[1];
    table.entries[2].poleLat = -50; // the dropped entry's slot, count stays 1
    rememberPreviousEntry(trail, table, table.count);
    EXPECT_EQ(trail.previousLat, 45);

    const ScreenPoint second = plot(90, 30);
    expectStyledLine(display, first, second, dottedStyle, {pixelOfPoint(first), pixelOfPoint(second)},
                     "joined across the drop");

    rememberPreviousEntry(trail, table, 0);
    EXPECT_EQ(trail.previousName, "");
    EXPECT_EQ(trail.previousLon, 0);
    EXPECT_EQ(trail.previousLat, 0);
    EXPECT_EQ(trail.previousPoint.x, second.x);
    EXPECT_EQ(trail.previousPoint.y, second.y);
}

// The projection remembers its terms by the bits of the rounded positions;
// every point is the one the formula gives, whatever was asked before it.
TEST(ScreenPointOf, IsTheProjectionOfEveryTenthOfADegree)
{
    const auto projected = [](float lonDeg, float latDeg) {
        const double colatitudeRad = (90.0 - std::fabs(static_cast<double>(latDeg))) * static_cast<double>(RAD);
        const float r = static_cast<float>(std::tan(colatitudeRad / 2));
        const double lonRad = static_cast<double>(lonDeg) * static_cast<double>(RAD);
        const auto u = static_cast<double>(static_cast<float>(static_cast<double>(r) * std::sin(lonRad)));
        const auto v = static_cast<double>(static_cast<float>(static_cast<double>(r) * std::cos(lonRad)));
        return ScreenPoint{static_cast<float>(152 * u + 180), static_cast<float>(-64 * v + 76)};
    };
    std::size_t differences = 0;
    // One memo for every point, as a run holds one: a slot met by many
    // positions must still give each its own terms.
    const auto memo = std::make_unique<ProjectionMemo>();
    const auto check = [&](float lon, float lat) {
        const ScreenPoint expected = projected(lon, lat);
        for (ProjectionMemo* route : {static_cast<ProjectionMemo*>(nullptr), memo.get()}) {
            const ScreenPoint got = screenPointOf(lon, lat, route);
            if ((std::bit_cast<std::uint32_t>(got.x) != std::bit_cast<std::uint32_t>(expected.x) ||
                 std::bit_cast<std::uint32_t>(got.y) != std::bit_cast<std::uint32_t>(expected.y)) &&
                ++differences <= 5)
                ADD_FAILURE() << lon << ", " << lat << (route == nullptr ? " worked out" : " remembered");
        }
    };
    // Every latitude with longitudes that step through all slots, twice.
    for (int pass = 0; pass < 2; ++pass)
        for (int lat = -900; lat <= 900; ++lat)
            for (int lon = (lat * 7) % 13; lon <= 3600; lon += 13)
                check(static_cast<float>(lon) / 10.0f, static_cast<float>(lat) / 10.0f);
    // Values that are no tenths, and the signs of zero.
    for (const float value : {0.0f, -0.0f, 1e-30f, 89.99999f, -89.99999f, 359.99997f, 12.345678f})
        for (const float other : {0.0f, -0.0f, 45.0f, -45.0f})
            check(value, other), check(other, value);
    EXPECT_EQ(differences, 0u);
}

} // namespace
} // namespace talvoren
