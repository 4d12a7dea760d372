#pragma once
// The data file an import writes, every line in the rewrite's own
// normalised form and ending with CR LF. Collection k (from 1) is keyed by
// a heading site record numbered 100 (k + 9), at its first site's position,
// just before its COL record; its sites are numbered on from there in table
// order, so that a saved list names each entry by the site number without
// its first two characters (01 to 96):
//   "SIT" 1000 0,0,0 70.9196,0,0 351.284,0,0 0,0
//   "COL" "Jan Mayen" 0 "dmag_sites.txt"
//   "REM" site jm002<TAB>geographic
//   "SIT" 1001 0,0,0 70.9196,0,0 351.284,0,0 0,0
//   "MED" 61.8,75.5,3.5,"jm002a1,jm002c1"

#include <functional>
#include <string>
#include <string_view>

namespace talvoren {

struct ImportedTable;

// The keys stay below 10^7, so that each is a whole number the site
// record's text and single precision hold exactly.
inline constexpr std::size_t mostImportedCollections = 99990;

// The shortest text, without an exponent, that the data file's reading
// turns back into exactly this binary32 value: the fixed form of
// std::to_chars, or its short twin for whole tenths unless plainRoutes.
std::string dataNumberText(float value, bool plainRoutes);

// Hands the text on in pieces of about a megabyte. tableName titles every
// collection as its second text. plainRoutes writes every number by the
// plain route.
void writeImportedDataFile(const ImportedTable& table, const std::string& tableName, bool plainRoutes,
                           const std::function<void(std::string_view)>& out);

} // namespace talvoren
