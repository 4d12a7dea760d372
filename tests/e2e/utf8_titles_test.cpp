// A data file written in UTF-8 shows its titles as the same file written in
// code page 850 does, and keeps its bytes through a rewrite.

#include <gtest/gtest.h>

#include <string>

#include "platform/png_writer.h"
#include "test_support.h"

namespace talvoren {
namespace {

using testing::readFileBytes;
using testing::TempDir;

std::string withTitles(const std::string& title1, const std::string& title2)
{
    return testing::crlf("\"SIT\" 1 1,1,1990 -23,0,0 -46,0,0 0,0\n\"COL\" \"" + title1 + "\" 1 \"" + title2 +
                         "\"\n\"SIT\" 101 1,1,1990 -23,0,0 -46,0,0 0,0\n\"MED\" 350 -40 5 \"A\"\n"
                         "\"SIT\" 102 1,1,1990 -23,0,0 -46,0,0 0,0\n\"MED\" 10 -45 4 \"B\"\n");
}

ScreenPixels screenOf(const std::string& data)
{
    TempDir dir;
    testing::writeFileBytes(dir / "dados.dat", data);
    testing::writeFileBytes(dir / "keys.txt", "SNAP shot.png F");
    auto run = testing::runProgram(dir.path, "--keys=keys.txt dados.dat");
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    return readScreenPng((dir / "shot.png").string());
}

TEST(Utf8Titles, AreDrawnAsTheirCodePage850Twins)
{
    // UTF-8 á, ã, é, ç and an en dash; in code page 850 A0, C6, 82, 87 and
    // the question mark drawn for the dash.
    const ScreenPixels utf8 =
        screenOf(withTitles("Paran\xC3\xA1 \xE2\x80\x93 S\xC3\xA3o Paulo", "Hemisf\xC3\xA9rios, cole\xC3\xA7\xC3\xA3o"));
    const ScreenPixels codePage = screenOf(withTitles("Paran\xA0 ? S\xC6o Paulo", "Hemisf\x82rios, cole\x87\xC6o"));
    EXPECT_TRUE(utf8 == codePage);
    // A title that is not valid UTF-8 is code page 850 byte for byte: the same
    // bytes with one stray byte after them are drawn one glyph per byte.
    const ScreenPixels stray = screenOf(withTitles("Paran\xC3\xA1 \xE2\x80\x93 S\xC3\xA3o Paulo\xFF", "Hemisf\xC3\xA9rios, cole\xC3\xA7\xC3\xA3o"));
    EXPECT_FALSE(stray == utf8);
}

TEST(Utf8Titles, TheDataFileKeepsItsBytes)
{
    TempDir dir;
    const std::string title = "Paran\xC3\xA1 \xE2\x80\x93 S\xC3\xA3o Paulo";
    testing::writeFileBytes(dir / "dados.dat", withTitles(title, "Hemisf\xC3\xA9rios"));
    testing::writeFileBytes(dir / "keys.txt", "ENTER M G F");
    auto run = testing::runProgram(dir.path, "--keys=keys.txt dados.dat");
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    const std::string rewritten = readFileBytes(dir / "dados.dat");
    EXPECT_NE(rewritten.find("\"COL\" \"" + title + "\" 1 \"Hemisf\xC3\xA9rios\"\r\n"), std::string::npos) << rewritten;
}

} // namespace
} // namespace talvoren
