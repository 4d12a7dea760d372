#pragma once
// The mean poles saved into a data file as a table for other software: one
// row per mean-pole line, in file order, as RFC 4180 CSV or as a MagIC 3.0
// "locations" table.

#include <ostream>

#include "export/table_export.h"

namespace talvoren {

struct FieldScanner;

void writeMeanPoleTable(FieldScanner& scanner, TableFormat format, std::ostream& out);

} // namespace talvoren
