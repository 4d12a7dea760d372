// What G does in the loop itself: a save that the mean on screen does not
// belong to rings the presenter's bell, is counted, and writes nothing.

#include "ui/selection_loop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "datafile/field_scanner.h"
#include "datafile/records.h"
#include "platform/display.h"
#include "platform/headless_presenter.h"
#include "platform/key_script.h"
#include "plot/pole_plot.h"
#include "poles/mean_pole.h"
#include "results/results_store.h"
#include "test_support.h"

namespace talvoren {
namespace {

struct LoopOnTwoEntries {
    testing::TempDir dir;
    std::filesystem::path previous = std::filesystem::current_path();
    std::unique_ptr<Display> display = std::make_unique<Display>();
    std::unique_ptr<EntryTable> table = std::make_unique<EntryTable>();
    SiteContext site;
    MeanPole mean;
    FieldScanner data = scannerOverText("");
    int unsavedSaves = 0;

    LoopOnTwoEntries()
    {
        std::filesystem::current_path(dir.path);
        setUpPlotScreen(*display, "A", "a");
        for (int j = 1; j <= 2; ++j) {
            PoleEntry& entry = table->entries[static_cast<std::size_t>(j)];
            entry.entryName = "120" + std::to_string(j);
            entry.poleLon = 100.0f + 20.0f * static_cast<float>(j);
            entry.poleLat = 10.0f;
            entry.siteAlpha95 = 3.0f;
        }
        table->count = 2;
    }
    ~LoopOnTwoEntries() { std::filesystem::current_path(previous); }

    // Runs the loop on the keys (the script ending stops it) and gives the
    // bells the presenter was asked for.
    int bellsOf(const std::string& keys, ResultsStore& store)
    {
        HeadlessPresenter presenter(parseKeyScript(keys, "keys.txt"));
        display->presenter = &presenter;
        testing::stopOf([&] { selectionLoop({*display, *table, site, mean, 1200.0f, data, store, unsavedSaves}); });
        display->presenter = nullptr;
        return presenter.bells;
    }
};

TEST(SelectionSaves, ARefusedSaveRingsTheBellAndIsCounted)
{
    struct Case {
        std::string keys;
        int bells;
        bool saved;
    };
    for (const Case& c : std::vector<Case>{
             {"G", 1, false},
             {"M G", 1, false},
             {"ENTER M G", 0, true},
             {"ENTER M ESC ENTER G G", 2, false},
             {"ENTER M ESC G G", 0, true},
         }) {
        LoopOnTwoEntries loop;
        ResultsStore store = openResultsStore();
        EXPECT_EQ(loop.bellsOf(c.keys, store), c.bells) << c.keys;
        EXPECT_EQ(loop.unsavedSaves, c.bells) << c.keys;
        EXPECT_EQ(!isEmpty(store), c.saved) << c.keys;
    }
}

} // namespace
} // namespace talvoren
