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
    return 0;
}
