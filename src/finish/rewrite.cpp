#include "finish/rewrite.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "datafile/data_file_shape.h"
#include "datafile/field_scanner.h"
#include "datafile/number_conversion.h"
#include "datafile/number_memo.h"
#include "datafile/record_kind.h"
#include "datafile/record_layouts.h"
#include "datafile/rewritable_values.h"
#include "platform/descriptor.h"
#include "platform/file_errors.h"
#include "platform/file_system.h"
#include "platform/run_stop.h"
#include "text/number_text.h"
#include "results/results_store.h"

namespace talvoren {

namespace {

// Room for the quoted tag, the quotes of the texts, the blanks, commas and
// the line end of any one line, besides its numbers and texts.
constexpr std::size_t punctuationRoom = 32;
// A number item after another number may take one blank more (iAfterNumber).
constexpr std::size_t numberRoom = numberTextRoom + 1;
// Room a block keeps beyond its hand-on size, so that ordinary lines never
// find it full.
constexpr std::size_t blockSpareRoom = 64 * 1024;

// Where a record began, for the message of a value that cannot be written.
struct RecordPlace {
    const FieldScanner& data;
    long line = 0;
};

// The rewritten text is built in a block of memory and handed on a block at
// a time, so a large file never sits in memory: to the rewrite file and, when
// the data file is replaced as the rewrite goes, to its new content too. Each
// line first makes room for the longest text it can have and is then written
// straight into the block, so no piece of it checks for room or grows a
// string.
struct OutputBlock {
    TextFileWriter* out = nullptr;  // the rewrite file, unless it is a name of the copy
    FileReplacement* copy = nullptr;
    // A file whose lines end with a LF alone is read with a CR before each
    // LF; every CR of the text is one of those or of the line ends written,
    // and none goes to the file.
    bool lineFeedEnds = false;
    const RecordPlace* place = nullptr; // the record being written
    bool refused = false;               // the finish was refused: nothing it wrote may stay
    bool plainRoutes = false;           // every check the obvious way, for checking the quick ones
    NumberTextCache numbers = NumberTextCache();
    std::vector<char> bytes = std::vector<char>(textWriterBufferSize + blockSpareRoom);
    std::size_t used = 0;
    // Where each inserted line starts in the new content, by the result it
    // holds, for the line numbers of a result inserted more than once: the
    // bytes handed on before this block, and the carriage returns of this
    // block that a LF file leaves out, counted up to bytes[crsCountedTo].
    std::vector<std::pair<std::size_t, std::uint64_t>> insertions = {};
    std::uint64_t handedOn = 0;
    std::size_t crsCountedTo = 0;
    std::size_t crsBefore = 0;
};

// The offset in the new content of the next byte the block takes.
std::uint64_t nextOffset(OutputBlock& block)
{
    if (block.lineFeedEnds) {
        const auto from = block.bytes.begin() + static_cast<std::ptrdiff_t>(block.crsCountedTo);
        block.crsBefore += static_cast<std::size_t>(
            std::count(from, block.bytes.begin() + static_cast<std::ptrdiff_t>(block.used), '\r'));
        block.crsCountedTo = block.used;
    }
    return block.handedOn + block.used - block.crsBefore;
}

// The bytes as they go to the file, unchanged.
void handOnBytes(OutputBlock& block, std::string_view bytes)
{
    if (block.out != nullptr)
        writeText(*block.out, bytes);
    if (block.copy != nullptr)
        writeReplacement(*block.copy, bytes);
}

void handOn(OutputBlock& block)
{
    std::string_view text(block.bytes.data(), block.used);
    if (block.lineFeedEnds) {
        const auto end = std::remove(block.bytes.begin(), block.bytes.begin() + static_cast<std::ptrdiff_t>(block.used), '\r');
        text = std::string_view(block.bytes.data(), static_cast<std::size_t>(end - block.bytes.begin()));
    }
    handOnBytes(block, text);
    block.handedOn += text.size();
    block.used = 0;
    block.crsCountedTo = 0;
    block.crsBefore = 0;
}

// A text the rewrite writes between double quotes cannot hold one: quotes
// have no escape, and the text would be cut short at it when the file is
// read again, taking the items after it with it.
[[noreturn]] void refuseQuotedText(OutputBlock& block, std::string_view text)
{
    const RecordPlace& place = *block.place;
    block.refused = true;
    // A long text is shown by its start, cut where no UTF-8 character is split.
    std::size_t shown = std::min<std::size_t>(text.size(), 40);
    while (shown < text.size() && shown > 0 && (static_cast<unsigned char>(text[shown]) & 0xC0) == 0x80)
        --shown;
    stopRun("O texto «" + std::string(text.substr(0, shown)) + (shown < text.size() ? "..." : "") +
                "» contém aspas (\"), que a regravação não pode escrever entre aspas; o arquivo de dados não foi "
                "alterado e os resultados continuam em " + resultsStoreName +
                ". Tire as aspas desse texto (ou troque-as por apóstrofos) e termine de novo",
            place.data.fileName, place.line);
}


// The pieces of one line, written at `at` into room made beforehand.
struct Line {
    char* at = nullptr;
    NumberTextCache& numbers;
    OutputBlock& block;

    void put(char c) { *at++ = c; }
    // An empty piece may have no storage at all (a null data pointer),
    // which memcpy must never be given, even for no bytes.
    void put(std::string_view s)
    {
        if (!s.empty())
            std::memcpy(at, s.data(), s.size());
        at += s.size();
    }
    // Searching every text for a quote took a sixteenth of the rewrite's
    // instructions; the texts of a record read where it stands, as a plain
    // record, hold none, and its tag is three capitals.
    bool textsHoldNoQuote = false;

    // Inline: a call for each text, with the refusal in it, cost another
    // 2 % of them.
    [[gnu::always_inline]] void quoted(std::string_view s)
    {
        if (!textsHoldNoQuote && s.find('"') != std::string_view::npos) [[unlikely]]
            refuseQuotedText(block, s);
        put('"');
        put(s);
        put('"');
    }
    void t(float x) { at = putTrimmedNumberText(at, x, numbers); }
    void i(float x) { at = putNumberItemText(at, x, numbers); }
    // A number item after another number: a minus sign written straight
    // after the digits before it would join the two into one item when the
    // file is read again, so a negative one is set apart by a blank.
    void iAfterNumber(float x)
    {
        if (x < 0.0f)
            put(' ');
        i(x);
    }
    void minutes(float x) { at = minutesText(at, x, numbers.plainRoutes); }
    // A degrees text, with the separator before it, without the blanks,
    // tabs, CRs and LFs that its number passes over: read again, its sign is
    // where the first reading found it, and the line stays one line. Nothing
    // but them before the comma is written as 0. A text that begins with a
    // comma (an empty degrees field, which runs on through the next comma
    // and takes the minutes with it) follows a comma, not a blank: the
    // number before a blank would take that comma as its own end, and the
    // record would be read one item short.
    void degrees(std::string_view text)
    {
        char* const separator = at++;
        char* const start = at;
        for (const char c : text) {
            if (!ignoredInNumbers(c))
                *at++ = c;
        }
        if (at - start == 1) {
            at = start;
            put("0,");
        }
        *separator = *start == ',' ? ',' : ' ';
    }
    void endLine()
    {
        put('\r');
        put('\n');
    }
};

// A line with room for textBytes of texts and the given count of numbers. A
// block without that room is handed on first; a line longer than a whole
// block is given a block of its own.
Line startLine(OutputBlock& block, std::size_t textBytes, std::size_t numbers)
{
    const std::size_t room = punctuationRoom + textBytes + numbers * numberRoom;
    if (block.bytes.size() - block.used < room) {
        handOn(block);
        if (block.bytes.size() < room)
            block.bytes.resize(room);
    }
    return Line{block.bytes.data() + block.used, block.numbers, block};
}

void endLine(OutputBlock& block, Line& line)
{
    line.endLine();
    block.used = static_cast<std::size_t>(line.at - block.bytes.data());
}

float tenths(float x, const RecordPlace& place, std::string_view tag, int item)
{
    std::optional<float> rounded = roundTenth16(x);
    if (!rounded)
        stopRun("Overflow: o valor " + trimmedNumberText(x, place.data.plainRoutes) + " (item " + std::to_string(item) + " do registro " +
                    std::string(tag) + ") não pode ser reescrito, pois a reescrita guarda décimos em 16 bits (de -3276.8 a 3276.7)",
                place.data.fileName, place.line);
    return *rounded;
}

void writeCollection(FieldScanner& data, OutputBlock& block, std::string_view tag)
{
    CollectionItems items = readCollectionItems(data);
    Line line = startLine(block, tag.size() + items.title1.size() + items.title2.size(), 1);
    line.quoted(tag);
    line.put(' ');
    line.quoted(items.title1);
    line.put(' ');
    line.t(items.number);
    line.put(' ');
    line.quoted(items.title2);
    endLine(block, line);
}

// The inserted mean-pole line of one saved result. Read again, the part of
// the line after the second longitude is the first field of a record with
// another tag; a list of fewer than two names holds no comma to end that
// field, which would then swallow the line end and make the next line be
// passed over with it. A comma after the list ends it there.
void writeMeanPole(const SavedResult& result, OutputBlock& block)
{
    Line line = startLine(block, result.markedList.size(), 6);
    line.put("\"MED\" ");
    line.t(result.meanLon);
    line.put(',');
    line.t(result.meanLat);
    line.i(result.meanA95);
    line.t(result.secondLon);
    line.put(',');
    line.t(result.secondLat);
    line.i(result.secondA95);
    line.quoted(result.markedList);
    if (result.markedList.find(',') == std::string::npos)
        line.put(',');
    endLine(block, line);
}

// A site number whose text reads back as another number would join two
// sites under one number, and part a saved result from its site.
void refuseUnwritableSiteNumber(float siteNumber, const RecordPlace& place)
{
    if (readsBackAsItself(siteNumber, place.data.plainRoutes))
        return;
    stopRun("O número de sítio do registro SIT seria reescrito como " +
                trimmedNumberText(siteNumber, place.data.plainRoutes) +
                ", que é lido de volta como outro número: a reescrita juntaria sítios diferentes sob um número e "
                "separaria os resultados salvos de seus sítios. Dê a esse sítio um número de no máximo sete "
                "algarismos e termine de novo",
            place.data.fileName, place.line);
}

// The saved results keyed by a SIT number, after its line. Kept out of the
// record walk: inlined, its bookkeeping made the compiler give up inlining
// the reading of plain records there, which costs more than this call.
[[gnu::noinline]] void insertMeanPoles(StoreReader& store, OutputBlock& block, float siteNumber)
{
    for (std::size_t k : resultsKeyed(store, siteNumber)) {
        block.insertions.emplace_back(k, nextOffset(block));
        writeMeanPole(insertResult(store, k), block);
    }
}

void writeSite(FieldScanner& data, StoreReader& store, OutputBlock& block, std::string_view tag,
               const RecordPlace& place)
{
    SiteItems items = readSiteItems(data);
    refuseUnwritableSiteNumber(items.siteNumber, place);
    const float further1 = tenths(items.further1, place, tag, 11);
    const float further2 = tenths(items.further2, place, tag, 12);
    Line line = startLine(block, tag.size() + items.latDegreesText.size() + items.lonDegreesText.size(), 10);
    line.quoted(tag);
    line.i(items.siteNumber);
    line.t(items.day);
    line.put(',');
    line.t(items.month);
    line.put(',');
    line.t(items.year);
    line.degrees(items.latDegreesText);
    line.t(items.latMinutes);
    line.put(',');
    line.t(items.latSeconds);
    line.degrees(items.lonDegreesText);
    line.t(items.lonMinutes);
    line.put(',');
    line.t(items.lonSeconds);
    line.put(' ');
    line.t(further1);
    line.put(',');
    line.t(further2);
    endLine(block, line);

    insertMeanPoles(store, block, items.siteNumber);
}

void writeBlock(FieldScanner& data, OutputBlock& block, std::string_view tag, const RecordPlace& place)
{
    BlockItems items;
    readBlockItems(data, items);
    const auto& v = items.values; // items 2 to 8
    const float tenths6 = tenths(v[4], place, tag, 6);
    const float tenths7 = tenths(v[5], place, tag, 7);
    Line line = startLine(block, tag.size() + items.name.size(), v.size());
    line.textsHoldNoQuote = items.plain && !block.plainRoutes;
    line.quoted(tag);
    line.put(' ');
    line.quoted(items.name);
    line.put(' ');
    line.t(v[0]);
    line.put(' ');
    line.t(v[1]);
    line.put(',');
    line.minutes(v[2]);
    line.iAfterNumber(v[3]);
    line.t(tenths6);
    line.put(',');
    line.t(tenths7);
    line.iAfterNumber(v[6]);
    endLine(block, line);
}

void writeSample(FieldScanner& data, OutputBlock& block, std::string_view tag)
{
    SampleItems items;
    readSampleItems(data, items);
    const std::size_t textBytes =
        tag.size() + items.name.size() + items.text4.size() + items.text5.size() + items.text8.size();
    Line line = startLine(block, textBytes, 7);
    line.textsHoldNoQuote = items.plain && !block.plainRoutes;
    line.quoted(tag);
    line.put(' ');
    line.quoted(items.name);
    line.i(items.value2);
    line.t(items.value3);
    line.put(' ');
    line.quoted(items.text4);
    line.put(' ');
    line.quoted(items.text5);
    line.put(',');
    line.t(items.value6);
    line.put(',');
    line.t(items.value7);
    line.put(' ');
    line.quoted(items.text8);
    line.put(',');
    line.t(items.value9);
    line.put(',');
    line.t(items.value10);
    endLine(block, line);
}

// The rest of the line is copied after a blank. A rest that is empty or
// only blanks gets a comma instead: after a quoted tag followed by nothing
// but blanks the line end would belong to the tag when the file is read
// again, and the line after it would be passed over as this record's rest.
void writeOther(FieldScanner& data, OutputBlock& block, std::string_view tag)
{
    std::string rest = readRestOfLine(data);
    bool blankRest = rest.find_first_not_of(' ') == std::string::npos;
    Line line = startLine(block, tag.size() + rest.size(), 0);
    line.quoted(tag);
    line.put(blankRest ? ',' : ' ');
    line.put(rest);
    endLine(block, line);
}

// A record whose first field is longer than its tag, copied with the rest
// of its line: written as it stood, from its first byte to the CR at which
// the rest of its line ends, so that nothing of the field is cut away (not
// even what an unclosed quote or a line end within it took in).
void writeAsItStood(FieldScanner& data, OutputBlock& block)
{
    const std::string_view bytes = skipLineKeepingBytes(data);
    Line line = startLine(block, bytes.size(), 0);
    line.put(bytes);
    endLine(block, line);
}

void writeRecord(FieldScanner& data, StoreReader& store, OutputBlock& block)
{
    const RecordPlace place{data, data.line};
    block.place = &place;
    // The record's bytes are kept while its first field is read; only a
    // record written as it stood needs them after that.
    keepBytesFromHere(data);
    RecordStart start = readRecordStart(data);
    const bool asItStood =
        start.longField && (start.kind == RecordKind::SiteMean || start.kind == RecordKind::Other);
    if (!asItStood)
        releaseBytes(data);
    switch (start.kind) {
    case RecordKind::Empty: {
        Line line = startLine(block, 0, 0);
        endLine(block, line);
        break;
    }
    case RecordKind::Collection:
        writeCollection(data, block, start.tag.text());
        break;
    case RecordKind::Site:
        writeSite(data, store, block, start.tag.text(), place);
        break;
    case RecordKind::Block:
        writeBlock(data, block, start.tag.text(), place);
        break;
    case RecordKind::Sample:
        writeSample(data, block, start.tag.text());
        break;
    case RecordKind::SiteMean: // copied as it stands, like any other tag
    case RecordKind::MeanPole:
    case RecordKind::Other:
        if (asItStood)
            writeAsItStood(data, block);
        else
            writeOther(data, block, start.tag.text());
        break;
    }
    releaseBytes(data);
    block.place = nullptr;
}

void writeAllRecords(FieldScanner& data, StoreReader& store, OutputBlock& block)
{
    while (!atEnd(data)) {
        writeRecord(data, store, block);
        if (block.used >= textWriterBufferSize)
            handOn(block);
    }
    handOn(block);
}

// The bytes of the data file from offset to its end, as they stand, read
// through the descriptor its rewrite read: the end mark was found in those
// bytes, whatever has come to stand under the file's name since.
void copyBytesFrom(int fd, const std::string& fileName, std::uint64_t offset, OutputBlock& block)
{
    std::vector<char> bytes(std::size_t{1} << 16);
    const int error = readAll(fd, static_cast<off_t>(offset), bytes, [&](std::string_view piece) {
        handOnBytes(block, piece);
        return true;
    });
    if (error != 0)
        stopOnFileError(error, fileName);
}

// The lines of the new content at which the results inserted more than
// once went in, read back from the file that now holds it: only this rare
// case pays for counting its line ends. Nothing is noted when it cannot be
// read; the data file has its new content all the same.
void noteRepeatedInsertions(const std::string& file, const OutputBlock& block, StoreReader& store)
{
    std::vector<int> times(store.insertedLines.size(), 0);
    for (const auto& [k, offset] : block.insertions)
        ++times[k];
    if (std::none_of(times.begin(), times.end(), [](int n) { return n > 1; }))
        return;
    const Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.isOpen())
        return;
    // The line ends of the file before `read`; the last block read starts
    // at blockStart. The insertions come in the order of their offsets.
    std::vector<char> bytes(std::size_t{1} << 16);
    std::uint64_t read = 0;
    std::uint64_t blockStart = 0;
    long lineEnds = 0;
    for (const auto& [k, offset] : block.insertions) {
        if (times[k] < 2)
            continue;
        while (read <= offset) {
            const ssize_t got = readOnce(fd.fd, bytes.data(), bytes.size(), static_cast<off_t>(read));
            if (got <= 0)
                return;
            lineEnds += std::count(bytes.begin(), bytes.begin() + got, '\n');
            blockStart = read;
            read += static_cast<std::uint64_t>(got);
        }
        const auto after = std::count(bytes.begin() + static_cast<std::ptrdiff_t>(offset - blockStart),
                                      bytes.begin() + static_cast<std::ptrdiff_t>(read - blockStart), '\n');
        store.insertedLines[k].push_back(lineEnds - after + 1);
    }
}

// A file with both kinds of line end reads its LF-only lines into their
// neighbours, and the rewrite would write what it read.
[[noreturn]] void refuseMixedLineEnds(const std::string& dataFileName, const DataFileShape& shape)
{
    const std::string name = dataFileName.empty() ? std::string("ARQUIVO") : "'" + dataFileName + "'";
    stopRun("O arquivo mistura linhas terminadas com CR LF e linhas terminadas só com LF (a primeira destas é a "
                "linha " + std::to_string(shape.firstLoneLineFeedLine) +
                "); regravado, ele perderia dados, por isso não foi alterado e os resultados continuam em " +
                resultsStoreName +
                ". Deixe todos os fins de linha iguais (todos CR LF ou todos só LF), num editor ou, para CR LF, "
                "com: sed -i 's/\\r*$/\\r/' " + name + "; depois termine de novo (F)",
            dataFileName, shape.firstLoneLineFeedLine);
}

// The new content of the data file, written beside it while the rewrite
// file was written, takes the data file's place: wholly old or wholly new at
// every moment, the old content kept as the backup when it is wanted. Once
// it is in place the store's results are in the data file: the finish
// releases the interruptions held from the rename on when it has removed them.
std::string copyBack(FileReplacement& copy, RewriteOptions options)
{
    copy.holdInterruptionsAtRename = true;
    return commitReplacement(copy, options.keepBackup);
}

} // namespace

char* minutesText(char* at, float x, bool plainRoutes)
{
    std::array<char, numberTextRoom> text{};
    const char* end = putTrimmedNumberText(text.data(), x + 100.0f, plainRoutes);
    const auto kept = std::min<std::size_t>(static_cast<std::size_t>(end - text.data()), 2);
    std::memcpy(at, end - kept, kept);
    return at + kept;
}

std::string rewrittenText(const std::string& dataText, const std::string& storeText)
{
    const DataFileShape shape = shapeOfDataText(dataText);
    if (shape.lineEnds == LineEnds::Mixed)
        refuseMixedLineEnds("", shape);
    FieldScanner data = dataTextScanner(dataText);
    const StoredResults stored = readStoredResults(storeText);
    StoreReader store = readerOf(stored);
    TextFileWriter out = memoryTextWriter();
    OutputBlock block{&out};
    block.lineFeedEnds = data.lineFeedEnds;
    writeAllRecords(data, store, block);
    if (shape.keepsBytesAfterEndMark)
        handOnBytes(block, std::string_view(dataText).substr(shape.endMarkOffset));
    return out.buffer;
}

// The copy back is made while the rewrite file is written: every block goes
// to the new content of the data file beside it and, where the file system
// lets the rewrite file be a second name of that new content, that is all;
// otherwise the same bytes go to the rewrite file too. The text is not read
// back a second time, and the disk has written most of the new content by
// the time the last record is done, so the flush before the rename is short.
RewriteOutcome rewriteDataFile(const std::string& dataFileName, RewriteOptions options, StoreReader& store)
{
    FieldScanner data = openScannerByLineEnds(dataFileName, options.plainRoutes);
    data.plainRoutes = options.plainRoutes;
    NumberMemo numberMemo;
    if (!options.plainRoutes)
        data.numberMemo = &numberMemo;
    // The line ends and the end mark of the bytes rewritten, as they are read.
    const ShapeWalkAlongHandle shapeWalk = walkShapeAlong(options.plainRoutes);
    data.shapeWalk = shapeWalk.get();
    // A stop on the way lets go of the file read with the scanner, and of the
    // new content of the data file with its replacement.
    FileReplacement copy = beginReplacement(dataFileName);
    TextFileWriter out;
    const bool shared = nameReplacementAlso(copy, rewriteFileName);
    if (!shared)
        out = createTextFile(rewriteFileName);

    OutputBlock block{shared ? nullptr : &out, &copy};
    block.plainRoutes = options.plainRoutes;
    block.numbers.plainRoutes = options.plainRoutes;
    block.lineFeedEnds = data.lineFeedEnds;
    // A refused finish leaves nothing behind: the new content goes with the
    // replacement, and the rewrite file (or its name of that content) is
    // removed here. Mixed line ends are told of first, before any stop that
    // reading them as they are may have led to.
    const auto refuseIfMixed = [&](const DataFileShape& shape) {
        if (shape.lineEnds != LineEnds::Mixed)
            return;
        ::unlink(rewriteFileName);
        refuseMixedLineEnds(dataFileName, shape);
    };
    try {
        writeAllRecords(data, store, block);
    } catch (const RunStop&) {
        refuseIfMixed(shapeWalkedAlong(*shapeWalk, data.fd));
        if (block.refused)
            ::unlink(rewriteFileName);
        throw;
    }
    const DataFileShape shape = shapeWalkedAlong(*shapeWalk, data.fd);
    refuseIfMixed(shape);
    if (shape.keepsBytesAfterEndMark)
        copyBytesFrom(data.fd, dataFileName, shape.endMarkOffset, block);
    closeScanner(data);
    if (!shared)
        closeTextFile(out);
    // A rewrite that inserts nothing would only normalise the file and
    // replace its backup: the new content goes, and the data file, its
    // backup and the store stay as they are.
    if (std::none_of(store.inserted.begin(), store.inserted.end(), [](bool inserted) { return inserted; })) {
        ::unlink(rewriteFileName);
        return {};
    }
    RewriteOutcome outcome{true, copyBack(copy, options)};
    noteRepeatedInsertions(copy.file, block, store);
    return outcome;
}

} // namespace talvoren
