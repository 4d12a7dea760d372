#include "import/table_text.h"

#include <algorithm>
#include <bit>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/descriptor.h"
#include "platform/file_errors.h"
#include "platform/file_system.h"
#include "platform/run_stop.h"

namespace talvoren {

namespace {

std::string wholeFile(const std::string& fileName)
{
    // Read once from its start: standard input will do.
    requireReadableRegularFile(fileName, PipesAllowed::StandardInput);
    const Descriptor file(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.isOpen())
        stopOnFileError(errno, fileName);
    // A regular file's size makes room for all of it at once.
    struct stat status {};
    const bool regular = ::fstat(file.fd, &status) == 0 && S_ISREG(status.st_mode);
    std::string bytes;
    bytes.reserve(regular ? static_cast<std::size_t>(status.st_size) : 0);
    if (const int error = readAllInto(file.fd, atReadPosition, bytes); error != 0)
        stopOnFileError(error, fileName);
    return bytes;
}

long lineAt(const std::string& bytes, std::size_t at)
{
    return 1 + static_cast<long>(std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// The line ends of the first line are those of the whole file: the CR of a
// CR LF file goes, and the first line end of the other kind stops the run.
void takeLineEnds(std::string& bytes, const std::string& fileName)
{
    const std::size_t first = bytes.find('\n');
    if (first == std::string::npos)
        return;
    const bool crlf = first > 0 && bytes[first - 1] == '\r';
    const auto mixed = [&](std::size_t at) {
        stopRun(std::string("A tabela mistura finais de linha ") + (crlf ? "CR LF e LF" : "LF e CR LF") +
                    "; grave-a com um só tipo de final de linha",
                fileName, lineAt(bytes, at));
    };
    if (!crlf) {
        // One search, where a search for every line end took a tenth of an
        // import of a million rows.
        if (const std::size_t cr = bytes.find("\r\n", first); cr != std::string::npos)
            mixed(cr + 1);
        return;
    }
    for (std::size_t at = first; at != std::string::npos; at = bytes.find('\n', at + 1)) {
        if (at == 0 || bytes[at - 1] != '\r')
            mixed(at);
    }
    std::size_t kept = 0;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n')
            continue;
        bytes[kept++] = bytes[at];
    }
    bytes.resize(kept);
}

std::string_view trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The cells of one MagIC line, from `at` to its LF (or the end).
std::size_t splitTabs(std::string_view bytes, std::size_t at, std::vector<std::string_view>& cells)
{
    std::size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos)
        end = bytes.size();
    const std::string_view line = bytes.substr(at, end - at);
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        cells.push_back(trimmed(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start)));
        if (tab == std::string_view::npos)
            break;
        start = tab + 1;
    }
    return end == bytes.size() ? end : end + 1;
}

// Most cells have no blank at either end.
std::string_view trimmedCell(const char* first, const char* last)
{
    const std::string_view cell(first, static_cast<std::size_t>(last - first));
    return cell.empty() || (cell.front() != ' ' && cell.back() != ' ') ? cell : trimmed(cell);
}

// The same cells as splitTabs, the tabs of a line found sixteen bytes at a
// compare instead of by a search for each cell, most of which are a few
// bytes long: the search of every cell took a fifth of an import.
std::size_t splitTabsByMasks(std::string_view bytes, std::size_t at, std::vector<std::string_view>& cells)
{
    std::size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos)
        end = bytes.size();
    const char* p = bytes.data() + at;
    const char* const lineEnd = bytes.data() + end;
    const char* cellStart = p;
#if defined(__SSE2__)
    const __m128i tabs = _mm_set1_epi8('\t');
    for (; lineEnd - p >= 16; p += 16) {
        auto found = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), tabs)));
        while (found != 0) {
            const char* const tab = p + std::countr_zero(found);
            cells.push_back(trimmedCell(cellStart, tab));
            cellStart = tab + 1;
            found &= found - 1;
        }
    }
#endif
    for (; p < lineEnd; ++p) {
        if (*p == '\t') {
            cells.push_back(trimmedCell(cellStart, p));
            cellStart = p + 1;
        }
    }
    cells.push_back(trimmedCell(cellStart, lineEnd));
    return end == bytes.size() ? end : end + 1;
}

// One CSV record from `at`: its cells (quoted ones unquoted into storage,
// their places noted, and viewed once the record is complete), and where
// the next record begins. Lines are counted on.
std::size_t splitCsv(std::string_view bytes, std::size_t at, TableRow& row, std::deque<std::string>& unquoted,
                     long& line, const std::string& fileName)
{
    std::size_t cellStart = at;
    for (;;) {
        if (at < bytes.size() && bytes[at] == '"' && trimmed(bytes.substr(cellStart, at - cellStart)).empty()) {
            const long opened = line;
            std::string text;
            ++at;
            for (;;) {
                const std::size_t quote = bytes.find('"', at);
                if (quote == std::string_view::npos)
                    stopRun("A tabela tem um campo entre aspas que não se fecha", fileName, opened);
                line += static_cast<long>(std::count(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                                     bytes.begin() + static_cast<std::ptrdiff_t>(quote), '\n'));
                text.append(bytes.substr(at, quote - at));
                at = quote + 1;
                if (at < bytes.size() && bytes[at] == '"') {
                    text += '"';
                    ++at;
                    continue;
                }
                break;
            }
            // Anything between the closing quote and the comma belongs to the cell.
            const std::size_t stop = bytes.find_first_of(",\n", at);
            text.append(bytes.substr(at, stop == std::string_view::npos ? std::string_view::npos : stop - at));
            unquoted.push_back(std::move(text));
            row.storedCells.push_back(row.cells.size());
            row.cells.emplace_back();
            at = stop == std::string_view::npos ? bytes.size() : stop;
        } else {
            const std::size_t stop = bytes.find_first_of(",\n\"", at);
            if (stop != std::string_view::npos && bytes[stop] == '"') {
                // A quote inside an unquoted cell is only a character.
                at = stop + 1;
                continue;
            }
            at = stop == std::string_view::npos ? bytes.size() : stop;
            row.cells.push_back(trimmed(bytes.substr(cellStart, at - cellStart)));
        }
        if (at == bytes.size())
            return at;
        if (bytes[at] == '\n') {
            ++line;
            return at + 1;
        }
        cellStart = ++at; // past the comma
    }
}

void resolveStoredCells(TableRow& row, const std::deque<std::string>& unquoted)
{
    const std::size_t first = unquoted.size() - row.storedCells.size();
    for (std::size_t k = 0; k < row.storedCells.size(); ++k)
        row.cells[row.storedCells[k]] = trimmed(unquoted[first + k]);
}

bool allEmpty(const TableRow& row)
{
    return std::all_of(row.cells.begin(), row.cells.end(), [](std::string_view cell) { return cell.empty(); });
}

} // namespace

TableText tableTextOf(std::string bytes, const std::string& fileName)
{
    TableText table;
    table.fileName = fileName;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    if (bytes.find_first_not_of(" \t\r\n") == std::string::npos)
        stopRun("A tabela está vazia", fileName, 1);
    takeLineEnds(bytes, fileName);
    table.bytes = std::move(bytes);
    const std::string_view text = table.bytes;

    std::vector<std::string_view> first;
    std::size_t at = splitTabs(text, 0, first);
    if (first.size() >= 2 && first[0] == "tab") {
        if (first[1] != "sites")
            stopRun("A tabela MagIC é do tipo \"" + std::string(first[1]) +
                        "\"; só se importam tabelas do tipo \"sites\"",
                    fileName, 1);
        table.kind = TableKind::MagicSites;
        table.headerLine = 2;
        std::vector<std::string_view> names;
        if (at < text.size())
            at = splitTabs(text, at, names);
        for (std::string_view name : names)
            table.columns.emplace_back(name);
    } else {
        table.kind = TableKind::Csv;
        TableRow header;
        std::deque<std::string> unquoted;
        long line = 1;
        at = splitCsv(text, 0, header, unquoted, line, fileName);
        resolveStoredCells(header, unquoted);
        for (std::string_view name : header.cells)
            table.columns.emplace_back(name);
    }
    while (!table.columns.empty() && table.columns.back().empty())
        table.columns.pop_back();
    table.dataStart = at;
    return table;
}

TableText readTableText(const std::string& fileName) { return tableTextOf(wholeFile(fileName), fileName); }

TableRows rowsOf(const TableText& table, bool plainRoutes)
{
    return {&table, table.dataStart, table.headerLine + 1, plainRoutes, {}};
}

bool nextRow(TableRows& rows, TableRow& row)
{
    const std::string_view text = rows.table->bytes;
    while (rows.at < text.size()) {
        row.cells.clear();
        row.storedCells.clear();
        row.line = rows.line;
        if (rows.table->kind == TableKind::MagicSites) {
            rows.at = rows.plainRoutes ? splitTabs(text, rows.at, row.cells) : splitTabsByMasks(text, rows.at, row.cells);
            ++rows.line;
        } else {
            rows.at = splitCsv(text, rows.at, row, rows.unquoted, rows.line, rows.table->fileName);
            resolveStoredCells(row, rows.unquoted);
        }
        if (!allEmpty(row))
            return true;
    }
    return false;
}

} // namespace talvoren
