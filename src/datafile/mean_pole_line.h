#pragma once
// The mean-pole lines that the rewrite inserts after a SIT record:
//   "MED" 217,2.6 180 196.6,-48.9 180 "01,02"
// They carry a result, not a site-mean direction, so every reading of the
// data file knows them by their exact form and passes over them.

#include <optional>
#include <string_view>

namespace talvoren {

// The pieces of a mean-pole line: the number texts exactly as the line
// holds them, and the list of marked entries between its quotes. Views of
// the line given to parseMeanPoleLine.
struct MeanPoleLine {
    std::string_view meanLon, meanLat, meanA95, secondLon, secondLat, secondA95;
    std::string_view list;
};

// lineBytes: the record's bytes from its first byte to (not including) the
// CR (or LF in an LF file) that ends its line. The line is a mean-pole line
// when it is exactly
//   "MED" N,N N N,N N "list"
// with an optional comma at the end, where the list holds no double quote
// and each N is a number text as the rewrite writes it: an optional minus
// sign; digits with at most one point among or after them, or a point and
// digits; then optionally E, an optional sign and digits.
std::optional<MeanPoleLine> parseMeanPoleLine(std::string_view lineBytes);

} // namespace talvoren
