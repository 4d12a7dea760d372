#pragma once
// The text of a table to import, cut into rows of cells: a MagIC 3.0 table
// (first line "tab<TAB>sites", column names on the second, cells split at
// tabs) or an RFC 4180 CSV file (a header row, quoted cells that may hold
// commas, quotes and line ends). LF and CR LF line ends are read alike, and
// a last line without one; a byte-order mark is skipped. A file that mixes
// the two line ends, an empty one, a MagIC table of another kind and a
// quoted cell left open stop the run with the file's name and the line.

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace talvoren {

enum class TableKind { MagicSites, Csv };

struct TableText {
    std::string fileName;  // for messages
    std::string bytes;     // the whole file, its byte-order mark and CRs before LFs removed
    TableKind kind = TableKind::Csv;
    std::vector<std::string> columns; // the column names, blanks around them removed
    long headerLine = 1;              // the line of the column names
    std::size_t dataStart = 0;        // where the first row after the header begins in bytes
};

// Reads and checks the file, and takes its column names.
TableText readTableText(const std::string& fileName);
// The same for a text in memory; fileName is only used in messages.
TableText tableTextOf(std::string bytes, const std::string& fileName);

// One row of cells, as views that hold as long as the reading of the rows
// does: of the table's bytes, or, for a quoted CSV cell, of its unquoted
// text kept by the reading. Blanks around cells are removed; a row may have
// fewer cells than the header, and the missing ones count as empty.
struct TableRow {
    std::vector<std::string_view> cells;
    long line = 0; // the line the row begins on
    std::vector<std::size_t> storedCells; // while it is read: its cells unquoted into the reading's storage
};

// The rows after the header in file order, one at a time: false at the end.
// Rows whose cells are all empty are passed over.
struct TableRows {
    const TableText* table = nullptr;
    std::size_t at = 0;
    long line = 0;
    bool plainRoutes = false; // a MagIC line's cells by one search for each
    std::deque<std::string> unquoted; // never moved: the cells' views stay good
};
TableRows rowsOf(const TableText& table, bool plainRoutes);
bool nextRow(TableRows& rows, TableRow& row);

} // namespace talvoren
