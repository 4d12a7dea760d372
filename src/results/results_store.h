#pragma once
// The results store "TALVOREN.$$1" in the current directory: one line per
// saved mean pole, appended by the G command and read back once, whole, by
// the rewrite at the finish. A run holds the store open and locked from its
// start to its end, so that two runs in one directory never share it.

#include <cstddef>
#include <span>
#include <string_view>
#include <string>
#include <vector>

#include "platform/descriptor.h"

namespace talvoren {

struct MeanPole;
struct EntryTable;

inline constexpr const char* resultsStoreName = "TALVOREN.$$1";

// One line of the store as it reads back: angles in degrees.
struct SavedResult {
    float key = 0;
    float meanLon = 0, meanLat = 0, meanA95 = 0;
    float secondLon = 0, secondLat = 0, secondA95 = 0;
    std::string markedList;
};

// The entry's name without its first two characters.
std::string shortName(const std::string& entryName);
// shortNames of the marked entries 1 to N, joined by ",".
std::string markedListOf(const EntryTable& table);
// The whole line, carriage return and line feed included; its number texts
// by their plain route when plainRoutes is set.
std::string savedResultLine(float resultKey, const MeanPole& mean, const EntryTable& table, bool plainRoutes);

// The store's bytes and the results read from them, in their order. Result k
// was read from the bytes that start where the reading of result k - 1 ended
// (result 0 from the first byte) and end at readingEnds[k].
struct StoredResults {
    std::string bytes;
    std::vector<SavedResult> results;
    std::vector<std::size_t> readingEnds;
};

// Reads the results from the store's bytes; fileName is only used in
// messages. Every result the program saves stands on a line of its own; a
// reading that stops, or one that does not end where a line ends, means the
// store was changed by other hands, and the run stops with a message that
// names the line and says how to get the other results back. With
// plainRoutes the scanner reads them by its plain routes.
StoredResults readStoredResults(std::string bytes, const std::string& fileName = resultsStoreName,
                                bool plainRoutes = false);
// The bytes result k was read from.
std::string_view bytesOfResult(const StoredResults& stored, std::size_t k);

// The results of a store by their keys, for the rewrite, which asks for the
// results of every SIT number it meets; each lookup takes logarithmic time.
// It also keeps which results have been written into the data file.
struct StoreReader {
    const StoredResults* stored = nullptr;
    std::vector<std::size_t> byKey; // indices of the results, in the order of their keys, then of the store
    std::vector<float> sortedKeys;  // the key of each index in byKey
    std::vector<bool> inserted;     // one flag per result
    // The lines of the rewritten data file a result went in at, by result,
    // noted by the rewrite for the results inserted more than once: a key
    // that several SIT records have puts its results in after each.
    std::vector<std::vector<long>> insertedLines;
};

StoreReader readerOf(const StoredResults& stored);
// The indices of the results whose key equals key (compared as
// single-precision values), in the order of the store.
std::span<const std::size_t> resultsKeyed(const StoreReader& reader, float key);
// Result k, noted as written into the data file.
const SavedResult& insertResult(StoreReader& reader, std::size_t k);
// The bytes of every result that was not inserted, in the order of the
// store: the store as it is to be kept.
std::string bytesNotInserted(const StoreReader& reader);
// The keys of the results not inserted, each once, in the order of the store.
std::vector<float> keysNotInserted(const StoreReader& reader);

// The store held by this run: open, and locked against every other run.
struct ResultsStore {
    Descriptor file; // closing the store lets the lock go
    bool madeByThisRun = false; // the store did not exist when the run opened it
    bool plainRoutes = false;   // the number texts of the lines it takes by their plain route
    ResultsStore() = default;
    ResultsStore(ResultsStore&& other) noexcept;
    ResultsStore& operator=(ResultsStore&& other) noexcept;
    ~ResultsStore();
};

// Creates the store when it is missing (an existing one keeps its content)
// and takes its lock. Stops the run (status 1) when the store is a symbolic
// link, or when another run holds the lock.
ResultsStore openResultsStore();
// Makes sure the store can be had, without holding it, for a run that only
// shows its usage: a symbolic link is refused as by openResultsStore, and a
// store this makes goes again at once.
void ensureExists();
// A store this run made and saved nothing in goes at the end of the run,
// while it is still held and locked, so that no other run is working in it
// when its name is removed. A store that holds results is never removed.
void removeIfMadeEmpty(ResultsStore& store);

// The whole G command: one line appended in one write, after a line end
// for a last line left without one, so that every result keeps its own line. When the write fails
// the store is cut back to its length before it, so no part of a line is
// left, and the run stops with the reason.
void appendResult(ResultsStore& store, float resultKey, const MeanPole& mean, const EntryTable& table);
bool isEmpty(const ResultsStore& store);
// The store's content, read into memory once, by the scanner's plain routes
// when plainRoutes is set.
StoredResults readStore(const ResultsStore& store, bool plainRoutes);
// The store's content becomes bytes: written beside it, flushed to disk and
// renamed over it, so it holds either the old content or the new one.
void replaceStore(ResultsStore& store, const std::string& bytes);
// Deletes the store and lets it go.
void removeStore(ResultsStore& store);

} // namespace talvoren
