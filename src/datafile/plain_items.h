#pragma once
// The plain route of the scanner (TALVOREN_PLAIN_ROUTES=1): every item read
// a character at a time by the format's rules, written out once, the
// obvious way, with nothing of the in-place reads, the record walks over bit
// masks or the number reading in words. A scanner whose plainRoutes is set
// takes these for every item, so the differential check can hold the fast
// routes against them on whole runs.

#include <string>
#include <string_view>

namespace talvoren {

struct FieldScanner;

namespace plainRoute {

// A text item: its value into out (when given), at most limit characters.
void readText(FieldScanner& scanner, std::string* out, std::size_t limit);
// A number item; its value when keepValue, otherwise 0 (an overflow stops
// the run either way). When plain is given, it tells whether the item's
// text is a plain decimal number.
float readNumber(FieldScanner& scanner, bool keepValue, bool* plain = nullptr);
// The items of a layout ('t' a text, 'n' a number) read past.
void skipItems(FieldScanner& scanner, std::string_view layout);
// A degrees text of a SIT record: blanks dropped, then the characters up to
// and including the first comma after the first one.
std::string readDegreesText(FieldScanner& scanner);
// The number of a number text, as a double.
double numberFromText(std::string_view text);

} // namespace plainRoute

} // namespace talvoren
