// The walk that tells how a data file ends its lines and its data, checked
// against a plain byte-by-byte reading of the same rules, on short texts of
// every arrangement and at every place of the sixteen-byte steps.

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/data_file_shape.h"
#include "platform/file_system.h"
#include "test_support.h"

namespace talvoren {
namespace {

using testing::writeFileBytes;

// The rules read plainly: lines end at a CR or at a LF after no CR; the
// data end at the first Ctrl-Z.
DataFileShape plainShapeOf(std::string_view text)
{
    DataFileShape shape;
    long line = 1;
    bool cr = false;
    bool lf = false;
    long firstLone = 0;
    std::size_t i = 0;
    for (; i < text.size() && text[i] != '\x1a'; ++i) {
        if (text[i] == '\r') {
            cr = true;
            ++line;
        } else if (text[i] == '\n') {
            lf = true;
            if (i == 0 || text[i - 1] != '\r') {
                if (firstLone == 0)
                    firstLone = line;
                ++line;
            }
        }
    }
    if (cr)
        shape.lineEnds = firstLone != 0 ? LineEnds::Mixed : LineEnds::CarriageReturns;
    else if (lf)
        shape.lineEnds = LineEnds::LineFeedsOnly;
    shape.firstLoneLineFeedLine = shape.lineEnds == LineEnds::Mixed ? firstLone : 0;
    if (i < text.size()) {
        shape.hasEndMark = true;
        shape.endMarkOffset = i;
        shape.endMarkLine = line;
        for (; i < text.size(); ++i) {
            const char c = text[i];
            if (c != '\x1a' && c != '\0' && c != ' ' && c != '\t' && c != '\r' && c != '\n')
                shape.keepsBytesAfterEndMark = true;
        }
    }
    return shape;
}

std::string describe(const DataFileShape& s)
{
    return std::to_string(static_cast<int>(s.lineEnds)) + " lone@" + std::to_string(s.firstLoneLineFeedLine) +
           (s.hasEndMark ? " mark@" + std::to_string(s.endMarkOffset) : "") +
           (s.keepsBytesAfterEndMark ? " keeps, mark on line " + std::to_string(s.endMarkLine) : "");
}

TEST(DataFileShape, TellsTheKindsOfFile)
{
    struct Case {
        std::string text;
        LineEnds lineEnds;
        long loneLine;
    };
    const Case cases[] = {
        {"", LineEnds::None, 0},
        {"SIT,1", LineEnds::None, 0},
        {"a\r\nb\r\n", LineEnds::CarriageReturns, 0},
        {"a\rb\r", LineEnds::CarriageReturns, 0},
        {"a\nb\n", LineEnds::LineFeedsOnly, 0},
        {"a\r\nb\nc\r\n", LineEnds::Mixed, 2},
        {"a\nb\r\n", LineEnds::Mixed, 1},
        {"a\r\n\nb", LineEnds::Mixed, 2},      // an empty line ended by a LF alone
        {"a\n\x1a\r\n", LineEnds::LineFeedsOnly, 0}, // a CR after the end mark does not count
        {"a\r\n\x1a\n", LineEnds::CarriageReturns, 0},
    };
    for (const Case& c : cases) {
        const DataFileShape shape = shapeOfDataText(c.text);
        EXPECT_EQ(shape.lineEnds, c.lineEnds) << ::testing::PrintToString(c.text);
        EXPECT_EQ(shape.firstLoneLineFeedLine, c.loneLine) << ::testing::PrintToString(c.text);
    }
}

TEST(DataFileShape, FindsTheEndMarkAndWhatFollowsIt)
{
    const DataFileShape joined = shapeOfDataText("a\r\nb, x\x1a y\r\nc\r\n");
    EXPECT_TRUE(joined.hasEndMark);
    EXPECT_EQ(joined.endMarkOffset, 7u);
    EXPECT_EQ(joined.endMarkLine, 2);
    EXPECT_TRUE(joined.keepsBytesAfterEndMark);
    for (const std::string padding : {"\x1a", "\x1a\x1a", "\x1a \t\r\n"}) {
        const DataFileShape padded = shapeOfDataText("a\r\n" + padding + std::string(3, '\0'));
        EXPECT_TRUE(padded.hasEndMark);
        EXPECT_FALSE(padded.keepsBytesAfterEndMark);
    }
}

// Every text of a few bytes of the kinds that matter, set at each place of
// a sixty-four-byte step, after and before ordinary bytes, by every route
// this processor can take.
TEST(DataFileShape, IsThePlainReadingOfTheBytesWhereverTheyStand)
{
    const std::string alphabet{"\r\nx\x1a", 4};
    for (const ShapeRoute route : {ShapeRoute::Plain, ShapeRoute::By16, ShapeRoute::By32, ShapeRoute::Quickest}) {
        if (!processorHasRoute(route)) {
            std::cout << "this processor lacks one of the quick routes; it is not checked\n";
            continue;
        }
        for (const std::string& core : testing::everyTextOf(alphabet, 5)) {
            for (std::size_t before = 0; before <= 68; before += 1) {
                const std::string text = std::string(before, 'a') + core + std::string(60, 'b') + core + std::string(70, 'c');
                ASSERT_EQ(describe(shapeOfDataText(text, route)), describe(plainShapeOf(text)))
                    << static_cast<int>(route) << " " << ::testing::PrintToString(text);
            }
        }
    }
}

// The walk over a file, a block at a time, finds what the walk over its text finds.
TEST(DataFileShape, OfAFileIsThatOfItsText)
{
    testing::TempDir dir;
    std::string text;
    while (text.size() < 200000)
        text += "SIT,1,1,1,1,1,0,0,1,0,0,0,0\r\n";
    for (const std::size_t at : {std::size_t{65535}, std::size_t{65536}, std::size_t{131071}, std::size_t{150000}}) {
        std::string mixed = text;
        mixed.insert(at, "\n");
        mixed.insert(at + 20000, "\x1amore");
        const std::string name = (dir / ("d" + std::to_string(at) + ".dat")).string();
        writeFileBytes(name, mixed);
        for (const bool plainRoutes : {false, true}) {
            const DataFileShape ofFile = shapeOfDataFile(name, ShapeWalk::Whole, plainRoutes);
            EXPECT_EQ(describe(ofFile), describe(plainShapeOf(mixed))) << at;
            EXPECT_EQ(ofFile.lineEnds, LineEnds::Mixed);
        }
    }
    // Only a LF file is read to its end to tell its kind.
    std::string lf(300000, 'x');
    lf[1000] = '\n';
    writeFileBytes(dir / "lf.dat", lf);
    EXPECT_EQ(shapeOfDataFile((dir / "lf.dat").string(), ShapeWalk::LineFeedsOnly, false).lineEnds, LineEnds::LineFeedsOnly);
    lf[299000] = '\r';
    writeFileBytes(dir / "lf.dat", lf);
    EXPECT_EQ(shapeOfDataFile((dir / "lf.dat").string(), ShapeWalk::LineFeedsOnly, false).lineEnds, LineEnds::Mixed);
    EXPECT_EQ(shapeOfDataFile((dir / "none.dat").string(), ShapeWalk::Whole, false).lineEnds, LineEnds::None);
}

// A file written to after its walk is walked again.
TEST(DataFileShape, OfAChangedFileIsWalkedAgain)
{
    testing::TempDir dir;
    const std::string name = (dir / "d.dat").string();
    writeFileBytes(name, "REM, a\r\n");
    EXPECT_EQ(shapeOfDataFile(name, ShapeWalk::Whole, false).lineEnds, LineEnds::CarriageReturns);
    EXPECT_EQ(shapeOfDataFile(name, ShapeWalk::Whole, false).lineEnds, LineEnds::CarriageReturns);
    appendToFile(name, "REM, b\n");
    const DataFileShape changed = shapeOfDataFile(name, ShapeWalk::Whole, false);
    EXPECT_EQ(changed.lineEnds, LineEnds::Mixed);
    EXPECT_EQ(changed.firstLoneLineFeedLine, 2);
}

// The shape a scanner's blocks show as it reads a file, and the walk on
// after it stops, are the shape of the file: wherever the lone LF, the end
// mark and what follows it stand against the blocks the scanner reads; and
// the scanner, judged on its own descriptor, reads each LF as CR LF exactly
// when the file's lines end with a LF alone.
TEST(DataFileShape, WalkedAlongAScannerIsThatOfTheFile)
{
    testing::TempDir dir;
    std::string records;
    while (records.size() < 150000)
        records += "SIT,1,1,1,1,1,0,0,1,0,0,0,0\r\n";
    std::vector<std::string> texts{records, "", std::string(200000, 'x') + "\n", records + "\x1a"};
    for (const std::size_t at : {std::size_t{10}, std::size_t{65535}, std::size_t{65536}, std::size_t{131072}}) {
        std::string mixed = records;
        mixed.insert(at, "\n");
        texts.push_back(mixed);
        std::string marked = records;
        marked.insert(at, "\x1a");
        texts.push_back(marked);                                         // bytes after the mark
        texts.push_back(records.substr(0, at) + "\x1a" + std::string(140000, ' ') + "\r\n"); // padding only
        texts.push_back(records.substr(0, at) + "\x1a" + std::string(140000, '\0') + "z"); // kept, far on
        texts.push_back(mixed.substr(0, at + 1) + "\x1a\nmore");         // a LF file then an end mark
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string name = (dir / ("d" + std::to_string(i) + ".dat")).string();
        writeFileBytes(name, texts[i]);
        for (const bool plainRoutes : {false, true}) {
            FieldScanner scanner = openScannerByLineEnds(name, plainRoutes);
            EXPECT_EQ(scanner.lineFeedEnds, plainShapeOf(texts[i]).lineEnds == LineEnds::LineFeedsOnly);
            const ShapeWalkAlongHandle walk = walkShapeAlong(plainRoutes);
            scanner.shapeWalk = walk.get();
            while (!atEnd(scanner))
                skipLine(scanner);
            EXPECT_EQ(describe(shapeWalkedAlong(*walk, scanner.fd)), describe(plainShapeOf(texts[i])));
            closeScanner(scanner);
        }
    }
}

} // namespace
} // namespace talvoren
