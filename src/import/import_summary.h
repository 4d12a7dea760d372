#pragma once
// The one summary of an import, in the dialogue's language: what was read
// and written, and every row or site left out, counted by its reason.

#include <string>

namespace talvoren {

struct ImportCounts;

// Lines ending with a line feed, for standard error. newFile is empty when
// nothing was written.
std::string importSummary(const ImportCounts& counts, long collections, const std::string& tableFile,
                          const std::string& newFile);

} // namespace talvoren
