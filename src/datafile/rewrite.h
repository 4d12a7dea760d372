#pragma once
// The second pass at the finish: every record of the data file written in
// normalised form, one per line, to "TALVOREN.$$2", with a mean-pole MED line
// inserted after each SIT record whose number keys a saved result; then the
// rewritten text replaces the data file.

#include <optional>
#include <string>

namespace talvoren {

struct FieldScanner;
struct StoreReader;
struct TextFileWriter;

inline constexpr const char* rewriteFileName = "TALVOREN.$$2";

struct RewriteOptions {
    bool keepBackup = true; // keep the old content as dataFileName + ".bak"
    bool plainRoutes = false; // the data read and the numbers written by their plain routes
};

// Ten times x rounded to a whole number, ties to even, divided by ten again;
// nothing when that count of tenths does not fit 16 signed bits.
std::optional<float> roundTenth16(float x);
// The last two characters of the trimmed text of x + 100 (a single sum):
// a whole number of minutes 0 to 59 as two digits.
std::string minutesText(float x);

// Writes every record from the data scanner to out, with the results of the
// store keyed by each SIT record's number after it; the store notes which
// results were written. Stops with "Overflow" (the scanner's file name and
// the record's line) for a value that roundTenth16 cannot hold.
void rewriteRecords(FieldScanner& data, StoreReader& store, TextFileWriter& out);

// The normalised text of a whole data file, given the store's lines; for
// tests and tools that need no files. Reads the data through a scanner over
// the given text.
std::string rewrittenText(const std::string& dataText, const std::string& storeText);

// Puts the content of the rewrite file in place of the data file (see
// replaceFileContent: wholly old or wholly new at every moment). The rewrite
// of rewriteDataFile makes the same copy while it writes, block by block.
void copyBack(const std::string& dataFileName, RewriteOptions options);

struct RewriteOutcome {
    bool replaced = false;     // false: no result had a SIT record, and nothing was changed
    std::string backupTrouble; // a backup that could not take its name (see commitReplacement)
};

// Rewrites dataFileName into the rewrite file and copies it back, the copy being written as the rewrite
// file is (see replaceFileContent for the way it is put in place). A stop on
// the way leaves the data file as it was and both temporary files in place.
// The store notes which of its results were written into the data file, and
// on which lines of the new content. When none was, the new content and the
// rewrite file go and the data file and its backup are left as they are.
// Interruptions are held from just before the rename that puts the new
// content in place: the caller releases them (releaseInterruptions) once
// the store no longer holds the results written.
RewriteOutcome rewriteDataFile(const std::string& dataFileName, RewriteOptions options, StoreReader& store);

} // namespace talvoren
