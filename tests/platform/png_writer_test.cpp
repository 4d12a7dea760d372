// Screen pictures: what is written reads back the same, in the file format
// promised, and a failing file stops the run with its message.

#include <gtest/gtest.h>

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/display.h"
#include "platform/file_errors.h"
#include "platform/png_writer.h"
#include "platform/run_stop.h"
#include "test_support.h"

namespace talvoren {
namespace {

// A plane with every edge pixel, a few single pixels and a byte pattern that
// differs from row to row.
ScreenPixels samplePlane()
{
    Display display;
    drawLine(display, {0, 0}, {639, 199}, 1, solidStyle, LineShape::Box);
    setPixel(display, 1, 1, 1);
    setPixel(display, 638, 198, 1);
    // The start of a row depends on y % 7 and its step on y % 5: row 20 starts at 26 and steps by
    // 3, row 21 starts at 20 and steps by 4. Neighbouring rows read back in the wrong order would
    // therefore show.
    for (int y = 20; y < 180; ++y)
        for (int x = 20 + y % 7; x < 620; x += 3 + y % 5)
            setPixel(display, x, y, 1);
    return display.pixels;
}

// Fields that are not reached, because the file does not open or libpng fails first, keep their
// zeros, and the width check then fails in the test.
struct PngFacts {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    std::vector<png_byte> firstRow;
};

// Read straight with libpng, apart from the reader under test.
PngFacts pngFacts(const std::string& fileName)
{
    PngFacts facts;
    std::FILE* file = std::fopen(fileName.c_str(), "rb");
    if (file == nullptr)
        return facts;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here with a nonzero value. The reading is then
    // skipped, and the cleanup below runs on both paths.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        facts.width = png_get_image_width(png, info);
        facts.height = png_get_image_height(png, info);
        facts.bitDepth = png_get_bit_depth(png, info);
        facts.colourType = png_get_color_type(png, info);
        // png_read_row fills a whole packed row, so the buffer must have this size first; 640
        // pixels of one bit take 80 bytes.
        facts.firstRow.resize(png_get_rowbytes(png, info));
        png_read_row(png, facts.firstRow.data(), nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return facts;
}

TEST(ScreenPng, ReadsBackWhatWasWritten)
{
    testing::TempDir dir;
    const std::string file = (dir / "screen.png").string();
    const ScreenPixels plane = samplePlane();
    writeScreenPng(file, plane);
    EXPECT_EQ(readScreenPng(file), plane);

    // The same file name is used again, so the earlier picture must be replaced completely.
    const ScreenPixels empty{};
    writeScreenPng(file, empty);
    EXPECT_EQ(readScreenPng(file), empty);
}

TEST(ScreenPng, IsOneBitGreyWithOneForTheForeground)
{
    testing::TempDir dir;
    const std::string file = (dir / "screen.png").string();
    Display display;
    setPixel(display, 0, 0, 1);
    setPixel(display, 9, 0, 1);
    writeScreenPng(file, display.pixels);
    const PngFacts facts = pngFacts(file);
    EXPECT_EQ(facts.width, 640u);
    EXPECT_EQ(facts.height, 200u);
    EXPECT_EQ(facts.bitDepth, 1);
    EXPECT_EQ(facts.colourType, PNG_COLOR_TYPE_GRAY);
    // Stops the test on a wrong size, because the lines below index into the row.
    ASSERT_EQ(facts.firstRow.size(), 80u);
    EXPECT_EQ(facts.firstRow[0], 0x80);
    // The leftmost pixel is the highest bit of its byte, so pixel 9 is the second bit of byte 1,
    // which is 0x40.
    EXPECT_EQ(facts.firstRow[1], 0x40);
    EXPECT_EQ(facts.firstRow[2], 0x00);
}

// Returns the stop that the action threw, so the caller can compare its fields. Without a throw it
// records a failure and returns a default RunStop, and the remaining cases still run.
RunStop stopOf(void (*action)(const std::string&), const std::string& file)
{
    try {
        action(file);
    } catch (const RunStop& stop) {
        return stop;
    }
    ADD_FAILURE() << "no stop for " << file;
    return {};
}

TEST(ScreenPng, FailingFilesStopTheRunWithTheirMessage)
{
    testing::TempDir dir;
    const std::string missingDirectory = (dir / "no-such-directory").string() + "/screen.png";
    const std::string notPng = (dir / "text.png").string();
    testing::writeFileBytes(notPng, "not a picture\n");
    const std::string wrongSize = (dir / "small.png").string();
    {
        // A valid PNG of another size, written with libpng's simple interface.
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = 4;
        image.height = 2;
        image.format = PNG_FORMAT_GRAY;
        // Four by two grey pixels of one byte each; the row stride of 0 passed below tells libpng
        // that the rows are packed.
        const png_byte grey[8]{};
        ASSERT_NE(png_image_write_to_file(&image, wrongSize.c_str(), 0, grey, 0, nullptr), 0);
    }

    // These lambdas capture nothing, which is what lets them convert to the plain function pointer
    // in Case.
    const auto write = [](const std::string& f) { writeScreenPng(f, ScreenPixels{}); };
    const auto read = [](const std::string& f) { readScreenPng(f); };
    struct Case {
        void (*action)(const std::string&);
        std::string file;
        std::string message;
    };
    // Writing fails once because the parent directory is missing and once because the name is
    // itself a directory. Reading fails for an absent file, for bytes that are no PNG, and for a
    // sound PNG that is not the size of the screen.
    const std::vector<Case> cases{
        {write, missingDirectory, fileErrorMessage(ENOENT)},
        {write, dir.path.string(), fileErrorMessage(EISDIR)},
        {read, (dir / "absent.png").string(), fileErrorMessage(ENOENT)},
        {read, notPng, "Bad file format"},
        {read, wrongSize, "Bad file format"},
    };
    for (const Case& c : cases) {
        const RunStop stop = stopOf(c.action, c.file);
        EXPECT_EQ(stop.message, c.message) << c.file;
        EXPECT_EQ(stop.fileName, c.file);
        EXPECT_EQ(stop.exitStatus, 1);
    }
}

} // namespace
} // namespace talvoren
