#pragma once
// The saved mean poles of a data file: the lines in exactly the form the
// finish inserts after a SIT record, found before the file is read record by
// record, so that the record reading knows, at the start of a MED record,
// whether it is a site mean or a saved result.

#include <string>
#include <vector>

namespace talvoren {

struct FieldScanner;

struct FoundMeanPoleLine {
    long line = 0;     // counted as the scanner counts: CR LF, a lone CR and a lone LF each end one
    std::string bytes; // from the line's first byte to the CR or LF that ends it
};

// The mean-pole lines of the data the scanner is about to read, in file
// order: its file, read once more by name, or the text it holds. Stops the
// run with the file system's message when the file cannot be read.
std::vector<FoundMeanPoleLine> findMeanPoleLines(const FieldScanner& scanner);

// The same search over bytes held in memory.
std::vector<FoundMeanPoleLine> findMeanPoleLinesIn(std::string_view data);

} // namespace talvoren
