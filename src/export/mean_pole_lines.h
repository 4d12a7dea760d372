#pragma once
// The saved mean poles of a data file: a record in exactly the form the
// finish inserts after a SIT record. Whether a MED record is one must be
// known before it is read, since a site mean is read item by item and a
// saved result is passed over whole.

#include <optional>
#include <string>

namespace talvoren {

struct FieldScanner;

// The bytes of the record the scanner is about to read, from its first byte
// to the CR or LF that ends its line, when they are a mean-pole line;
// nothing otherwise. Consumes nothing: a line that runs past the scanner's
// buffer is read on from the file without moving the scanner. Stops the
// run with the file system's message when that read fails.
std::optional<std::string> meanPoleLineAhead(const FieldScanner& scanner);

} // namespace talvoren
