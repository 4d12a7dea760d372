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

void ensureExists();
void appendResult(float resultKey, const MeanPole& mean, const EntryTable& table);
bool isEmpty();
std::vector<SavedResult> readResults();
void removeStore();

} // namespace talvoren
