#include "plot/mean_report.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/presenter.h"
#include "plot/pole_plot.h"
#include "poles/mean_pole.h"
#include "test_routines.h"

namespace talvoren {
namespace {

// Hands out scripted keys, one per poll, and keeps the text record as it
// stood at every poll: what the user saw while the report waited.
struct ScriptedKeys : Presenter {
    explicit ScriptedKeys(std::vector<std::string> script) : keys(std::move(script)) {}

    std::string pollKey(Display& display) override
    {
        seen.push_back(textRecordDump(display));
        if (next == keys.size()) {
            ADD_FAILURE() << "the report polled after the last scripted key";
            return "\x1b";
        }
        return keys[next++];
    }

    std::vector<std::string> keys;
    std::size_t next = 0;
    std::vector<std::string> seen;
};

// Rows 1 to 25 of a text record dump; index 0 is unused.
std::vector<std::string> rowsOf(const std::string& dump)
{
    std::vector<std::string> rows{""};
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);) {
        rows.push_back(line);
    }
    rows.resize(textRows + 1);
    return rows;
}

constexpr const char* markPromptText = "Mude as marcas (x) usando <ENTER> e as teclas de flechas";
constexpr const char* commandPromptText = "(M)edia  (G)rava   (N)ormal   (R)everso   (T)udo   (F)im";

struct ReportCase {
    const char* what;
    std::vector<MarkedPole> marked;
    // Rows 19 to 22 while the report waits: each label, then its fields of
    // six ("####.#") or nine ("####.####") characters with nothing between.
    std::vector<std::string> shown;
};

std::ostream& operator<<(std::ostream& out, const ReportCase& c) { return out << c.what; }

class MeanReport : public ::testing::TestWithParam<ReportCase> {};

TEST_P(MeanReport, ShowsTheFirstMeanUntilAKeyThenPutsThePromptsBack)
{
    const ReportCase& c = GetParam();
    Display display;
    graphicsMode(display);
    printPromptLines(display);
    auto keys = std::make_unique<ScriptedKeys>(std::vector<std::string>{"", "", "g"});
    display.presenter = keys.get();

    const std::string key = showMeanReport(display, computeMeanPole(c.marked, -23.5f, -46.6f));

    EXPECT_EQ(key, "g");
    ASSERT_EQ(keys->seen.size(), 3u);
    for (const std::string& dump : keys->seen) {
        const std::vector<std::string> rows = rowsOf(dump);
        for (int row = 19; row <= 22; ++row) {
            EXPECT_EQ(rows[static_cast<std::size_t>(row)], c.shown[static_cast<std::size_t>(row - 19)])
                << "row " << row;
        }
        EXPECT_EQ(rows[23], "");
        EXPECT_EQ(rows[24], "");
    }
    const std::vector<std::string> after = rowsOf(textRecordDump(display));
    for (int row = 19; row <= 22; ++row) {
        EXPECT_EQ(after[static_cast<std::size_t>(row)], "") << "row " << row;
    }
    EXPECT_EQ(after[23], markPromptText);
    EXPECT_EQ(after[24], commandPromptText);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MeanReport,
    ::testing::Values(
        // K = 1E7 needs eight integer places: the overflow form with "%".
        ReportCase{"no marked entry",
                   {},
                   {"Polo medio:   0.0   0.0", "Alfa 95=  87.1", "R=   0.0000", "K=%10000000.0000"}},
        ReportCase{"one marked entry",
                   {{123.4f, 45.3f, 5.3f}},
                   {"Polo medio: 123.4  45.3", "Alfa 95=   5.3", "R=   1.0000", "K=%100000.0000"}},
        ReportCase{"two marked entries",
                   {{0.0f, 0.0f, 5.3f}, {20.0f, 0.0f, 5.3f}},
                   {"Polo medio:  10.0   0.0", "Alfa 95=  45.0", "R=   1.9696", "K=  32.9115"}}));

// The report clears only columns 1 to 43 of its rows: the entry list to the
// right stays as it was, and no glyph of the report is left behind.
TEST(MeanReportClearing, LeavesTheEntryListAndNoResidue)
{
    Display display;
    graphicsMode(display);
    const std::string listPart = "x  1 1200";
    const std::string row19 = std::string(43, ' ') + listPart;
    moveTextCursor(display, 19, 1);
    printText(display, row19, LineEnd::NewLine);
    auto keys = std::make_unique<ScriptedKeys>(std::vector<std::string>{std::string("\0H", 2)});
    display.presenter = keys.get();

    const std::string key = showMeanReport(display, computeMeanPole({{123.4f, 45.3f, 5.3f}}, 0.0f, 0.0f));

    EXPECT_EQ(key, extendedKey(scanUp));
    ASSERT_EQ(keys->seen.size(), 1u);
    EXPECT_EQ(rowsOf(keys->seen[0])[19], "Polo medio: 123.4  45.3" + std::string(43 - 23, ' ') + listPart);
    EXPECT_EQ(rowsOf(textRecordDump(display))[19], row19);
    int litInReport = 0;
    for (int y = 18 * textCellPx; y < 22 * textCellPx; ++y) {
        for (int x = 0; x < 43 * textCellPx; ++x) {
            litInReport += pixelAt(display, x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(litInReport, 0);
}

} // namespace
} // namespace talvoren
