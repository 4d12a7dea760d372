#include "plot/mean_report.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/display.h"
#include "plot/pole_plot.h"
#include "poles/mean_pole.h"
#include "poles/site_pole.h"
#include "text/number_text.h"

// The report of the first mean on text rows 19 to 22 under the plot. It
// waits for one key and hands it back: the selection loop treats that key as
// its next command, so the user can go straight on from the report.

namespace talvoren {

namespace {

constexpr std::string_view anglePattern = "####.#";
constexpr std::string_view statisticPattern = "####.####";
constexpr int reportRow = 19;
constexpr int reportRowCount = 4;
// The report's columns; the entry list starts further right and stays.
constexpr std::size_t reportWidth = 43;

// An angle of the mean (radians) as the report shows it, in degrees.
std::string angleText(float angleRad, bool plainRoutes)
{
    const float degrees = static_cast<float>(static_cast<double>(angleRad) * static_cast<double>(DEG));
    return patternNumberText(degrees, anglePattern, plainRoutes);
}

void printReport(Display& display, const MeanPole& mean)
{
    const bool plain = display.plainRoutes;
    moveTextCursor(display, reportRow, 1);
    printText(display, "Polo medio:", LineEnd::Stay);
    printText(display, angleText(mean.meanLon, plain), LineEnd::Stay);
    printText(display, angleText(mean.meanLat, plain), LineEnd::NewLine);
    printText(display, "Alfa 95=", LineEnd::Stay);
    printText(display, angleText(mean.meanA95, plain), LineEnd::NewLine);
    printText(display, "R=", LineEnd::Stay);
    printText(display, patternNumberText(mean.resultantLength, statisticPattern, plain), LineEnd::NewLine);
    printText(display, "K=", LineEnd::Stay);
    printText(display, patternNumberText(mean.fisherK, statisticPattern, plain), LineEnd::NewLine);
}

std::string waitForKey(Display& display)
{
    std::string key;
    while (key.empty()) {
        key = pollKey(display);
    }
    return key;
}

void clearReport(Display& display)
{
    moveTextCursor(display, reportRow, 1);
    const std::string blanks(reportWidth, ' ');
    for (int row = 0; row < reportRowCount; ++row) {
        printText(display, blanks, LineEnd::NewLine);
    }
}

} // namespace

std::string showMeanReport(Display& display, const MeanPole& mean)
{
    printReport(display, mean);
    // The prompt rows stay blank while the report waits for its key.
    blankPromptRows(display);
    const std::string key = waitForKey(display);
    clearReport(display);
    printPromptLines(display);
    return key;
}

} // namespace talvoren
