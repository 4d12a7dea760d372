#include "results/results_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <string_view>
#include <utility>

#include "datafile/field_scanner.h"
#include "datafile/records.h"
#include "platform/descriptor.h"
#include "platform/file_errors.h"
#include "platform/file_system.h"
#include "platform/interruption.h"
#include "platform/run_stop.h"
#include "poles/mean_pole.h"
#include "poles/site_pole.h"
#include "text/number_text.h"

namespace talvoren {

namespace {

constexpr std::string_view anglePattern = "####.#";
// A store replaced or removed by the run that held it between our open and
// our lock is opened again; a name that keeps changing under us is given up.
constexpr int lockAttempts = 8;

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

[[noreturn]] void stopOnUnreadableStore(const std::string& fileName, long line, const std::string& why)
{
    stopRun(fileName + " não pode ser lido como resultados salvos (" + why +
                "); o arquivo de dados não foi alterado. Para recuperar os outros resultados, corrija ou apague"
                " essa linha com um editor de texto (cada resultado salvo ocupa uma linha) e rode o programa de novo",
            fileName, line);
}

// Every line the G command writes is read as exactly one result, its line end
// consumed with the list's closing quote.
bool endsItsLine(FieldScanner& scanner, long startLine)
{
    if (atEnd(scanner))
        return scanner.line <= startLine + 1;
    return readPosition(scanner) > 0 && scanner.buffer[readPosition(scanner) - 1] == '\n' && scanner.line == startLine + 1;
}

[[noreturn]] void refuseSymbolicLink()
{
    stopRun(std::string(resultsStoreName) +
                " é um link simbólico; o programa só guarda resultados num arquivo comum do diretório atual."
                " Nada foi alterado. Remova o link (o arquivo para onde ele aponta fica como está) e rode o"
                " programa de novo",
            resultsStoreName);
}

[[noreturn]] void refuseLockedStore()
{
    stopRun("Outra execução do programa está usando este diretório (" + std::string(resultsStoreName) +
                " está travado por ela). Nada foi alterado. Termine a outra execução, ou rode esta em outro"
                " diretório",
            resultsStoreName);
}

// Opens the store for reading and writing, creating it when missing, never
// through a symbolic link; notes whether this run made it.
void openStoreFile(ResultsStore& store)
{
    bool create = false;
    for (;;) {
        const int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT | O_EXCL : 0);
        int fd = openRetried(resultsStoreName, flags, 0666);
        if (fd >= 0) {
            store.file = Descriptor(fd);
            store.madeByThisRun = create;
            return;
        }
        // Missing: made here; made by another run in between: opened as its.
        if ((!create && errno == ENOENT) || (create && errno == EEXIST)) {
            create = !create;
            continue;
        }
        struct stat status {};
        if (errno == ELOOP && ::lstat(resultsStoreName, &status) == 0 && S_ISLNK(status.st_mode))
            refuseSymbolicLink();
        stopOnFileError(errno, resultsStoreName);
    }
}

[[noreturn]] void refuseOtherKindOfFile()
{
    stopRun(std::string(resultsStoreName) +
                " não é um arquivo comum; o programa só guarda resultados num arquivo comum do diretório atual."
                " Nada foi alterado. Dê outro nome ao que tem esse nome e rode o programa de novo",
            resultsStoreName);
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

enum class NameStandsFor { HeldFile, Nothing, AnotherFile };

// What the store's name stands for now: a run that held the lock may have
// removed or replaced the store after we opened it, and someone may remove
// it during the run, after which another run may make its own.
NameStandsFor whatTheNameStandsFor(int fd, struct stat& held, struct stat& named)
{
    if (::fstat(fd, &held) != 0)
        stopOnFileError(errno, resultsStoreName);
    if (::lstat(resultsStoreName, &named) != 0)
        return NameStandsFor::Nothing;
    return sameFile(held, named) ? NameStandsFor::HeldFile : NameStandsFor::AnotherFile;
}

NameStandsFor whatTheNameStandsFor(int fd)
{
    struct stat held {};
    struct stat named {};
    return whatTheNameStandsFor(fd, held, named);
}

// Whether the name still stands for the file held open, which must be a
// plain file reached by no link.
bool nameStandsFor(int fd)
{
    struct stat held {};
    struct stat named {};
    const NameStandsFor what = whatTheNameStandsFor(fd, held, named);
    if (!S_ISREG(held.st_mode))
        refuseOtherKindOfFile();
    if (what == NameStandsFor::AnotherFile && S_ISLNK(named.st_mode))
        refuseSymbolicLink();
    return what == NameStandsFor::HeldFile;
}

off_t lengthOf(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        stopOnFileError(errno, resultsStoreName);
    return status.st_size;
}

// What ends a last line that the store holds without its line end (ended
// by hand, or by another program, after its last result), so that an
// appended result stands on a line of its own; nothing when the store ends
// with a line end or its last line holds only blanks and tabs.
std::string_view endOfUnterminatedLine(int fd, off_t length)
{
    std::array<char, 4096> tail{};
    const auto room = static_cast<off_t>(tail.size());
    const off_t start = length > room ? length - room : 0;
    const ssize_t got = readOnce(fd, tail.data(), static_cast<std::size_t>(length - start), start);
    if (got < 0)
        stopOnFileError(errno, resultsStoreName);
    const std::string_view text(tail.data(), static_cast<std::size_t>(got));
    const std::size_t lastLineFeed = text.rfind('\n');
    const std::string_view lastLine = lastLineFeed == std::string_view::npos ? text : text.substr(lastLineFeed + 1);
    if (lastLine.find_first_not_of(" \t\r") == std::string_view::npos)
        return {};
    return lastLine.ends_with('\r') ? "\n" : "\r\n";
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

std::string savedResultLine(float resultKey, const MeanPole& mean, const EntryTable& table, bool plainRoutes)
{
    std::string line;
    appendNumberItemText(line, resultKey, plainRoutes);
    for (float angle : {mean.meanLon, mean.meanLat, mean.meanA95, mean.secondLon, mean.secondLat, mean.secondA95})
        appendPatternNumberText(line, angle * DEG, anglePattern, plainRoutes);
    line += "  \"";
    line += markedListOf(table);
    line += "\"\r\n";
    return line;
}

StoredResults readStoredResults(std::string bytes, const std::string& fileName, bool plainRoutes)
{
    StoredResults stored;
    stored.bytes = std::move(bytes);
    FieldScanner scanner = scannerOverText(stored.bytes, fileName);
    scanner.plainRoutes = plainRoutes;
    while (!atEnd(scanner)) {
        const long startLine = scanner.line;
        try {
            stored.results.push_back(readSavedResult(scanner));
        } catch (const RunStop& stop) {
            stopOnUnreadableStore(fileName, startLine, stop.message);
        }
        if (!endsItsLine(scanner, startLine))
            stopOnUnreadableStore(fileName, startLine, "a linha não tem a forma de um resultado salvo");
        stored.readingEnds.push_back(readPosition(scanner));
    }
    // The reading ends at a Ctrl-Z as well as at the last byte: results after
    // one would be lost with the store at the finish.
    const std::size_t readTo = stored.readingEnds.empty() ? 0 : stored.readingEnds.back();
    if (stored.bytes.find_first_not_of(std::string_view(" \t\r\n\x1a\0", 6), readTo) != std::string::npos)
        stopOnUnreadableStore(fileName, scanner.line, "a leitura para num Ctrl-Z antes do fim do arquivo");
    closeScanner(scanner);
    return stored;
}

std::string_view bytesOfResult(const StoredResults& stored, std::size_t k)
{
    const std::size_t start = k == 0 ? 0 : stored.readingEnds[k - 1];
    return std::string_view(stored.bytes).substr(start, stored.readingEnds[k] - start);
}

StoreReader readerOf(const StoredResults& stored)
{
    StoreReader reader;
    reader.stored = &stored;
    reader.inserted.assign(stored.results.size(), false);
    reader.insertedLines.resize(stored.results.size());
    // A NaN key equals no SIT number, so it is never looked up.
    for (std::size_t k = 0; k < stored.results.size(); ++k) {
        if (!std::isnan(stored.results[k].key))
            reader.byKey.push_back(k);
    }
    // Minus zero and zero are one key, as they compare equal.
    std::stable_sort(reader.byKey.begin(), reader.byKey.end(),
                     [&](std::size_t a, std::size_t b) { return stored.results[a].key < stored.results[b].key; });
    for (std::size_t k : reader.byKey)
        reader.sortedKeys.push_back(stored.results[k].key);
    return reader;
}

std::span<const std::size_t> resultsKeyed(const StoreReader& reader, float key)
{
    if (std::isnan(key))
        return {}; // NaN equals nothing, and would seem to equal every key here
    auto [first, last] = std::equal_range(reader.sortedKeys.begin(), reader.sortedKeys.end(), key);
    const auto start = static_cast<std::size_t>(first - reader.sortedKeys.begin());
    return std::span<const std::size_t>(reader.byKey).subspan(start, static_cast<std::size_t>(last - first));
}

const SavedResult& insertResult(StoreReader& reader, std::size_t k)
{
    reader.inserted[k] = true;
    return reader.stored->results[k];
}

std::string bytesNotInserted(const StoreReader& reader)
{
    std::string kept;
    for (std::size_t k = 0; k < reader.inserted.size(); ++k) {
        if (!reader.inserted[k])
            kept += bytesOfResult(*reader.stored, k);
    }
    return kept;
}

std::vector<float> keysNotInserted(const StoreReader& reader)
{
    std::vector<float> keys;
    for (std::size_t k = 0; k < reader.inserted.size(); ++k) {
        const float key = reader.stored->results[k].key;
        const bool seen = std::any_of(keys.begin(), keys.end(), [&](float known) {
            return known == key || (std::isnan(known) && std::isnan(key));
        });
        if (!reader.inserted[k] && !seen)
            keys.push_back(key);
    }
    return keys;
}

namespace {

// The store is no longer one an interruption may remove.
void letGo(ResultsStore& store)
{
    if (store.file.fd >= 0 && store.madeByThisRun)
        removeOnInterruptionWhileEmpty(-1, nullptr);
}

} // namespace

ResultsStore::ResultsStore(ResultsStore&& other) noexcept
    : file(std::move(other.file)), madeByThisRun(std::exchange(other.madeByThisRun, false)),
      plainRoutes(other.plainRoutes)
{
}

ResultsStore& ResultsStore::operator=(ResultsStore&& other) noexcept
{
    if (this != &other) {
        letGo(*this);
        file = std::move(other.file);
        madeByThisRun = std::exchange(other.madeByThisRun, false);
        plainRoutes = other.plainRoutes;
    }
    return *this;
}

ResultsStore::~ResultsStore() { letGo(*this); }

ResultsStore openResultsStore()
{
    for (int attempt = 0; attempt < lockAttempts; ++attempt) {
        ResultsStore store;
        openStoreFile(store);
        if (!nameStandsFor(store.file.fd))
            continue;
        if (::flock(store.file.fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK)
                refuseLockedStore();
            stopOnFileError(errno, resultsStoreName);
        }
        // The run that held the lock may have removed the store, or put
        // another in its place, while we waited for it: a store that is no
        // longer under its name is opened again.
        if (nameStandsFor(store.file.fd)) {
            if (store.madeByThisRun)
                removeOnInterruptionWhileEmpty(store.file.fd, resultsStoreName);
            return store;
        }
    }
    refuseLockedStore();
}

void ensureExists()
{
    ResultsStore store;
    openStoreFile(store);
    nameStandsFor(store.file.fd); // refuses what is not a plain file
    // Made only to be sure it can be: it goes again, unless another run has
    // taken it in the meantime.
    if (store.madeByThisRun && ::flock(store.file.fd, LOCK_EX | LOCK_NB) == 0)
        removeIfMadeEmpty(store);
}

void removeIfMadeEmpty(ResultsStore& store)
{
    if (store.file.fd >= 0 && store.madeByThisRun && isEmpty(store))
        removeStore(store);
}

void appendResult(ResultsStore& store, float resultKey, const MeanPole& mean, const EntryTable& table)
{
    const off_t before = lengthOf(store.file.fd);
    const std::string line =
        std::string(endOfUnterminatedLine(store.file.fd, before)) + savedResultLine(resultKey, mean, table, store.plainRoutes);
    if (const int error = writeAll(store.file.fd, line, before); error != 0) {
        // What a full disk took of the line goes again; the store is as it was.
        truncateTo(store.file.fd, before);
        stopOnFileError(error, resultsStoreName);
    }
}

bool isEmpty(const ResultsStore& store) { return lengthOf(store.file.fd) == 0; }

StoredResults readStore(const ResultsStore& store, bool plainRoutes)
{
    std::string bytes;
    if (const int error = readAllInto(store.file.fd, 0, bytes); error != 0)
        stopOnFileError(error, resultsStoreName);
    return readStoredResults(std::move(bytes), resultsStoreName, plainRoutes);
}

void replaceStore(ResultsStore& store, const std::string& bytes)
{
    if (whatTheNameStandsFor(store.file.fd) == NameStandsFor::AnotherFile)
        stopRun(std::string(resultsStoreName) +
                    " foi trocado por outro arquivo durante a execução e não foi alterado. Os resultados que não"
                    " foram gravados no arquivo de dados são as linhas abaixo; junte-as a ele com um editor de"
                    " texto:\n" + bytes,
                resultsStoreName);
    FileReplacement replacement = beginReplacement(resultsStoreName);
    writeReplacement(replacement, bytes);
    commitReplacement(replacement, false);
    // The name now stands for the new file; the one held is the old content.
    store = ResultsStore();
}

void removeStore(ResultsStore& store)
{
    // A store made by another run under the same name is that run's.
    if (whatTheNameStandsFor(store.file.fd) == NameStandsFor::HeldFile)
        removeFile(resultsStoreName);
    store = ResultsStore();
}

} // namespace talvoren
