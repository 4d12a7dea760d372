#include "results/results_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "datafile/records.h"
#include "platform/run_stop.h"
#include "poles/mean_pole.h"
#include "poles/site_pole.h"
#include "test_support.h"

namespace talvoren {
namespace {

using testing::TempDir;
using testing::readFileBytes;
using testing::writeFileBytes;

// The store lives in the current directory: each test that touches it works
// in a fresh directory and goes back afterwards.
struct InTempDirectory {
    TempDir dir;
    std::filesystem::path previous = std::filesystem::current_path();
    InTempDirectory() { std::filesystem::current_path(dir.path); }
    ~InTempDirectory() { std::filesystem::current_path(previous); }
};

// Radians whose single-precision product with DEG lies within a hundredth of
// the given degrees, so the stored tenth is the one the degrees show.
float radiansFor(float degrees)
{
    float radians = degrees / DEG;
    EXPECT_NEAR(radians * DEG, degrees, 0.01f) << degrees;
    return radians;
}

MeanPole meanPoleInDegrees(float lon, float lat, float a95, float lon2, float lat2, float a952)
{
    MeanPole mean;
    mean.meanLon = radiansFor(lon);
    mean.meanLat = radiansFor(lat);
    mean.meanA95 = radiansFor(a95);
    mean.secondLon = radiansFor(lon2);
    mean.secondLat = radiansFor(lat2);
    mean.secondA95 = radiansFor(a952);
    return mean;
}

EntryTable tableOf(const std::vector<std::string>& names, const std::vector<int>& marks)
{
    EntryTable table;
    for (std::size_t j = 0; j < names.size(); ++j) {
        table.entries[j + 1].entryName = names[j];
        table.entries[j + 1].mark = marks[j];
    }
    table.count = static_cast<int>(names.size());
    return table;
}

const MeanPole exampleMean = meanPoleInDegrees(123.44f, -45.62f, 3.21f, 120.08f, -44.91f, 3.5f);
const EntryTable exampleTable = tableOf({"1201", "1202", "1203", "1204", "1205"}, {1, 1, 0, 0, 1});
const std::string exampleLine = " 1200  123.4 -45.6   3.2 120.1 -44.9   3.5  \"01,02,05\"\r\n";

TEST(SavedResultLine, ExampleOfFiveEntriesThreeMarked)
{
    EXPECT_EQ(savedResultLine(1200.0f, exampleMean, exampleTable), exampleLine);
}

TEST(SavedResultLine, NoMarkedEntryAndZeroMeanGiveEmptyQuotes)
{
    EntryTable none = tableOf({"1201", "1202"}, {0, 0});
    EXPECT_EQ(savedResultLine(0.0f, MeanPole{}, none), " 0    0.0   0.0   0.0   0.0   0.0   0.0  \"\"\r\n");
    EXPECT_EQ(savedResultLine(7.0f, MeanPole{}, EntryTable{}), " 7    0.0   0.0   0.0   0.0   0.0   0.0  \"\"\r\n");
}

TEST(ShortName, DropsTheFirstTwoCharacters)
{
    struct Case {
        std::string name;
        std::string expected;
    };
    for (const Case& c : std::vector<Case>{
             {"1203", "03"}, {"12345", "345"}, {"123", "3"}, {"12", ""}, {"1", ""}, {"", ""}, {"12.5", ".5"}}) {
        EXPECT_EQ(shortName(c.name), c.expected) << c.name;
    }
}

TEST(MarkedListOf, MarkedEntriesInTableOrder)
{
    struct Case {
        std::vector<std::string> names;
        std::vector<int> marks;
        std::string expected;
    };
    for (const Case& c : std::vector<Case>{
             {{"1201", "1202", "1203"}, {0, 0, 0}, ""},
             {{"1201", "1202", "1203"}, {0, 1, 0}, "02"},
             {{"1201", "1202", "1203"}, {1, 0, 1}, "01,03"},
             {{"12", "1202"}, {1, 1}, ",02"},   // a short name adds an empty element
             {{"1201", "12"}, {1, 1}, "01,"},
             {{"12", "3"}, {1, 1}, ","},
         }) {
        EXPECT_EQ(markedListOf(tableOf(c.names, c.marks)), c.expected) << c.expected;
    }
}

TEST(MarkedListOf, LooksOnlyAtEntriesOneToCount)
{
    EntryTable table = tableOf({"1201", "1202"}, {1, 1});
    table.entries[3].entryName = "1203"; // left from a longer collection
    table.entries[3].mark = 1;
    table.entries[0].entryName = "1200";
    table.entries[0].mark = 1;
    EXPECT_EQ(markedListOf(table), "01,02");
}

TEST(ResultsStore, EnsureExistsCreatesEmptyAndKeepsContent)
{
    InTempDirectory cwd;
    ensureExists();
    ASSERT_TRUE(std::filesystem::exists(resultsStoreName));
    EXPECT_TRUE(isEmpty());

    writeFileBytes(resultsStoreName, exampleLine);
    ensureExists();
    EXPECT_EQ(readFileBytes(resultsStoreName), exampleLine);
    EXPECT_FALSE(isEmpty());
}

TEST(ResultsStore, AppendResultAddsOneLinePerSave)
{
    InTempDirectory cwd;
    appendResult(1200.0f, exampleMean, exampleTable); // creates the store
    appendResult(1200.0f, exampleMean, exampleTable);
    EXPECT_EQ(readFileBytes(resultsStoreName), exampleLine + exampleLine);
}

TEST(ResultsStore, ReadResultsGivesBackWhatWasSaved)
{
    InTempDirectory cwd;
    appendResult(1200.0f, exampleMean, exampleTable);
    appendResult(0.0f, MeanPole{}, EntryTable{});
    appendResult(12.5f, meanPoleInDegrees(0.27f, -0.04f, 180.0f, 359.96f, 89.96f, 0.0f),
                 tableOf({"1201"}, {1}));

    std::vector<SavedResult> results = readResults();
    ASSERT_EQ(results.size(), 3u);
    const SavedResult& first = results[0];
    EXPECT_EQ(first.key, 1200.0f);
    EXPECT_EQ(first.meanLon, 123.4f);
    EXPECT_EQ(first.meanLat, -45.6f);
    EXPECT_EQ(first.meanA95, 3.2f);
    EXPECT_EQ(first.secondLon, 120.1f);
    EXPECT_EQ(first.secondLat, -44.9f);
    EXPECT_EQ(first.secondA95, 3.5f);
    EXPECT_EQ(first.markedList, "01,02,05");

    EXPECT_EQ(results[1].key, 0.0f);
    EXPECT_EQ(results[1].markedList, "");

    const SavedResult& third = results[2];
    EXPECT_EQ(third.key, 12.5f);
    EXPECT_EQ(third.meanLon, 0.3f);
    EXPECT_EQ(third.meanLat, 0.0f);  // -0.0 in the file reads back as zero
    EXPECT_FALSE(std::signbit(third.meanLat));
    EXPECT_EQ(third.meanA95, 180.0f);
    EXPECT_EQ(third.secondLon, 360.0f);
    EXPECT_EQ(third.secondLat, 90.0f);
    EXPECT_EQ(third.markedList, "01");
}

TEST(ResultsStore, ReadResultsOfEmptyStoreIsEmpty)
{
    InTempDirectory cwd;
    ensureExists();
    EXPECT_TRUE(readResults().empty());
}

TEST(ResultsStore, RemoveDeletesTheStore)
{
    InTempDirectory cwd;
    ensureExists();
    removeStore();
    EXPECT_FALSE(std::filesystem::exists(resultsStoreName));
}

TEST(ResultsStore, IsEmptyWithoutStoreStopsWithFileNotFound)
{
    InTempDirectory cwd;
    try {
        isEmpty();
        FAIL() << "no stop";
    } catch (const RunStop& stop) {
        EXPECT_EQ(stop.message, "File not found");
        EXPECT_EQ(stop.fileName, resultsStoreName);
    }
}

TEST(StoreReader, ReadsTheFileAgainEachTime)
{
    InTempDirectory cwd;
    appendResult(1200.0f, exampleMean, exampleTable);
    StoreReader reader = openStoreReader();
    ASSERT_EQ(rereadResults(reader).size(), 1u);
    EXPECT_EQ(rereadResults(reader)[0].key, 1200.0f);

    // Other bytes of the same length are seen at the next reading.
    std::string changed = readFileBytes(resultsStoreName);
    changed.replace(changed.find("1200"), 4, "1202");
    writeFileBytes(resultsStoreName, changed);
    EXPECT_EQ(rereadResults(reader)[0].key, 1202.0f);

    // A longer store is seen within storeStatInterval readings.
    appendResult(1201.0f, exampleMean, tableOf({"1201"}, {1}));
    std::size_t seen = 0;
    for (int k = 0; k < storeStatInterval; ++k)
        seen = rereadResults(reader).size();
    ASSERT_EQ(seen, 2u);
    EXPECT_EQ(rereadResults(reader)[1].key, 1201.0f);
    EXPECT_EQ(rereadResults(reader)[1].markedList, "01");
    closeStoreReader(reader);
}

TEST(StoreReader, LargeStoreIsReadWhole)
{
    InTempDirectory cwd;
    EntryTable many;
    many.count = entryCapacity;
    for (int j = 1; j <= entryCapacity; ++j) {
        many.entries[static_cast<std::size_t>(j)].entryName = "12" + std::to_string(100000 + j);
        many.entries[static_cast<std::size_t>(j)].mark = 1;
    }
    const int lines = 200; // well past one first read of the store
    for (int k = 0; k < lines; ++k)
        appendResult(static_cast<float>(k), exampleMean, many);
    StoreReader reader = openStoreReader();
    const std::vector<SavedResult>& results = rereadResults(reader);
    ASSERT_EQ(results.size(), static_cast<std::size_t>(lines));
    EXPECT_EQ(results.back().key, static_cast<float>(lines - 1));
    EXPECT_EQ(results.back().markedList, markedListOf(many));
    closeStoreReader(reader);
}

} // namespace
} // namespace talvoren
