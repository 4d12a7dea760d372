// Which rows of a table become site means: the rules for sites,
// coordinates, components and repeats, and every reason a row is left out.

#include "import/site_means.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/import_summary.h"
#include "import/imported_data_file.h"
#include "import/table_text.h"
#include "platform/run_stop.h"
#include "test_support.h"

namespace talvoren {
namespace {

// Twelve names, so a full row has eleven tabs. The rows in these tests keep the tabs of their
// empty cells, because a cell is known only by its place.
const std::string columns =
    "location\tsite\tlat\tlon\tdir_dec\tdir_inc\tdir_alpha95\tdir_tilt_correction\tdir_comp_name\tresult_quality\t"
    "vgp_lat\tsamples";

// A MagIC sites table of the given rows, cells in the order of `columns`.
std::string magicTable(const std::vector<std::string>& rows)
{
    std::string text = "tab\tsites\n" + columns + "\n";
    for (const std::string& row : rows)
        text += row + "\n";
    return text;
}

// The whole of a choice, as the data file that writes it and the summary.
std::string choiceText(const ImportedTable& table)
{
    // Joining the summary and the data file lets one comparison cover both the counts and the
    // chosen means. The file is written by the plain routes on both sides, so a difference can
    // only come from the choice.
    std::string text = importSummary(table.counts, static_cast<long>(table.collections.size()), "t.txt", "novo.dat");
    writeImportedDataFile(table, "t.txt", true, [&text](std::string_view piece) { text += piece; });
    return text;
}

// The quick routes' choice, checked against the plain routes'.
ImportedTable imported(const std::vector<std::string>& rows, TiltChoice tilt = TiltChoice::EachSite)
{
    // Every test that builds its table here also checks that both routes choose alike; the result
    // handed back is the quick one's.
    const TableText table = tableTextOf(magicTable(rows), "t.txt");
    ImportedTable chosen = chooseSiteMeans(table, tilt, false);
    EXPECT_EQ(choiceText(chosen), choiceText(chooseSiteMeans(table, tilt, true)))
        << "the quick routes choose what the plain ones choose";
    return chosen;
}

// Each site mean as "site dec/inc" and "g" or "t", in file order.
std::vector<std::string> meansOf(const ImportedTable& table)
{
    // The casts cut off decimals, so rows meant for this form use whole degrees.
    std::vector<std::string> means;
    for (const ImportedCollection& collection : table.collections)
        for (const ImportedSite& site : collection.sites)
            for (const ImportedMean& mean : site.means)
                means.push_back(site.name + " " + std::to_string(static_cast<int>(mean.declination)) + "/" +
                                std::to_string(static_cast<int>(mean.inclination)) +
                                (site.tiltCorrected ? " t" : " g"));
    return means;
}

// Two sites written twice each, as real tables do: a direction row without
// a position, then the same direction with its VGP and position.
const std::vector<std::string> twoCoordinates = {
    "L\ts1\t\t\t10\t20\t3\t0\t\t\t\t",     "L\ts1\t\t\t11\t21\t3\t100\t\t\t\t",
    "L\ts1\t45\t10\t11\t21\t3\t100\t\t\t80\t", "L\ts2\t46\t11\t30\t40\t3\t0\t\t\t\t",
    "L\ts2\t\t\t31\t41\t3\t0\t\t\t70\t",
};

// Each row is taken, of the other tilt or repeated, so the three add up to the five rows read.
// With EachSite, s1 gives 11/21 with its 10/20 row as other tilt, and one row of each site is a
// repeat: 2 + 1 + 2. Asking for tilt-corrected leaves out s2 altogether: 1 + 3 + 1.
TEST(SiteMeans, EachSiteTakesItsCoordinatesAndOneRowOfEachRepeatedDirection)
{
    struct Case {
        TiltChoice tilt;
        std::vector<std::string> means;
        long otherTilt, repeated;
    };
    const Case cases[] = {
        {TiltChoice::EachSite, {"s1 11/21 t", "s2 31/41 g"}, 1, 2},
        {TiltChoice::Geographic, {"s1 10/20 g", "s2 31/41 g"}, 2, 1},
        {TiltChoice::TiltCorrected, {"s1 11/21 t"}, 3, 1},
    };
    for (const Case& c : cases) {
        const ImportedTable table = imported(twoCoordinates, c.tilt);
        EXPECT_EQ(meansOf(table), c.means);
        EXPECT_EQ(table.counts.otherTilt, c.otherTilt);
        EXPECT_EQ(table.counts.repeated, c.repeated);
        EXPECT_EQ(table.counts.rowsRead, 5);
    }
    // The row with the VGP is taken, and a site's position comes from any
    // of its rows when the taken one has none.
    const ImportedTable each = imported(twoCoordinates);
    const ImportedSite& s1 = each.collections.at(0).sites.at(0);
    EXPECT_EQ(s1.lat, 45.0f);
    EXPECT_EQ(s1.lon, 10.0f);
    EXPECT_EQ(each.counts.tiltCorrectedSites, 1);
    EXPECT_EQ(each.counts.geographicSites, 1);
    const ImportedTable geographic = imported(twoCoordinates, TiltChoice::Geographic);
    // The geographic row of s1 has no position, so the 45 comes from its tilt-corrected row. A row
    // that is itself left out for its tilt still gives the site its position.
    EXPECT_EQ(geographic.collections.at(0).sites.at(0).lat, 45.0f) << "the first position given for the site";
}

TEST(SiteMeans, ComponentsGiveOneMeanEachAndUnnamedRowsJoinTheFirst)
{
    const ImportedTable table = imported({
        "L\ts1\t45\t10\t1\t1\t3\t\tA\t\t\t",  // unmarked coordinates are taken in every mode
        "L\ts1\t45\t10\t2\t2\t3\t0\tB\t\t\t",
        "L\ts1\t45\t10\t3\t3\t3\t0\t\t\t50\t", // joins A and is taken for its VGP
        "L\ts1\t45\t10\t4\t4\t3\t0\tB\t\t\t",
        "L\ts2\t45\t10\t5\t5\t3\t0\t\t\t\t",
        "L\ts2\t45\t10\t6\t6\t3\t0\t\t\t\t",
    });
    // A mean keeps the place of its component's first row, not of the row taken: 3/3 comes from
    // the third row but stands before 2/2, as A was met first. Where no row has a VGP the earlier
    // one stays, so 2/2 wins over 4/4 and 5/5 over 6/6.
    EXPECT_EQ(meansOf(table), (std::vector<std::string>{"s1 3/3 g", "s1 2/2 g", "s2 5/5 g"}));
    EXPECT_EQ(table.counts.repeated, 3);
    EXPECT_EQ(table.counts.siteMeans, 3);
}

// The two sites named s1 stay apart because their locations differ. Collections follow the first
// appearance of their location, and the second North row joins its collection although a South row
// stands between them.
TEST(SiteMeans, ASiteIsALocationAndASiteName)
{
    const ImportedTable table = imported({
        "North\ts1\t45\t10\t1\t1\t3\t\t\t\t\t",
        "South\ts1\t-45\t10\t2\t2\t3\t\t\t\t\t",
        "North\ts2\t45\t10\t3\t3\t3\t\t\t\t\t",
    });
    ASSERT_EQ(table.collections.size(), 2u);
    EXPECT_EQ(table.collections[0].title, "North");
    EXPECT_EQ(table.collections[0].sites.size(), 2u);
    EXPECT_EQ(table.collections[1].title, "South");
    EXPECT_EQ(table.collections[1].sites.at(0).lat, -45.0f);
}

// Sites met again far down the table, the same names in two locations,
// and more sites than the index first has room for.
TEST(SiteMeans, ASiteMetAgainLaterIsTheSameSite)
{
    const int sites = 300;
    std::vector<std::string> rows;
    // All sites come once with component A in rising order and once with B in falling order. The
    // distance between the two rows of a site thus runs from nearly the whole table down to next
    // to nothing.
    for (const char* component : {"A", "B"}) {
        for (int n = 0; n < sites; ++n) {
            // For A this is 0 to 299, for B 299 down to 0.
            const int k = component[0] == 'A' ? n : sites - 1 - n;
            for (const char* location : {"North", "South"})
                rows.push_back(std::string(location) + "\ts" + std::to_string(k) + "\t45\t10\t" + std::to_string(k) +
                               "\t" + (location[0] == 'N' ? "1" : "3") + (component[0] == 'A' ? "0" : "1") +
                               "\t3\t\t" + component + "\t\t\t");
        }
    }
    std::vector<std::string> expected;
    // Inclinations tell the rows apart: 10 and 11 are A and B in North, 30 and 31 those in South.
    // Each site's two means must stand together, with all of North before South.
    for (const char* inclinations : {"10", "30"}) {
        for (int k = 0; k < sites; ++k) {
            const std::string name = "s" + std::to_string(k) + " " + std::to_string(k) + "/";
            expected.push_back(name + inclinations + " g");
            expected.push_back(name + std::to_string(std::stoi(inclinations) + 1) + " g");
        }
    }
    const ImportedTable table = imported(rows);
    EXPECT_EQ(meansOf(table), expected);
    // Two locations of 300 sites with two components make 1200 means. A site wrongly taken for a
    // new one would change their order, and two sites wrongly joined would show up as repeats.
    EXPECT_EQ(table.counts.siteMeans, 4 * sites);
    EXPECT_EQ(table.counts.repeated, 0);
}

TEST(SiteMeans, RowsThatCannotBeImportedAreLeftOutAndCounted)
{
    struct Case {
        std::string row;
        long badValue, markedBad, withoutDirection;
    };
    // Each row fails for one reason and must raise that counter alone. Among the bad values, 1e39
    // is past the largest float of about 3.4e38, and a double quote is refused in a location, site
    // or sample name. An empty declination or inclination is a missing direction, not a bad value.
    const Case cases[] = {
        {"L\ts1\t45\t10\tabc\t20\t3\t\t\t\t\t", 1, 0, 0},
        {"L\ts1\t45\t10\t10\t90.5\t3\t\t\t\t\t", 1, 0, 0},
        {"L\ts1\t45\t10\t10\t-91\t3\t\t\t\t\t", 1, 0, 0},
        {"L\ts1\t-90.01\t10\t10\t20\t3\t\t\t\t\t", 1, 0, 0},
        {"L\ts1\t45\tx\t10\t20\t3\t\t\t\t\t", 1, 0, 0},
        {"L\ts1\t45\t10\t10\t20\tn/a\t\t\t\t\t", 1, 0, 0},
        {"L\ts1\t45\t10\tnan\t20\t3\t\t\t\t\t", 1, 0, 0},
        {"L\ts1\t45\t10\t10\tinf\t3\t\t\t\t\t", 1, 0, 0},
        {"L\ts1\t45\t10\t1e39\t20\t3\t\t\t\t\t", 1, 0, 0},
        {"L\ts1\t45\t10\t10 20\t20\t3\t\t\t\t\t", 1, 0, 0},
        {"L\ts\"1\t45\t10\t10\t20\t3\t\t\t\t\t", 1, 0, 0},
        {"L \"x\"\ts1\t45\t10\t10\t20\t3\t\t\t\t\t", 1, 0, 0},
        {"L\ts1\t45\t10\t10\t20\t3\t\t\t\t\ta\"1:b", 1, 0, 0},
        {"L\ts1\t45\t10\t10\t20\t3\t\t\tb\t\t", 0, 1, 0},
        {"L\ts1\t45\t10\t\t20\t3\t\t\t\t\t", 0, 0, 1},
        {"L\ts1\t45\t10\t10\t\t3\t\t\t\t\t", 0, 0, 1},
    };
    for (const Case& c : cases) {
        // A good site after it shows that the reading goes on.
        const ImportedTable table = imported({c.row, "L\tok\t45\t10\t1\t2\t3\t\t\t\t\t"});
        SCOPED_TRACE(c.row);
        EXPECT_EQ(meansOf(table), std::vector<std::string>{"ok 1/2 g"});
        EXPECT_EQ(table.counts.badValue, c.badValue);
        EXPECT_EQ(table.counts.markedBad, c.markedBad);
        EXPECT_EQ(table.counts.withoutDirection, c.withoutDirection);
        // Rows left out are still rows read, so the bad row and the good one give 2.
        EXPECT_EQ(table.counts.rowsRead, 2);
    }
}

// Latitude and inclination may be exactly 90 or -90, whereas a longitude has no such bounds: -370
// is kept as it is. The forms with a plus sign, an exponent, blanks or no digit before the point
// are ones readShortDecimal turns down, so they need the general reading.
TEST(SiteMeans, ValuesAtTheirLimitsAndInOtherNumberFormsAreTaken)
{
    const ImportedTable table = imported({
        "L\ts1\t90\t+10\t-0\t90\t0\t\t\t\t\t",
        "L\ts2\t-90\t-370\t1e1\t-90\t180\t\t\t\t\t",
        "L\ts3\t 12.5 \t10\t.5\t-0.25\t\t\t\t\t\t",
    });
    ASSERT_EQ(table.counts.siteMeans, 3);
    const auto& sites = table.collections.at(0).sites;
    EXPECT_EQ(sites[0].lon, 10.0f);
    EXPECT_EQ(sites[1].lon, -370.0f);
    EXPECT_EQ(sites[1].means.at(0).declination, 10.0f);
    EXPECT_EQ(sites[2].lat, 12.5f);
    EXPECT_EQ(sites[2].means.at(0).inclination, -0.25f);
    EXPECT_EQ(sites[2].means.at(0).alpha95, 0.0f);
    // Only the empty cell of s3 counts. The 0 written out for s1 is a given alpha95, though both
    // end up as the same number.
    EXPECT_EQ(table.counts.meansWithoutAlpha95, 1);
}

// Sample names are parted by colons in the table, with or without blanks around them, and by
// commas in the data file. An empty cell falls back on the site's name, and the counter tells how
// many means did so.
TEST(SiteMeans, SampleListsAreTheTablesNamesOrTheSiteName)
{
    const ImportedTable table = imported({
        "L\ts1\t45\t10\t1\t1\t3\t\t\t\t\ta1 : a2:a3",
        "L\ts2\t45\t10\t1\t1\t3\t\t\t\t\t",
    });
    const auto& sites = table.collections.at(0).sites;
    EXPECT_EQ(sites.at(0).means.at(0).samples, "a1,a2,a3");
    EXPECT_EQ(sites.at(1).means.at(0).samples, "s2");
    EXPECT_EQ(table.counts.meansNamedBySite, 1);
}

TEST(SiteMeans, SitesWithoutAPositionAreNamedUpToTen)
{
    std::vector<std::string> rows;
    for (int k = 1; k <= 12; ++k)
        rows.push_back("L\tp" + std::to_string(k) + "\t\t\t1\t1\t3\t\t\t\t\t");
    rows.push_back("\tq\t45\t\t1\t1\t3\t\t\t\t\t"); // a latitude alone is no position
    rows.push_back("L\tok\t45\t10\t1\t2\t3\t\t\t\t\t");
    const ImportedTable table = imported(rows);
    EXPECT_EQ(meansOf(table), std::vector<std::string>{"ok 1/2 g"});
    // Twelve sites without any position and one with a latitude only make 13. The count goes on
    // after the list of names is full at ten.
    EXPECT_EQ(table.counts.sitesWithoutPositionCount, 13);
    EXPECT_EQ(table.counts.sitesWithoutPosition,
              (std::vector<std::string>{"p1 (L)", "p2 (L)", "p3 (L)", "p4 (L)", "p5 (L)", "p6 (L)", "p7 (L)",
                                        "p8 (L)", "p9 (L)", "p10 (L)"}));
}

// Parts are filled in order and a site that no longer fits goes whole to the next one. After 95
// single means, a site of two would make 97, so the parts are 95 and 2 and not 96 and 1; after 94
// it fits exactly.
TEST(SiteMeans, ALargeLocationIsSplitIntoPartsOfAtMost96WithoutSplittingASite)
{
    struct Case {
        int singleSites;   // sites with one mean, before a site with two
        bool twoMeansSite; // a site with components A and B at the end
        std::vector<std::size_t> partMeans;
    };
    const Case cases[] = {
        {96, false, {96}},
        {97, false, {96, 1}},
        {95, true, {95, 2}},
        {94, true, {96}},
        {200, false, {96, 96, 8}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> rows;
        for (int k = 0; k < c.singleSites; ++k)
            rows.push_back("McMurdo\ts" + std::to_string(k) + "\t-77\t166\t1\t1\t3\t\t\t\t\t");
        if (c.twoMeansSite) {
            rows.push_back("McMurdo\tab\t-77\t166\t1\t1\t3\t\tA\t\t\t");
            rows.push_back("McMurdo\tab\t-77\t166\t2\t2\t3\t\tB\t\t\t");
        }
        const ImportedTable table = imported(rows);
        std::vector<std::size_t> partMeans;
        std::vector<std::string> titles;
        // Means are counted, not sites, since the limit of 96 applies to them: the case of 94
        // single sites has 95 sites but 96 means.
        for (const ImportedCollection& collection : table.collections) {
            std::size_t means = 0;
            for (const ImportedSite& site : collection.sites)
                means += site.means.size();
            partMeans.push_back(means);
            titles.push_back(collection.title);
        }
        EXPECT_EQ(partMeans, c.partMeans) << c.singleSites;
        // A location that fits in one part keeps its plain name; only a split one gets its part
        // and the number of parts, such as McMurdo 2/3 for the second part of 200 means.
        for (std::size_t k = 0; k < titles.size(); ++k)
            EXPECT_EQ(titles[k], titles.size() == 1 ? std::string("McMurdo")
                                                    : "McMurdo " + std::to_string(k + 1) + "/" +
                                                          std::to_string(titles.size()));
    }
}

TEST(SiteMeans, ATableWithoutItsColumnsOrRowsIsRefusedAtItsHeader)
{
    struct Case {
        std::string text;
        std::string message;
        long line;
    };
    // The line is that of the column names, 2 in a MagIC table and 1 in a CSV. A row of nothing
    // but tabs does not count as data, and the last case shows that site_lat, site_lon, dec and
    // inc are accepted as column names.
    const Case cases[] = {
        {"tab\tsites\nsite\tlat\tdir_dec\tdir_inc\n", "Faltam na tabela as colunas lon", 2},
        {"location,samples\r\nL,a\r\n", "Faltam na tabela as colunas site, lat, lon, dir_dec, dir_inc", 1},
        {"tab\tsites\n" + columns + "\n\t\t\n", "A tabela não tem linhas de dados depois dos nomes das colunas", 2},
        {"site,site_lat,site_lon,dec,inc\r\n", "A tabela não tem linhas de dados depois dos nomes das colunas", 1},
    };
    for (const Case& c : cases) {
        // The table is read inside the callable too, so a stop in either step is caught. Message,
        // file name and line are checked apart here, while the program's own output joins them
        // into one text.
        const RunStop stop =
            testing::stopOf([&] { chooseSiteMeans(tableTextOf(c.text, "t.txt"), TiltChoice::EachSite, false); });
        EXPECT_EQ(stop.message, c.message) << c.text;
        EXPECT_EQ(stop.fileName, "t.txt");
        EXPECT_EQ(stop.line, c.line);
    }
}

} // namespace
} // namespace talvoren
