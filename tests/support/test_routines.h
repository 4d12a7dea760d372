#pragma once
// Readings and writings that only the tests need, beside the program's own.

#include <string>
#include <string_view>

#include "datafile/field_scanner.h"
#include "datafile/record_layouts.h"
#include "platform/display.h"
#include "platform/file_system.h"
#include "text/number_text.h"

namespace talvoren {

// Whether the pixel at (x, y) is lit; false off the screen.
bool pixelAt(const Display& display, int x, int y);

// Reads a 640 by 200 PNG back into a plane: light pixels (grey 128 or more,
// whatever the file's colour format) become 1. A file that cannot be opened
// stops the run with the file-system message; one that is no readable PNG of
// that size stops it with "Bad file format".
ScreenPixels readScreenPng(const std::string& fileName);

// The text followed by carriage return and line feed.
void writeLine(TextFileWriter& writer, std::string_view text);
// Appends text to the file (created when missing) and closes it again.
void appendToFile(const std::string& fileName, std::string_view text);
// Gives target the content of source through a FileReplacement.
void replaceFileContent(const std::string& source, const std::string& target, bool keepBackup);

// A scanner over a data file whose lines end with a LF alone, read as if
// each LF were CR LF.
FieldScanner openLineFeedScanner(const std::string& fileName);
SiteMeanItems readSiteMeanItems(FieldScanner& scanner);

// The digits of exactDigits as a text: |x| = digits × 10^exponent.
struct DecimalDigits {
    bool negative = false; // x < 0; negative zero counts as zero
    std::string digits = "0";
    int exponent = 0;
};
DecimalDigits decimalDigitsOf(float x);
// roundDigits on the text.
DecimalDigits roundedToDigits(DecimalDigits value, int k);

} // namespace talvoren
