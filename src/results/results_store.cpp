#include "results/results_store.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <utility>

#include "datafile/field_scanner.h"
#include "datafile/records.h"
#include "platform/file_errors.h"
#include "platform/file_system.h"
#include "poles/mean_pole.h"
#include "poles/site_pole.h"
#include "results/number_text.h"

namespace talvoren {

namespace {

constexpr std::string_view anglePattern = "####.#";
constexpr std::size_t firstReadSize = 64 * 1024;

SavedResult readSavedResult(FieldScanner& scanner)
{
    SavedResult result;
    result.key = readNumber(scanner);
    result.meanLon = readNumber(scanner);
    result.meanLat = readNumber(scanner);
    result.meanA95 = readNumber(scanner);
    result.secondLon = readNumber(scanner);
    result.secondLat = readNumber(scanner);
    result.secondA95 = readNumber(scanner);
    result.markedList = readText(scanner);
    return result;
}

std::vector<SavedResult> readAll(FieldScanner& scanner)
{
    std::vector<SavedResult> results;
    while (!atEnd(scanner))
        results.push_back(readSavedResult(scanner));
    closeScanner(scanner);
    return results;
}

// The whole file from offset 0 into reader.readBuffer; returns its length.
// A read shorter than asked for has met the end of a regular file.
std::size_t readWholeStore(StoreReader& reader)
{
    if (reader.readBuffer.size() < firstReadSize)
        reader.readBuffer.resize(firstReadSize);
    std::size_t length = 0;
    for (;;) {
        std::size_t room = reader.readBuffer.size() - length;
        ssize_t got = ::pread(reader.fd, reader.readBuffer.data() + length, room, static_cast<off_t>(length));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            stopOnFileError(errno, resultsStoreName);
        }
        length += static_cast<std::size_t>(got);
        if (static_cast<std::size_t>(got) < room)
            return length;
        reader.readBuffer.resize(reader.readBuffer.size() * 2);
    }
}

void unmapStore(StoreReader& reader)
{
    if (reader.mapped != nullptr)
        ::munmap(const_cast<char*>(reader.mapped), reader.mappedLength);
    reader.mapped = nullptr;
    reader.mappedLength = 0;
}

// Maps the store anew when its length has changed since it was mapped.
void remapStore(StoreReader& reader)
{
    if (!reader.mappable)
        return;
    struct stat status {};
    if (::fstat(reader.fd, &status) != 0)
        stopOnFileError(errno, resultsStoreName);
    auto length = static_cast<std::size_t>(status.st_size);
    if (length == reader.mappedLength)
        return;
    unmapStore(reader);
    if (length == 0)
        return;
    void* map = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, reader.fd, 0);
    if (map == MAP_FAILED) {
        reader.mappable = false;
        return;
    }
    reader.mapped = static_cast<const char*>(map);
    reader.mappedLength = length;
}

} // namespace

std::string shortName(const std::string& entryName)
{
    return entryName.size() <= 2 ? std::string{} : entryName.substr(2);
}

std::string markedListOf(const EntryTable& table)
{
    std::string list;
    for (int j = 1; j <= table.count; ++j) {
        const PoleEntry& entry = table.entries[static_cast<std::size_t>(j)];
        if (entry.mark == 1) {
            list += shortName(entry.entryName);
            list += ',';
        }
    }
    if (!list.empty())
        list.pop_back();
    return list;
}

std::string savedResultLine(float resultKey, const MeanPole& mean, const EntryTable& table)
{
    std::string line;
    appendNumberItemText(line, resultKey);
    for (float angle : {mean.meanLon, mean.meanLat, mean.meanA95, mean.secondLon, mean.secondLat, mean.secondA95})
        appendPatternNumberText(line, angle * DEG, anglePattern);
    line += "  \"";
    line += markedListOf(table);
    line += "\"\r\n";
    return line;
}

std::vector<SavedResult> parseResults(std::string text, std::string fileName)
{
    FieldScanner scanner = scannerOverText(std::move(text), std::move(fileName));
    return readAll(scanner);
}

StoreReader openStoreReader()
{
    StoreReader reader;
    reader.fd = ::open(resultsStoreName, O_RDONLY | O_CLOEXEC);
    if (reader.fd < 0)
        stopOnFileError(errno, resultsStoreName);
    return reader;
}

StoreReader storeReaderOverText(std::string text)
{
    StoreReader reader;
    reader.bytes = std::move(text);
    return reader;
}

const std::vector<SavedResult>& rereadResults(StoreReader& reader)
{
    if (reader.fd >= 0) {
        if (--reader.readingsUntilStat < 0) {
            remapStore(reader);
            reader.readingsUntilStat = storeStatInterval - 1;
        }
        std::string_view content;
        if (reader.mappable) {
            content = std::string_view(reader.mapped, reader.mappedLength);
        } else {
            content = std::string_view(reader.readBuffer.data(), readWholeStore(reader));
        }
        if (reader.parsed && content == reader.bytes)
            return reader.results;
        reader.bytes.assign(content);
        reader.parsed = false;
    }
    if (!reader.parsed) {
        reader.results = parseResults(reader.bytes);
        reader.parsed = true;
    }
    return reader.results;
}

void closeStoreReader(StoreReader& reader)
{
    unmapStore(reader);
    if (reader.fd >= 0)
        ::close(std::exchange(reader.fd, -1));
}

void ensureExists()
{
    TextFileWriter store = appendTextFile(resultsStoreName);
    closeTextFile(store);
}

void appendResult(float resultKey, const MeanPole& mean, const EntryTable& table)
{
    appendToFile(resultsStoreName, savedResultLine(resultKey, mean, table));
}

bool isEmpty()
{
    return fileLength(resultsStoreName) == 0;
}

std::vector<SavedResult> readResults()
{
    FieldScanner scanner = openScanner(resultsStoreName);
    return readAll(scanner);
}

void removeStore()
{
    removeFile(resultsStoreName);
}

} // namespace talvoren
