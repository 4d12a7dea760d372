// The data file an import writes: already in the rewrite's normalised
// form, and read back by the program's own first pass exactly as the
// table's values in single precision.

#include "import/imported_data_file.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "datafile/field_scanner.h"
#include "datafile/number_conversion.h"
#include "finish/rewrite.h"
#include "export/site_pole_rows.h"
#include "import/site_means.h"

namespace talvoren {
namespace {

// The quick routes' text, checked against the plain routes'.
std::string writtenText(const ImportedTable& table, const std::string& tableName = "t.txt")
{
    // Indexed by the bool of the loop: 0 for the quick routes, 1 for the plain ones. Each piece is
    // appended as soon as it is handed over, so nothing depends on the view after the call.
    std::string texts[2];
    for (const bool plainRoutes : {false, true})
        writeImportedDataFile(table, tableName, plainRoutes, [&](std::string_view piece) { texts[plainRoutes] += piece; });
    EXPECT_EQ(texts[0], texts[1]) << "the quick routes write what the plain ones write";
    return texts[0];
}

// Reads the text with the pass that also feeds the export of poles, so a value is checked as the
// program sees it and not merely as it was printed. Rows come by reference and are copied into the
// result.
std::vector<SitePoleRow> readBack(const std::string& text)
{
    FieldScanner scanner = scannerOverText(text, "novo.dat");
    std::vector<SitePoleRow> rows;
    readSitePoleRows(scanner, JoinInfo::Without, [&rows](const SitePoleRow& row) { rows.push_back(row); });
    return rows;
}

// Puts the tilt flag last with a default, so that tests name it only for tilt-corrected sites; in
// ImportedSite itself it stands before the position.
ImportedSite site(std::string name, float lat, float lon, std::vector<ImportedMean> means, bool tilt = false)
{
    return ImportedSite{std::move(name), tilt, lat, lon, std::move(means)};
}

// Two collections, one with a site of two means, give the whole form of the file. The heading
// record repeats the position of the collection's first site. Sites count up from the heading's
// number, 1001 and 1002 after 1000, and the second collection starts at 1100.
TEST(ImportedDataFile, HasTheLinesOfItsFormAndIsAlreadyNormalised)
{
    ImportedTable table;
    table.collections.push_back({"Jan Mayen", {site("jm002", 70.9196f, 351.284f, {{61.8f, 75.5f, 3.5f, "a1,a2"}}),
                                              site("jm003", -12.5f, -0.25f, {{-5.0f, -60.0f, 0.0f, "jm003"},
                                                                             {180.0f, 0.5f, 12.0f, "b"}},
                                                   true)}});
    table.collections.push_back({"Ilha 2/2", {site("x y", 0.0f, 0.0f, {{0.0f, 0.0f, 1.0f, "x y"}})}});
    const std::string text = writtenText(table);
    EXPECT_EQ(text, "\"SIT\" 1000 0,0,0 70.9196,0,0 351.284,0,0 0,0\r\n"
                    "\"COL\" \"Jan Mayen\" 0 \"t.txt\"\r\n"
                    "\"REM\" site jm002\tgeographic\r\n"
                    "\"SIT\" 1001 0,0,0 70.9196,0,0 351.284,0,0 0,0\r\n"
                    "\"MED\" 61.8,75.5,3.5,\"a1,a2\"\r\n"
                    "\"REM\" site jm003\ttilt-corrected\r\n"
                    "\"SIT\" 1002 0,0,0 -12.5,0,0 -0.25,0,0 0,0\r\n"
                    "\"MED\" -5,-60,0,\"jm003\"\r\n"
                    "\"MED\" 180,0.5,12,\"b\"\r\n"
                    "\"SIT\" 1100 0,0,0 0,0,0 0,0,0 0,0\r\n"
                    "\"COL\" \"Ilha 2/2\" 0 \"t.txt\"\r\n"
                    "\"REM\" site x y\tgeographic\r\n"
                    "\"SIT\" 1101 0,0,0 0,0,0 0,0,0 0,0\r\n"
                    "\"MED\" 0,0,1,\"x y\"\r\n");
    EXPECT_EQ(rewrittenText(text, ""), text) << "a rewrite changes no byte of it";

    const std::vector<SitePoleRow> rows = readBack(text);
    // Four rows from three sites: the two means of jm003 share one site record and each gives a
    // row, so rows[2] is its second mean.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].site, "jm002");
    EXPECT_EQ(rows[0].siteNumber, "1001");
    EXPECT_EQ(rows[0].collection, "Jan Mayen");
    EXPECT_EQ(rows[0].samples, "a1,a2");
    EXPECT_EQ(rows[0].sampleCount, 2);
    EXPECT_EQ(rows[2].site, "jm003");
    EXPECT_EQ(rows[2].declination, 180.0f);
    EXPECT_EQ(rows[2].inclination, 0.5f);
    EXPECT_EQ(rows[2].alpha95, 12.0f);
    EXPECT_EQ(rows[3].site, "x y");
    // Collections are counted from 1 here, while the site numbers of the second one begin at 1100.
    EXPECT_EQ(rows[3].collectionNumber, 2);
}

TEST(ImportedDataFile, RandomValuesReadBackAsTheSameSinglePrecisionValues)
{
    // Positions and directions of every size and sign the table may give,
    // each read back by the first pass as the very same binary32 value.
    std::mt19937 random(21);
    std::uniform_real_distribution<float> latitude(-90.0f, 90.0f);
    // Drawing bit patterns instead of values spreads the numbers over all exponents, down to
    // subnormal ones. A uniform draw of values would give almost nothing but very large numbers.
    std::uniform_int_distribution<std::uint32_t> bits(0, 0x7F7FFFFFu); // every finite magnitude
    std::bernoulli_distribution negative(0.5);
    const auto anyFloat = [&] {
        const float magnitude = std::bit_cast<float>(bits(random));
        return negative(random) ? -magnitude : magnitude;
    };
    // The generator has a fixed seed, so each run tries the same 20 times 96 sites. 96 is also the
    // most means the import puts in one collection.
    for (int round = 0; round < 20; ++round) {
        ImportedTable table;
        ImportedCollection collection{"L", {}};
        for (int k = 0; k < 96; ++k) {
            // Every third latitude is scaled down by up to 39 powers of two, to about 1.6e-10 at
            // most for k = 39, so that long runs of zeros after the point are tried as well.
            const float lat = k % 3 == 0 ? std::ldexp(latitude(random), -(k % 40)) : latitude(random);
            collection.sites.push_back(site("s", lat, anyFloat(), {{anyFloat(), latitude(random), anyFloat(), "a"}}));
        }
        table.collections.push_back(collection);
        const std::vector<SitePoleRow> rows = readBack(writtenText(table));
        ASSERT_EQ(rows.size(), 96u);
        for (std::size_t k = 0; k < rows.size(); ++k) {
            const ImportedSite& written = collection.sites[k];
            // Latitudes are compared bit by bit. The other values use ==, which takes 0 and -0 as
            // equal, because a negative zero is written as plain 0 and loses its sign.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(rows[k].siteLat), std::bit_cast<std::uint32_t>(written.lat))
                << dataNumberText(written.lat, true);
            EXPECT_EQ(rows[k].siteLon, written.lon) << dataNumberText(written.lon, true);
            EXPECT_EQ(rows[k].declination, written.means[0].declination) << dataNumberText(written.means[0].declination, true);
            EXPECT_EQ(rows[k].inclination, written.means[0].inclination);
            EXPECT_EQ(rows[k].alpha95, written.means[0].alpha95) << dataNumberText(written.means[0].alpha95, true);
        }
    }
}

// A number gets just enough digits to read back as the same float, so 45.1f is 45.1 and not the
// longer exact value of its binary form. Whole numbers have no point, and both routes must agree
// on all this.
TEST(ImportedDataFile, NumberTextsAreShortAndHaveNoExponent)
{
    for (const bool plainRoutes : {false, true}) {
        EXPECT_EQ(dataNumberText(45.1f, plainRoutes), "45.1");
        EXPECT_EQ(dataNumberText(-0.0f, plainRoutes), "0");
        EXPECT_EQ(dataNumberText(-12.0f, plainRoutes), "-12");
        EXPECT_EQ(dataNumberText(1e-5f, plainRoutes), "0.00001");
        EXPECT_EQ(dataNumberText(1e10f, plainRoutes), "10000000000");
    }
}

// The short route of whole tenths over its whole domain, and the binary32
// values on either side of each, against the fixed form of std::to_chars.
TEST(ImportedDataFile, WholeTenthsTakeTheTextOfTheFixedForm)
{
    long differences = 0;
    // From -99999.9 to 99999.9 in steps of a tenth, with two neighbours each: close to six million
    // values.
    for (long k = -999999; k <= 999999; ++k) {
        const auto nearest = static_cast<float>(static_cast<double>(k) / 10.0);
        // The neighbours are the closest values that are not the nearest float to that tenth. A
        // short route that rounded them to the tenth would print a text that reads back as another
        // number.
        for (const float value : {nearest, std::nextafter(nearest, -INFINITY), std::nextafter(nearest, INFINITY)}) {
            // The counter goes up only when the texts differ, since && stops before it otherwise.
            // Five differences are printed in full, and the rest are still counted for the check
            // at the end.
            if (dataNumberText(value, false) != dataNumberText(value, true) && ++differences <= 5)
                ADD_FAILURE() << k << ": " << dataNumberText(value, false) << " against "
                              << dataNumberText(value, true);
        }
    }
    EXPECT_EQ(differences, 0);
}

} // namespace
} // namespace talvoren
