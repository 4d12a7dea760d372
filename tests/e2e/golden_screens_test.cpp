// Whole screens of scripted runs compared pixel for pixel with reviewed
// pictures in tests/e2e/golden. When a drawing rule changes on purpose, look
// at the new pictures, then regenerate them with
//   TALVOREN_UPDATE_GOLDEN=1 ctest --test-dir build -R GoldenScreens
// and review the change before committing it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/png_writer.h"
#include "test_support.h"

namespace talvoren {
namespace {

struct GoldenCase {
    const char* name;     // the picture is golden/<name>.png
    const char* dataFile; // under e2e/data/screens
    const char* keys;     // SNAP shot.png marks the moment pictured
};

const GoldenCase goldenCases[] = {
    // One collection with sites in both hemispheres; two sites have poles on
    // both sides of the equator joined over the frame.
    {"hemispheres", "hemispheres.dat", "SNAP shot.png F"},
    // The same collection after marking two entries: the boxes around their
    // poles and the marks in the list; the cursor has moved on to entry 3.
    {"hemispheres-marked", "hemispheres.dat", "ENTER ENTER IDLE SNAP shot.png F"},
    // Normal and reversed poles, then a restart with reversed poles only.
    {"polarity-all", "polarity.dat", "SNAP shot.png F"},
    {"polarity-reversed", "polarity.dat", "R SNAP shot.png F"},
    // Seventy entries fill all three list columns.
    {"many-entries", "many.dat", "SNAP shot.png F"},
    // The mean report of the first three entries, under the plot.
    {"hemispheres-mean", "hemispheres.dat", "ENTER ENTER ENTER M SNAP shot.png ESC F"},
    // Titles written in UTF-8, drawn in the code page 850 font; the dash,
    // which the page lacks, is a question mark.
    {"utf8-title", "utf8_title.dat", "SNAP shot.png F"},
};

int differingPixels(const ScreenPixels& a, const ScreenPixels& b, ScreenPixels& diff)
{
    int count = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        diff[i] = static_cast<std::uint8_t>(a[i] ^ b[i]);
        count += __builtin_popcount(diff[i]);
    }
    return count;
}

TEST(GoldenScreens, ScriptedRunsDrawExactlyTheReviewedPictures)
{
    const bool update = std::getenv("TALVOREN_UPDATE_GOLDEN") != nullptr;
    for (const GoldenCase& c : goldenCases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        std::filesystem::copy_file(testing::testDataPath(std::string("e2e/data/screens/") + c.dataFile),
                                   dir / "dados.dat");
        testing::writeFileBytes(dir / "keys.txt", c.keys);
        auto run = testing::runProgram(dir.path, "--keys=keys.txt dados.dat");
        ASSERT_EQ(run.exitStatus, 0) << run.standardError;

        const std::string golden = testing::testDataPath(std::string("e2e/golden/") + c.name + ".png");
        ScreenPixels actual = readScreenPng((dir / "shot.png").string());
        if (update) {
            writeScreenPng(golden, actual);
            continue;
        }
        ASSERT_TRUE(std::filesystem::exists(golden)) << "no golden picture " << golden;
        ScreenPixels expected = readScreenPng(golden);
        ScreenPixels diff{};
        int differing = differingPixels(actual, expected, diff);
        if (differing != 0) {
            const std::string stem = std::filesystem::current_path() / c.name;
            writeScreenPng(stem + "_actual.png", actual);
            writeScreenPng(stem + "_diff.png", diff);
            ADD_FAILURE() << differing << " pixels differ from " << golden << "; see " << stem
                          << "_actual.png and " << stem << "_diff.png. After review, regenerate with "
                          << "TALVOREN_UPDATE_GOLDEN=1 ctest --test-dir build -R GoldenScreens";
        }
    }
}

} // namespace
} // namespace talvoren
