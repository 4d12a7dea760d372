#include "datafile/rewrite.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "datafile/field_scanner.h"
#include "datafile/record_kind.h"
#include "datafile/record_layouts.h"
#include "platform/display.h"
#include "platform/file_system.h"
#include "platform/run_stop.h"
#include "results/number_text.h"
#include "results/results_store.h"

namespace talvoren {

namespace {

constexpr int progressRow = 23;
constexpr int promptRowsWidth = 160;

// One record's line is built in the writer's buffer and handed on once the
// buffer is full, so a large file never sits in memory.
struct LineBuilder {
    std::string& text;
    const FieldScanner& data;
    long recordLine = 0;

    void put(char c) { text += c; }
    void put(std::string_view s) { text += s; }
    void quoted(const std::string& s)
    {
        text += '"';
        text += s;
        text += '"';
    }
    void t(float x) { appendTrimmedNumberText(text, x); }
    void i(float x) { appendNumberItemText(text, x); }
    // A number item after another number: a minus sign written straight
    // after the digits before it would join the two into one item when the
    // file is read again, so a negative one is set apart by a blank.
    void iAfterNumber(float x)
    {
        std::size_t start = text.size();
        appendNumberItemText(text, x);
        if (text[start] == '-')
            text.insert(start, 1, ' ');
    }
    void tenths(float x)
    {
        std::optional<float> rounded = roundTenth16(x);
        if (!rounded)
            stopRun("Overflow", data.fileName, recordLine);
        t(*rounded);
    }
    void endLine() { text += "\r\n"; }
};

void writeCollection(FieldScanner& data, LineBuilder& line)
{
    CollectionItems items = readCollectionItems(data);
    line.put(' ');
    line.quoted(items.title1);
    line.put(' ');
    line.t(items.number);
    line.put(' ');
    line.quoted(items.title2);
    line.endLine();
}

// The inserted mean-pole line of one saved result. Read again, the part of
// the line after the second longitude is the first field of a record with
// another tag; a list of fewer than two names holds no comma to end that
// field, which would then swallow the line end and make the next line be
// passed over with it. A comma after the list ends it there.
void writeMeanPole(const SavedResult& result, LineBuilder& line)
{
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
    line.endLine();
}

void writeSite(FieldScanner& data, StoreReader& store, LineBuilder& line)
{
    SiteItems items = readSiteItems(data);
    line.i(items.siteNumber);
    line.t(items.day);
    line.put(',');
    line.t(items.month);
    line.put(',');
    line.t(items.year);
    line.put(' ');
    line.put(items.latDegreesText);
    line.t(items.latMinutes);
    line.put(',');
    line.t(items.latSeconds);
    line.put(' ');
    line.put(items.lonDegreesText);
    line.t(items.lonMinutes);
    line.put(',');
    line.t(items.lonSeconds);
    line.put(' ');
    line.tenths(items.further1);
    line.put(',');
    line.tenths(items.further2);
    line.endLine();

    for (const SavedResult& result : rereadResults(store)) {
        if (result.key == items.siteNumber)
            writeMeanPole(result, line);
    }
}

void writeBlock(FieldScanner& data, LineBuilder& line)
{
    BlockItems items = readBlockItems(data);
    const auto& v = items.values; // items 2 to 8
    line.put(' ');
    line.quoted(items.name);
    line.put(' ');
    line.t(v[0]);
    line.put(' ');
    line.t(v[1]);
    line.put(',');
    line.put(minutesText(v[2]));
    line.iAfterNumber(v[3]);
    line.tenths(v[4]);
    line.put(',');
    line.tenths(v[5]);
    line.iAfterNumber(v[6]);
    line.endLine();
}

void writeSample(FieldScanner& data, LineBuilder& line)
{
    SampleItems items = readSampleItems(data);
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
    line.endLine();
}

// The rest of the line is copied after a blank. A rest that is empty or
// only blanks gets a comma instead: after a quoted tag followed by nothing
// but blanks the line end would belong to the tag when the file is read
// again, and the line after it would be passed over as this record's rest.
void writeOther(FieldScanner& data, LineBuilder& line)
{
    std::string rest = readRestOfLine(data);
    bool blankRest = rest.find_first_not_of(' ') == std::string::npos;
    line.put(blankRest ? ',' : ' ');
    line.put(rest);
    line.endLine();
}

void writeRecord(FieldScanner& data, StoreReader& store, LineBuilder& line)
{
    RecordStart start = readRecordStart(data);
    if (start.kind == RecordKind::Empty) {
        line.endLine();
        return;
    }
    line.quoted(start.tag);
    switch (start.kind) {
    case RecordKind::Collection:
        writeCollection(data, line);
        break;
    case RecordKind::Site:
        writeSite(data, store, line);
        break;
    case RecordKind::Block:
        writeBlock(data, line);
        break;
    case RecordKind::Sample:
        writeSample(data, line);
        break;
    case RecordKind::SiteMean: // copied as it stands, like any other tag
    case RecordKind::Other:
        writeOther(data, line);
        break;
    case RecordKind::Empty: // written above
        break;
    }
}

void showProgress(Display& display)
{
    moveTextCursor(display, progressRow, 1);
    printText(display, std::string(promptRowsWidth, ' '), LineEnd::Stay);
    moveTextCursor(display, progressRow, 1);
    printText(display, "Copiando os resultados...", LineEnd::NewLine);
}

} // namespace

std::optional<float> roundTenth16(float x)
{
    double tenths = std::nearbyint(10.0 * static_cast<double>(x));
    if (!(tenths >= std::numeric_limits<std::int16_t>::min() && tenths <= std::numeric_limits<std::int16_t>::max()))
        return std::nullopt;
    return static_cast<float>(tenths / 10.0);
}

std::string minutesText(float x)
{
    std::string text = trimmedNumberText(x + 100.0f);
    return text.size() <= 2 ? text : text.substr(text.size() - 2);
}

void rewriteRecords(FieldScanner& data, StoreReader& store, TextFileWriter& out)
{
    while (!atEnd(data)) {
        LineBuilder line{out.buffer, data, data.line};
        writeRecord(data, store, line);
        flushIfFull(out);
    }
}

std::string rewrittenText(const std::string& dataText, const std::string& storeText)
{
    FieldScanner data = scannerOverText(dataText);
    StoreReader store = storeReaderOverText(storeText);
    TextFileWriter out = memoryTextWriter();
    rewriteRecords(data, store, out);
    return out.buffer;
}

void copyBack(const std::string& dataFileName, RewriteOptions options)
{
    replaceFileContent(rewriteFileName, dataFileName, options.keepBackup);
}

void rewriteDataFile(Display& display, const std::string& dataFileName, RewriteOptions options)
{
    showProgress(display);
    FieldScanner data = openScanner(dataFileName);
    TextFileWriter out = createTextFile(rewriteFileName);
    StoreReader store = openStoreReader();
    // A stop on the way still lets go of the files it read.
    struct Closer {
        FieldScanner& data;
        StoreReader& store;
        ~Closer()
        {
            closeScanner(data);
            closeStoreReader(store);
        }
    } closer{data, store};

    rewriteRecords(data, store, out);
    closeScanner(data);
    closeStoreReader(store);
    closeTextFile(out);
    copyBack(dataFileName, options);
}

} // namespace talvoren
