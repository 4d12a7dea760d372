#pragma once
// The second pass at the finish: every record of the data file written in
// normalised form, one per line, to "TALVOREN.$$2", with a mean-pole MED line
// inserted after each SIT record whose number keys a saved result; then the
// rewritten text replaces the data file.

#include <string>

namespace talvoren {

struct StoreReader;

inline constexpr const char* rewriteFileName = "TALVOREN.$$2";

struct RewriteOptions {
    bool keepBackup = true; // keep the old content as dataFileName + ".bak"
    bool plainRoutes = false; // the data read and the numbers written by their plain routes
};

// The last two characters of the trimmed text of x + 100 (a single sum),
// written from `at` on: a whole number of minutes 0 to 59 as two digits.
// Gives the end of what it wrote; the plain route of the number texts with
// plainRoutes.
char* minutesText(char* at, float x, bool plainRoutes);

// The normalised text of a whole data file, given the store's lines; for
// tests and tools that need no files. Reads the data through a scanner over
// the given text.
std::string rewrittenText(const std::string& dataText, const std::string& storeText);

struct RewriteOutcome {
    bool replaced = false;     // false: no result had a SIT record, and nothing was changed
    std::string backupTrouble; // a backup that could not take its name (see commitReplacement)
};

// Rewrites dataFileName into the rewrite file and copies it back, the copy
// being written as the rewrite file is and put in place at the end, wholly
// old or wholly new at every moment (see FileReplacement). A stop on
// the way leaves the data file as it was and both temporary files in place.
// The store notes which of its results were written into the data file, and
// on which lines of the new content. When none was, the new content and the
// rewrite file go and the data file and its backup are left as they are.
// Interruptions are held from just before the rename that puts the new
// content in place: the caller releases them (releaseInterruptions) once
// the store no longer holds the results written.
RewriteOutcome rewriteDataFile(const std::string& dataFileName, RewriteOptions options, StoreReader& store);

} // namespace talvoren
