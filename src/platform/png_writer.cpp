#include "platform/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/file_errors.h"
#include "platform/run_stop.h"

namespace talvoren {

namespace {

// libpng reports a failure by calling these; the write below turns it into a
// return value, silently, and the caller stops the run with its own message.
void onPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onPngWarning(png_structp, png_const_charp) {}

// Nothing that needs destroying lives in this frame across the setjmp, so
// the jump back from libpng skips no destructor.
bool writePngRows(std::FILE* file, const std::uint8_t* rows)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, screenWidthPx, screenHeightPx, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < screenHeightPx; ++y)
        png_write_row(png, rows + y * screenRowBytes);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The error of a failed write, for the message; a failure that left no
// errno behind is reported as a device error.
int writeErrno() { return errno != 0 ? errno : EIO; }

} // namespace

void writeScreenPng(const std::string& fileName, const ScreenPixels& pixels)
{
    std::FILE* file = std::fopen(fileName.c_str(), "wb");
    if (file == nullptr)
        stopOnFileError(errno, fileName);
    errno = 0;
    bool written = writePngRows(file, pixels.data()) && std::fflush(file) == 0;
    int failure = written ? 0 : writeErrno();
    errno = 0;
    if (std::fclose(file) != 0 && written) {
        written = false;
        failure = writeErrno();
    }
    if (!written)
        stopOnFileError(failure, fileName);
}

} // namespace talvoren
