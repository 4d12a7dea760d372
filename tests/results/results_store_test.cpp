/*
 * Exercises the text store of saved results from the line format up to keyed lookup. The
 * formatting tests fix one expected line, which the file tests then append, read back and compare
 * byte for byte. Tests that touch the disk change the process-wide current directory, because the
 * store is opened under a fixed relative name, so they cannot share a process in parallel threads.
 * Refusals are observed by running a call through stopOf and inspecting the message, file name,
 * line or exit status of the RunStop it returns. The reader tests work on text parsed in memory,
 * except the last, which goes through a file again.
 */
#include "results/results_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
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
    // Taken by the member initializer, before the constructor body changes directory. Assigned
    // after that change, it would hold the temporary directory and the way back would be lost.
    std::filesystem::path previous = std::filesystem::current_path();
    InTempDirectory() { std::filesystem::current_path(dir.path); }
    // A destructor body runs before the members are destroyed, so the process has already left the
    // directory when TempDir's own destructor runs.
    ~InTempDirectory() { std::filesystem::current_path(previous); }
};

// Radians whose single-precision product with DEG lies within a hundredth of
// the given degrees, so the stored tenth is the one the degrees show.
float radiansFor(float degrees)
{
    // The check multiplies back in float, so an angle whose product drifts too far is reported
    // here and not as a puzzling mismatch in a stored line. EXPECT_NEAR does not abort: the
    // radians are returned even when it fails.
    float radians = degrees / DEG;
    EXPECT_NEAR(radians * DEG, degrees, 0.01f) << degrees;
    return radians;
}

// Arguments come longitude first, then latitude, then the A95, in the order of the columns of a
// saved line. All six are floats, so a swapped pair would compile and show up only in the expected
// text.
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

// Builds a table whose entries start at index 1, leaving entry 0 at its default; the first name
// goes to entries[1]. The marks are read by the index of the name, so there must be at least as
// many marks as names.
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

// The second decimals are there to be rounded away: 123.44 is stored as 123.4, -45.62 as -45.6,
// 120.08 as 120.1 and -44.91 as -44.9.
const MeanPole exampleMean = meanPoleInDegrees(123.44f, -45.62f, 3.21f, 120.08f, -44.91f, 3.5f);
const EntryTable exampleTable = tableOf({"1201", "1202", "1203", "1204", "1205"}, {1, 1, 0, 0, 1});
// The marks 1, 1, 0, 0, 1 select 1201, 1202 and 1205, whose names lose their first two characters
// and are joined by commas. The line ends in CR LF, and those two bytes count in every byte
// comparison below.
const std::string exampleLine = " 1200  123.4 -45.6   3.2 120.1 -44.9   3.5  \"01,02,05\"\r\n";

// Both number-text routes write the same lines.
TEST(SavedResultLine, ExampleOfFiveEntriesThreeMarked)
{
    for (bool plainRoutes : {false, true})
        EXPECT_EQ(savedResultLine(1200.0f, exampleMean, exampleTable, plainRoutes), exampleLine) << plainRoutes;
}

// The quotes are written even around an empty list, both for a table without marks and for a table
// without entries, so a line has the same eight fields whatever was marked.
TEST(SavedResultLine, NoMarkedEntryAndZeroMeanGiveEmptyQuotes)
{
    EntryTable none = tableOf({"1201", "1202"}, {0, 0});
    for (bool plainRoutes : {false, true}) {
        EXPECT_EQ(savedResultLine(0.0f, MeanPole{}, none, plainRoutes),
                  " 0    0.0   0.0   0.0   0.0   0.0   0.0  \"\"\r\n");
        EXPECT_EQ(savedResultLine(7.0f, MeanPole{}, EntryTable{}, plainRoutes),
                  " 7    0.0   0.0   0.0   0.0   0.0   0.0  \"\"\r\n");
    }
}

// Names of two characters or fewer give an empty text instead of failing, which is why the length
// has to be checked before cutting.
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
    // A marked entry keeps its comma even when its short name is empty: 12 and 1202 give an empty
    // element, a comma and 02, and two empty elements give a lone comma. The number of elements
    // thus still equals the number of marked entries.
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

// Marked entries are planted on both sides of the valid range, at 0 and at count + 1 = 3. Either
// would appear in the list if the walk started one too early or ran one too far.
TEST(MarkedListOf, LooksOnlyAtEntriesOneToCount)
{
    EntryTable table = tableOf({"1201", "1202"}, {1, 1});
    table.entries[3].entryName = "1203"; // left from a longer collection
    table.entries[3].mark = 1;
    table.entries[0].entryName = "1200";
    table.entries[0].mark = 1;
    EXPECT_EQ(markedListOf(table), "01,02");
}

TEST(ResultsStore, OpeningCreatesEmptyAndKeepsContent)
{
    InTempDirectory cwd;
    ensureExists(); // makes sure of the store, and leaves none it made
    EXPECT_FALSE(std::filesystem::exists(resultsStoreName));
    // The temporary store is destroyed at the end of this statement, yet the file is still there
    // on the next line: letting go of an empty store does not delete it. That takes
    // removeIfMadeEmpty or removeStore.
    EXPECT_TRUE(isEmpty(openResultsStore()));
    ASSERT_TRUE(std::filesystem::exists(resultsStoreName));

    writeFileBytes(resultsStoreName, exampleLine);
    ensureExists();
    ResultsStore store = openResultsStore();
    EXPECT_EQ(readFileBytes(resultsStoreName), exampleLine);
    EXPECT_FALSE(isEmpty(store));
}

TEST(ResultsStore, AppendResultAddsOneLinePerSave)
{
    InTempDirectory cwd;
    ResultsStore store = openResultsStore();
    // The same result is saved twice on purpose: a repeated key is neither merged nor replaced,
    // and the second line follows the first.
    appendResult(store, 1200.0f, exampleMean, exampleTable);
    appendResult(store, 1200.0f, exampleMean, exampleTable);
    EXPECT_EQ(readFileBytes(resultsStoreName), exampleLine + exampleLine);
}

TEST(ResultsStore, ReadStoreGivesBackWhatWasSaved)
{
    InTempDirectory cwd;
    ResultsStore store = openResultsStore();
    appendResult(store, 1200.0f, exampleMean, exampleTable);
    appendResult(store, 0.0f, MeanPole{}, EntryTable{});
    // Values at the edges of rounding: 0.27 becomes 0.3, -0.04 becomes -0.0, 359.96 becomes 360.0
    // without folding to 0, and 89.96 becomes 90.0.
    appendResult(store, 12.5f, meanPoleInDegrees(0.27f, -0.04f, 180.0f, 359.96f, 89.96f, 0.0f),
                 tableOf({"1201"}, {1}));

    const StoredResults stored = readStore(store, false);
    const std::vector<SavedResult>& results = stored.results;
    ASSERT_EQ(results.size(), 3u);
    const SavedResult& first = results[0];
    EXPECT_EQ(first.key, 1200.0f);
    // Exact comparison works because the text holds one decimal and reads back as the float
    // nearest to it, the same one the literal denotes. The hundredths of exampleMean are gone
    // after the round trip.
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
    // Needed beside the equality above, since -0.0 == 0.0 holds and would let a negative zero
    // through.
    EXPECT_FALSE(std::signbit(third.meanLat));
    EXPECT_EQ(third.meanA95, 180.0f);
    EXPECT_EQ(third.secondLon, 360.0f);
    EXPECT_EQ(third.secondLat, 90.0f);
    EXPECT_EQ(third.markedList, "01");

    // Each result was read from its own line, the line end included.
    EXPECT_EQ(bytesOfResult(stored, 0), exampleLine);
    EXPECT_EQ(bytesOfResult(stored, 1), " 0    0.0   0.0   0.0   0.0   0.0   0.0  \"\"\r\n");
    // The three slices joined must equal the whole text, so no byte falls between two results and
    // none belongs to both. Results can then be kept or dropped by copying their slices.
    EXPECT_EQ(std::string(bytesOfResult(stored, 0)) + std::string(bytesOfResult(stored, 1)) +
                  std::string(bytesOfResult(stored, 2)),
              stored.bytes);
}

TEST(ResultsStore, ReadingOfEmptyStoreHasNoResult)
{
    InTempDirectory cwd;
    EXPECT_TRUE(readStore(openResultsStore(), false).results.empty());
    EXPECT_TRUE(readStoredResults("").readingEnds.empty());
}

// A last line without its line end, as an editor may leave it, still reads.
TEST(ResultsStore, LastLineWithoutLineEndReads)
{
    const std::string text = exampleLine + " 7    1.0   2.0   3.0   4.0   5.0   6.0  \"09\"";
    const StoredResults stored = readStoredResults(text);
    ASSERT_EQ(stored.results.size(), 2u);
    EXPECT_EQ(stored.results[1].markedList, "09");
    EXPECT_EQ(bytesOfResult(stored, 1), text.substr(exampleLine.size()));
}

TEST(ResultsStore, RemoveDeletesTheStore)
{
    InTempDirectory cwd;
    ResultsStore store = openResultsStore();
    removeStore(store);
    EXPECT_FALSE(std::filesystem::exists(resultsStoreName));
    // After removal the object holds no descriptor any more; -1 marks that state.
    EXPECT_EQ(store.file.fd, -1);
}

TEST(ResultsStore, ReplaceStoreKeepsOnlyTheGivenBytes)
{
    InTempDirectory cwd;
    ResultsStore store = openResultsStore();
    appendResult(store, 1200.0f, exampleMean, exampleTable);
    appendResult(store, 1300.0f, exampleMean, exampleTable);
    replaceStore(store, exampleLine);
    EXPECT_EQ(readFileBytes(resultsStoreName), exampleLine);
    // The directory must list the store alone, so a replacement that goes through a helper file
    // may not leave it behind.
    EXPECT_EQ(testing::namesIn(cwd.dir.path), std::vector<std::string>{resultsStoreName});
    // The run let go of the store: another one can take it.
    EXPECT_FALSE(isEmpty(openResultsStore()));
}

// The store removed by hand during a run, and perhaps made anew by another
// run: the finish removes only the store it holds, and never writes over
// another one.
TEST(ResultsStore, TheFinishLeavesAStoreThatIsNotItsOwn)
{
    InTempDirectory cwd;
    {
        ResultsStore store = openResultsStore();
        std::filesystem::remove(resultsStoreName);
        removeStore(store); // nothing left to remove, and no stop
        EXPECT_FALSE(std::filesystem::exists(resultsStoreName));
    }
    {
        ResultsStore store = openResultsStore();
        std::filesystem::remove(resultsStoreName);
        replaceStore(store, exampleLine); // the kept results get the name again
        EXPECT_EQ(readFileBytes(resultsStoreName), exampleLine);
        std::filesystem::remove(resultsStoreName);
    }
    ResultsStore store = openResultsStore();
    std::filesystem::remove(resultsStoreName);
    // This opening succeeds although store still holds its lock: the lock is on the file whose
    // name was removed, while this call creates a new file under the same name.
    ResultsStore another = openResultsStore(); // another run's store under the name
    appendResult(another, 1300.0f, exampleMean, exampleTable);
    const std::string theirs = readFileBytes(resultsStoreName);
    // The new content would have destroyed the other run's result, so the call has to stop, and
    // the message carries the lines that could not be written. removeStore below meets the same
    // situation without a stop, since it has nothing to save.
    RunStop stop = testing::stopOf([&] { replaceStore(store, exampleLine); });
    EXPECT_NE(stop.message.find("trocado por outro arquivo"), std::string::npos) << stop.message;
    EXPECT_NE(stop.message.find(exampleLine), std::string::npos) << stop.message; // the kept lines, not lost
    EXPECT_EQ(readFileBytes(resultsStoreName), theirs);
    removeStore(store);
    EXPECT_EQ(readFileBytes(resultsStoreName), theirs);
}

TEST(ResultsStore, OnlyAnEmptyStoreTheRunMadeAndStillHoldsUnderItsNameGoes)
{
    InTempDirectory cwd;
    {
        ResultsStore made = openResultsStore();
        EXPECT_TRUE(made.madeByThisRun);
        removeIfMadeEmpty(made);
        EXPECT_FALSE(std::filesystem::exists(resultsStoreName));
    }
    {
        ResultsStore saved = openResultsStore();
        appendResult(saved, 1300.0f, exampleMean, exampleTable);
        removeIfMadeEmpty(saved);
        EXPECT_NE(readFileBytes(resultsStoreName), "");
        // Clears the name so that the next block starts without a store; the blocks share one
        // directory.
        std::filesystem::remove(resultsStoreName);
    }
    {
        writeFileBytes(resultsStoreName, "");
        ResultsStore found = openResultsStore(); // there before the run
        EXPECT_FALSE(found.madeByThisRun);
        removeIfMadeEmpty(found);
        EXPECT_TRUE(std::filesystem::exists(resultsStoreName));
        std::filesystem::remove(resultsStoreName);
    }
    // Removed by hand during the run, and another run has made its own.
    ResultsStore made = openResultsStore();
    std::filesystem::remove(resultsStoreName);
    ResultsStore another = openResultsStore();
    // Both stores are empty and both were made by this process, so emptiness and madeByThisRun
    // cannot tell them apart. The file under the name must be compared with the one held, or the
    // other run would lose its store.
    removeIfMadeEmpty(made);
    EXPECT_TRUE(std::filesystem::exists(resultsStoreName));
    removeIfMadeEmpty(another);
    EXPECT_FALSE(std::filesystem::exists(resultsStoreName));
}

// Two runs in one directory would consume each other's results: the store
// is locked by the first, and any other opening of it is refused, also in
// the same process (the lock belongs to the opening, not to the process).
TEST(ResultsStore, ASecondOpeningIsRefusedWhileTheFirstHoldsIt)
{
    InTempDirectory cwd;
    writeFileBytes(resultsStoreName, exampleLine);
    {
        ResultsStore first = openResultsStore();
        RunStop stop = testing::stopOf([] { openResultsStore(); });
        EXPECT_NE(stop.message.find("Outra execução"), std::string::npos) << stop.message;
        EXPECT_EQ(stop.fileName, resultsStoreName);
        EXPECT_EQ(stop.exitStatus, 1);
        EXPECT_EQ(readFileBytes(resultsStoreName), exampleLine);
    }
    ResultsStore again = openResultsStore(); // let go with the first
    EXPECT_FALSE(isEmpty(again));
}

TEST(ResultsStore, ASymbolicLinkIsNeverOpened)
{
    InTempDirectory cwd;
    writeFileBytes("elsewhere.txt", "someone's file\r\n");
    std::filesystem::create_symlink("elsewhere.txt", resultsStoreName);
    // The unary plus turns each lambda into a plain function pointer. Without it the two lambdas
    // have different types and the braced list has no common element type.
    for (auto open : {+[] { openResultsStore(); }, +[] { ensureExists(); }}) {
        RunStop stop = testing::stopOf(open);
        EXPECT_NE(stop.message.find("link simbólico"), std::string::npos) << stop.message;
        EXPECT_EQ(stop.fileName, resultsStoreName);
        EXPECT_EQ(readFileBytes("elsewhere.txt"), "someone's file\r\n");
        EXPECT_TRUE(std::filesystem::is_symlink(resultsStoreName));
    }
    // A link to nothing is not followed to create its target either.
    std::filesystem::remove(resultsStoreName);
    std::filesystem::create_symlink("nowhere.txt", resultsStoreName);
    testing::stopOf([] { openResultsStore(); });
    EXPECT_FALSE(std::filesystem::exists("nowhere.txt"));
}

TEST(ResultsStore, OnlyAPlainFileIsTakenForTheStore)
{
    InTempDirectory cwd;
    // Opening a FIFO can block until a peer opens the other end, so an opening that waited would
    // hang this test instead of failing it.
    ASSERT_EQ(::mkfifo(resultsStoreName, 0600), 0);
    for (auto open : {+[] { openResultsStore(); }, +[] { ensureExists(); }}) {
        RunStop stop = testing::stopOf(open);
        EXPECT_NE(stop.message.find("não é um arquivo comum"), std::string::npos) << stop.message;
        EXPECT_EQ(stop.fileName, resultsStoreName);
    }
    std::filesystem::remove(resultsStoreName);
    std::filesystem::create_directory(resultsStoreName);
    // For a directory just the file name of the stop is checked; the wording of the message is
    // left open here.
    EXPECT_EQ(testing::stopOf([] { openResultsStore(); }).fileName, resultsStoreName);
}

// A store changed by other hands is not guessed at: the stop names the line
// of the first result that does not read as one line of the store.
TEST(ResultsStore, AStoreThatDoesNotReadAsResultsNamesItsLine)
{
    struct Case {
        std::string name;
        std::string text;
        long line;
    };
    const std::string two = " 8    1.0   2.0   3.0   4.0   5.0   6.0  \"02\"\r\n";
    const std::vector<Case> cases = {
        {"a line cut short at the end", exampleLine + " 8    1.0   2.0", 2},
        {"a line cut short inside the store", exampleLine + " 8    1.0   2.0\r\n" + two, 2},
        {"two results on one line", exampleLine.substr(0, exampleLine.size() - 2) + two, 1},
        {"a blank line between results", exampleLine + "\r\n" + two, 2},
        {"a result after a Ctrl-Z", exampleLine + "\x1a\r\n" + two, 2},
        {"line feeds alone", " 8    1.0   2.0   3.0   4.0   5.0   6.0  \"02\"\n" + two, 1},
    };
    for (const Case& c : cases) {
        RunStop stop = testing::stopOf([&] { readStoredResults(c.text); });
        EXPECT_EQ(stop.fileName, resultsStoreName) << c.name;
        EXPECT_EQ(stop.line, c.line) << c.name;
        EXPECT_NE(stop.message.find("o arquivo de dados não foi alterado"), std::string::npos) << c.name;
        EXPECT_NE(stop.message.find("recuperar os outros resultados"), std::string::npos) << c.name;
    }
}

// The key is passed as text so that a test decides its spelling, and the list serves as a label to
// recognize the result by. The leading space stands where a minus sign would go, which is why the
// line with key -0 is written out by hand.
std::string resultLine(const std::string& key, const std::string& list)
{
    return " " + key + "    1.0   2.0   3.0   4.0   5.0   6.0  \"" + list + "\"\r\n";
}

TEST(StoreReader, FindsTheResultsOfAKeyInTheOrderOfTheStore)
{
    const StoredResults stored = readStoredResults(resultLine("1300", "a") + resultLine("1200", "b") +
                                                   resultLine("0", "c") + resultLine("1300", "d") +
                                                   "-0    1.0   2.0   3.0   4.0   5.0   6.0  \"e\"\r\n");
    StoreReader reader = readerOf(stored);
    // Joins the labels of the results found, so one string shows both which results match and in
    // what order: ad means the first and the fourth line.
    auto listsOf = [&](float key) {
        std::string lists;
        for (std::size_t k : resultsKeyed(reader, key))
            lists += stored.results[k].markedList;
        return lists;
    };
    EXPECT_EQ(listsOf(1300.0f), "ad");
    EXPECT_EQ(listsOf(1200.0f), "b");
    EXPECT_EQ(listsOf(0.0f), "ce"); // minus zero is the key zero
    EXPECT_EQ(listsOf(-0.0f), "ce");
    EXPECT_EQ(listsOf(1250.0f), "");
    // NaN compares unequal to everything, itself included, so a lookup by ordering or equality has
    // to end with no result.
    EXPECT_EQ(listsOf(std::nanf("")), "");

    // Results are marked while the range from resultsKeyed is being walked, so insertResult must
    // leave that range valid.
    for (std::size_t k : resultsKeyed(reader, 1300.0f))
        insertResult(reader, k);
    // Marks just the first of the two results with key zero, the one labelled c. The one labelled
    // e must stay, which shows that marking goes by result and not by key.
    insertResult(reader, resultsKeyed(reader, 0.0f)[0]);
    EXPECT_EQ(bytesNotInserted(reader),
              resultLine("1200", "b") + "-0    1.0   2.0   3.0   4.0   5.0   6.0  \"e\"\r\n");
    // The keys follow store order. The second was read from -0 and matches 0.0f because the two
    // compare equal, while the bytes above keep the original spelling.
    EXPECT_EQ(keysNotInserted(reader), (std::vector<float>{1200.0f, 0.0f}));
}

// The lookup against a plain walk over every result of a large store.
TEST(StoreReader, LookupAgreesWithAWalkOverTheWholeStore)
{
    std::string text;
    // 7919 and 5003 are distinct primes, so each run of 5003 lines visits every key from 0 to 5002
    // once in scattered order: 0, 2916, 829 and so on. With 20000 lines each key occurs three or
    // four times, far apart, which tests both the search and the order among equals.
    for (int k = 0; k < 20000; ++k)
        text += resultLine(std::to_string((k * 7919) % 5003), std::to_string(k));
    const StoredResults stored = readStoredResults(text);
    ASSERT_EQ(stored.results.size(), 20000u);
    StoreReader reader = readerOf(stored);
    // Runs past both ends, as -1, 5003 and 5004 are not in the store and must give an empty range.
    // Keys this small are exact in float, so the comparison in the walk is exact too.
    for (int key = -1; key <= 5004; key += 1) {
        std::vector<std::size_t> walked;
        for (std::size_t k = 0; k < stored.results.size(); ++k) {
            if (stored.results[k].key == static_cast<float>(key))
                walked.push_back(k);
        }
        auto found = resultsKeyed(reader, static_cast<float>(key));
        ASSERT_EQ(std::vector<std::size_t>(found.begin(), found.end()), walked) << key;
    }
}

TEST(StoreReader, LargeStoreIsReadWhole)
{
    InTempDirectory cwd;
    EntryTable many;
    // The table is filled to capacity and fully marked, to make each saved line as long as the
    // number of entries allows. The last valid index is entryCapacity itself, since entry 0 is not
    // used.
    many.count = entryCapacity;
    for (int j = 1; j <= entryCapacity; ++j) {
        many.entries[static_cast<std::size_t>(j)].entryName = "12" + std::to_string(100000 + j);
        many.entries[static_cast<std::size_t>(j)].mark = 1;
    }
    const int lines = 200; // well past one block of reading
    ResultsStore store = openResultsStore();
    for (int k = 0; k < lines; ++k)
        appendResult(store, static_cast<float>(k), exampleMean, many);
    // Reads through the same open store that has just appended, so reading has to begin at the
    // first line and not where the last write ended.
    const StoredResults stored = readStore(store, false);
    ASSERT_EQ(stored.results.size(), static_cast<std::size_t>(lines));
    EXPECT_EQ(stored.results.back().key, static_cast<float>(lines - 1));
    EXPECT_EQ(stored.results.back().markedList, markedListOf(many));
    EXPECT_EQ(stored.bytes, readFileBytes(resultsStoreName));
}

} // namespace
} // namespace talvoren
