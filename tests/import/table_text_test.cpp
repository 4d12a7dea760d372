// The text of a table as rows of cells: both kinds, every line end, and
// the faults that stop an import with the file and the line.

#include "import/table_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/run_stop.h"
#include "test_support.h"

namespace talvoren {
namespace {

using Cells = std::vector<std::string>;

// What one pass over a table yields. The cells are held as strings of their own, so the result can
// still be compared once the table and the row that gave it are gone.
struct Read {
    TableKind kind;
    Cells columns;
    std::vector<Cells> rows;
    // For each row, the line of the file it starts on, counted from 1; same length and order as
    // rows.
    std::vector<long> lines;
};

Read readAll(const std::string& bytes, bool plainRoutes)
{
    const TableText table = tableTextOf(bytes, "t.txt");
    Read read{table.kind, table.columns, {}, {}};
    TableRows rows = rowsOf(table, plainRoutes);
    // One row is filled again by every call of nextRow, so its cells and line are copied out
    // before the next call.
    TableRow row;
    while (nextRow(rows, row)) {
        read.rows.emplace_back(row.cells.begin(), row.cells.end());
        read.lines.push_back(row.line);
    }
    return read;
}

// The quick routes' rows, checked against the plain routes'.
Read readAll(const std::string& bytes)
{
    Read read = readAll(bytes, false);
    const Read plain = readAll(bytes, true);
    EXPECT_EQ(read.rows, plain.rows) << "the quick routes cut the cells the plain ones cut";
    EXPECT_EQ(read.lines, plain.lines);
    return read;
}

TEST(TableText, EveryLineEndAndAByteOrderMarkReadAlike)
{
    // The first line gives the kind and the table's name, the second the columns. Blanks stand
    // around some cells and spare tabs end some lines, to show which of them count.
    const std::string magic = "tab \tsites\t\t\nsite\tlat\t lon \nA1\t 45.5 \t10\t\t\nB2\t-3\n";
    const std::string forms[] = {
        magic,
        magic.substr(0, magic.size() - 1), // no line end after the last line
        "\xEF\xBB\xBF" + magic,
        [&] {
            // Each line feed becomes CR LF and every other byte is kept, so this form differs from
            // the first in its line ends alone.
            std::string crlf;
            for (char c : magic)
                crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
            return crlf;
        }(),
    };
    for (const std::string& bytes : forms) {
        SCOPED_TRACE(::testing::PrintToString(bytes));
        const Read read = readAll(bytes);
        EXPECT_EQ(read.kind, TableKind::MagicSites);
        EXPECT_EQ(read.columns, (Cells{"site", "lat", "lon"}));
        // The two tabs after 10 give two empty cells, though the header has three columns, and
        // B2's short row is not filled up to three.
        EXPECT_EQ(read.rows, (std::vector<Cells>{{"A1", "45.5", "10", "", ""}, {"B2", "-3"}}));
        EXPECT_EQ(read.lines, (std::vector<long>{3, 4}));
    }
}

// Lines of every length up to a few compares of sixteen bytes, their tabs
// and blanks at every place: each is made of known cells, which come back.
TEST(TableText, MagicCellsComeBackWhereverTheirTabsFall)
{
    const std::string pieces[] = {"", "a", "45.5", "Location 12", "s1a1:s1b1:s1c1", "x y"};
    const std::string pads[] = {"", " ", "  "};
    std::string table = "tab\tsites\nsite\n";
    std::vector<Cells> made;
    // Picks the pieces and pads without chance, so each run makes the same table. Adding 7 moves
    // one piece on modulo 6: the first row of two cells reaches mix 7, takes piece 1, "a", with
    // pad 1 before it and pad 2 after it, and reads "c", tab, " a  ".
    std::size_t mix = 0;
    for (std::size_t count = 1; count <= 12; ++count) {
        // The first cell is 1 to 17 bytes long, which pushes the first tab through every place of
        // a sixteen-byte compare and one past it. It is never empty, so no line is blank.
        for (std::size_t shift = 0; shift < 17; ++shift) {
            Cells cells;
            std::string line;
            for (std::size_t k = 0; k < count; ++k) {
                const std::string& cell = k == 0 ? "c" + std::string(shift, 'z') : pieces[(mix += 7) % 6];
                cells.push_back(cell);
                line += (k == 0 ? "" : "\t") + pads[mix % 3] + cell + pads[(mix / 3) % 3];
            }
            made.push_back(cells);
            table += line + "\n";
        }
    }
    const Read read = readAll(table);
    EXPECT_EQ(read.rows, made);
}

TEST(TableText, CsvCellsMayHoldCommasQuotesAndLineEndsInQuotes)
{
    const Read read = readAll("site,samples,note\r\n"
                              "\"a,1\",\"x:y\",\"he said \"\"no\"\"\"\r\n"
                              "b,\"two\r\nlines\",plain \"quote\r\n"
                              "\r\n"
                              " c , ,\r\n");
    EXPECT_EQ(read.kind, TableKind::Csv);
    EXPECT_EQ(read.columns, (Cells{"site", "samples", "note"}));
    // A doubled quote inside quotes gives one quote, CR LF inside quotes comes back as a line
    // feed, and a quote in the middle of a bare cell stays as it is. The empty line makes no row.
    EXPECT_EQ(read.rows, (std::vector<Cells>{{"a,1", "x:y", "he said \"no\""},
                                             {"b", "two\nlines", "plain \"quote"},
                                             {"c", "", ""}}));
    EXPECT_EQ(read.lines, (std::vector<long>{2, 3, 6})) << "a row starts where its first cell does";
}

TEST(TableText, FaultsNameTheFileAndTheLine)
{
    struct Case {
        std::string bytes;
        std::string messageStart;
        long line;
    };
    const Case cases[] = {
        {"", "A tabela está vazia", 1},
        {"\xEF\xBB\xBF\r\n \n", "A tabela está vazia", 1},
        {"tab\tsamples\nsample\tsite\n", "A tabela MagIC é do tipo \"samples\"", 1},
        {"site,lat\r\na,1\nb,2\r\n", "A tabela mistura finais de linha CR LF e LF", 2},
        {"site,lat\na,1\r\n", "A tabela mistura finais de linha LF e CR LF", 2},
        {"site,lat\na,1\nb,\"open\nc,3\n", "A tabela tem um campo entre aspas que não se fecha", 3},
    };
    for (const Case& c : cases) {
        const RunStop stop = testing::stopOf([&] { readAll(c.bytes); });
        // A search backwards from position 0 can only match at the start, so 0 means that the
        // message begins with the expected words.
        EXPECT_EQ(stop.message.rfind(c.messageStart, 0), 0u) << stop.message;
        EXPECT_EQ(stop.fileName, "t.txt");
        EXPECT_EQ(stop.line, c.line) << ::testing::PrintToString(c.bytes);
        EXPECT_EQ(stop.exitStatus, 1);
    }
}

} // namespace
} // namespace talvoren
