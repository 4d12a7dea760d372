#pragma once
// The site poles of a data file as a table for other software: RFC 4180 CSV
// with a header row, or a MagIC "sites" table (tab-separated).

#include <ostream>
#include <string>

namespace talvoren {

struct FieldScanner;

enum class TableFormat { Csv, Magic };

// The shortest decimal text that reads back as the same binary32 value, with
// a full stop as decimal mark whatever the locale (text/shortest_text.h, by
// std::to_chars alone).
std::string shortestNumberText(float value);

// A CSV field: quoted when it holds a comma, a double quote, CR or LF, with
// its double quotes doubled.
std::string csvField(const std::string& text);

// A MagIC cell of a data text: UTF-8, with tabs and line ends as blanks.
std::string magicCell(const std::string& dataText);
// MagIC keeps longitudes east from 0 to 360.
float magicLongitude(float signedLon);

// Reads the data file through the scanner and writes one row per site mean.
void writeSitePoleTable(FieldScanner& scanner, TableFormat format, std::ostream& out);

} // namespace talvoren
