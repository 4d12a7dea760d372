// Arbitrary bytes through every reading operation of the scanner and through
// the number conversion. A stop (end of data, overflow) is an expected end;
// anything else the sanitizers or libFuzzer catch is a fault.

#include <cstddef>
#include <cstdint>
#include <string>

#include "datafile/field_scanner.h"
#include "datafile/number_conversion.h"
#include "platform/run_stop.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace talvoren;
    if (size == 0)
        return 0;
    // The first byte chooses the order of operations, the rest is the file.
    const std::uint8_t plan = data[0];
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        numberFromText(text);
    } catch (const RunStop&) {
    }
    FieldScanner scanner = scannerOverText(text, "fuzz.dat");
    try {
        for (int step = 0; step < 10000 && !atEnd(scanner); ++step) {
            switch ((plan >> (2 * (step % 4))) & 3) {
            case 0: readText(scanner); break;
            case 1: readNumber(scanner); break;
            case 2: readChars(scanner, 1); break;
            default: readRestOfLine(scanner); break;
            }
        }
    } catch (const RunStop&) {
    }
    closeScanner(scanner);

    // The same bytes without their CRs, as a LF file, read exactly as their
    // CR LF twin: every item, stop and line count alike.
    std::string lineFeeds;
    std::string twin;
    for (const char c : text) {
        if (c == '\r')
            continue;
        lineFeeds += c;
        if (c == '\n')
            twin += '\r';
        twin += c;
    }
    FieldScanner lf = lineFeedScannerOverText(lineFeeds, "fuzz.dat");
    FieldScanner crLf = scannerOverText(twin, "fuzz.dat");
    const auto step = [plan](FieldScanner& s, int at) -> std::string {
        try {
            switch ((plan >> (2 * (at % 4))) & 3) {
            case 0: return "t" + readText(s);
            case 1: return "n" + std::to_string(readNumber(s));
            case 2: return "c" + readChars(s, 1);
            default: return "l" + readRestOfLine(s);
            }
        } catch (const RunStop& stop) {
            return "stop " + stop.message + " " + std::to_string(stop.line);
        }
    };
    for (int at = 0; at < 10000 && !atEnd(crLf); ++at) {
        const std::string fromTwin = step(crLf, at);
        if (atEnd(lf) || step(lf, at) != fromTwin || lf.line != crLf.line)
            __builtin_trap();
        if (fromTwin.starts_with("stop"))
            break;
    }
    return 0;
}
