#pragma once
// The second pass at the finish: every record of the data file written in
// normalised form, one per line, to "TALVOREN.$$2", with a mean-pole MED line
// inserted after each SIT record whose number keys a saved result; then the
// rewritten text replaces the data file.

#include <string>

namespace talvoren {

struct Display;

inline constexpr const char* rewriteFileName = "TALVOREN.$$2";

struct RewriteOptions {
    bool keepBackup = true; // keep the old content as dataFileName + ".bak"
};

// The normalised text of a whole data file, given the store's lines; for
// tests and tools that need no files. Reads the data through a scanner over
// the given text.
std::string rewrittenText(const std::string& dataText, const std::string& storeText);

// Writes "Copiando os resultados..." on the screen, rewrites dataFileName into
// the rewrite file and copies it back.
void rewriteDataFile(Display& display, const std::string& dataFileName, RewriteOptions options);

} // namespace talvoren
