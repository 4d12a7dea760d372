/*
 * Gives the tests short ways to read and write through the program's own routines. Screen pixels
 * are handled in the packed form of Display, one bit each, which pixelAt takes apart and
 * readScreenPng builds up from a PNG. The file helpers chain the program's writer, replacement and
 * scanner calls in the order these are used, and the digit helpers carry a DigitRun over into a
 * string that can be compared and rounded.
 */
#include "test_routines.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/file_errors.h"
#include "platform/run_stop.h"
#include "test_support.h"

namespace talvoren {

bool pixelAt(const Display& display, int x, int y)
{
    if (x < 0 || x >= screenWidthPx || y < 0 || y >= screenHeightPx)
        return false;
    // The leftmost pixel of a byte is its highest bit: x = 10 lies in byte 1 of its row under the
    // mask 0x80 >> 2 = 0x20.
    const std::uint8_t byte = display.pixels[static_cast<std::size_t>(y * screenRowBytes + x / 8)];
    return (byte & (0x80u >> (x % 8))) != 0;
}

ScreenPixels readScreenPng(const std::string& fileName)
{
    std::FILE* file = std::fopen(fileName.c_str(), "rb");
    if (file == nullptr)
        stopOnFileError(errno, fileName);

    png_image image;
    // libpng's simplified reader wants the structure zeroed and its version set before the first
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    std::vector<png_byte> grey;
    bool read = png_image_begin_read_from_stdio(&image, file) != 0;
    // The loops below index grey by the screen's size, so an image of another size must not get
    // that far.
    if (read && (image.width != screenWidthPx || image.height != screenHeightPx))
        read = false;
    if (read) {
        // Asking for this format between the two read calls makes libpng convert whatever the file
        // holds to one grey byte per pixel. The row stride of 0 below means rows without padding,
        // hence the index y * screenWidthPx + x.
        image.format = PNG_FORMAT_GRAY;
        grey.resize(PNG_IMAGE_SIZE(image));
        read = png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr) != 0;
    }
    // Both are released before the result is judged, so a bad file leaves nothing open either.
    png_image_free(&image);
    std::fclose(file);
    if (!read)
        stopRun("Bad file format", fileName);

    ScreenPixels pixels{};
    for (int y = 0; y < screenHeightPx; ++y) {
        for (int x = 0; x < screenWidthPx; ++x) {
            if (grey[static_cast<std::size_t>(y * screenWidthPx + x)] >= 128)
                pixels[static_cast<std::size_t>(y * screenRowBytes + x / 8)] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
        }
    }
    return pixels;
}

void writeLine(TextFileWriter& writer, std::string_view text)
{
    writeText(writer, text);
    writeText(writer, "\r\n");
}

void appendToFile(const std::string& fileName, std::string_view text)
{
    TextFileWriter writer = appendTextFile(fileName);
    writeText(writer, text);
    closeTextFile(writer);
}

void replaceFileContent(const std::string& source, const std::string& target, bool keepBackup)
{
    FileReplacement replacement = beginReplacement(target);
    // Opened just to find out whether it can be read: readFileBytes returns an empty string for a
    // file it cannot open, and the target would then be replaced by nothing.
    const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        stopOnFileError(errno, source);
    ::close(fd);
    writeReplacement(replacement, testing::readFileBytes(source));
    commitReplacement(replacement, keepBackup);
}

FieldScanner openLineFeedScanner(const std::string& fileName)
{
    FieldScanner scanner = openScanner(fileName);
    scanner.lineFeedEnds = true;
    return scanner;
}

SiteMeanItems readSiteMeanItems(FieldScanner& scanner)
{
    SiteMeanItems items;
    readSiteMeanItemsInto(scanner, items);
    return items;
}

DecimalDigits decimalDigitsOf(float x)
{
    const DigitRun run = exactDigits(x);
    // The length is passed along because the count, not a terminator, says where the digits end.
    return {run.negative, std::string(run.digit.data(), static_cast<std::size_t>(run.count)), run.exponent};
}

DecimalDigits roundedToDigits(DecimalDigits value, int k)
{
    // A value without digits is taken as zero and gets one digit to round.
    if (value.digits.empty()) {
        value.digits.assign(1, '0'); // not = "0": GCC 12 warns wrongly about overlap at -O2
        value.exponent = 0;
    }
    // Rounding works in the string's own buffer and may change the count, so the string is cut to
    // it afterwards.
    int count = static_cast<int>(value.digits.size());
    roundDigits(value.digits.data(), count, value.exponent, k);
    value.digits.resize(static_cast<std::size_t>(count));
    return value;
}

} // namespace talvoren
