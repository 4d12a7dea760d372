#pragma once
// The results store "TALVOREN.$$1" in the current directory: one line per
// saved mean pole, appended by the G command and read back, once for every
// SIT record, by the rewrite at the finish.

#include <string>
#include <vector>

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
// The whole line, carriage return and line feed included.
std::string savedResultLine(float resultKey, const MeanPole& mean, const EntryTable& table);

// The store's lines read back from a text, through a scanner, as readResults
// reads the file; fileName is only used in messages.
std::vector<SavedResult> parseResults(std::string text, std::string fileName = resultsStoreName);

// The store held open for a pass that reads it again and again (the rewrite
// reads it anew for every SIT record, hundreds of thousands of times in a
// large file). The file is mapped into memory, so each rereadResults reads
// its whole current content from the start without a call to the system;
// the lines are parsed again only when those bytes differ from the last
// reading. Every storeStatInterval readings the file's length is looked at
// again, so a store that grows or shrinks is mapped anew. Where the file
// cannot be mapped, each reading reads the file.
inline constexpr int storeStatInterval = 256;

struct StoreReader {
    int fd = -1;                       // -1: the store is the text given in memory
    const char* mapped = nullptr;      // the file's bytes, when mapped
    std::size_t mappedLength = 0;
    bool mappable = true;
    int readingsUntilStat = 0;
    std::string bytes;                 // the content as last read
    std::string readBuffer;            // for reading a file that cannot be mapped
    std::vector<SavedResult> results;  // parsed from bytes
    bool parsed = false;
};

StoreReader openStoreReader();
StoreReader storeReaderOverText(std::string text);
const std::vector<SavedResult>& rereadResults(StoreReader& reader);
void closeStoreReader(StoreReader& reader);

void ensureExists();
void appendResult(float resultKey, const MeanPole& mean, const EntryTable& table);
bool isEmpty();
std::vector<SavedResult> readResults();
void removeStore();

} // namespace talvoren
