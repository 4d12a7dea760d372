// The saved mean poles as tables: made by the program's own save-and-finish
// cycle in both orders (a first collection, and one reached with P), and
// from hand-written lines for the cases the cycle does not make.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace talvoren {
namespace {

using testing::crlf;
using testing::readFileBytes;
using testing::TempDir;

// Two collections, each keyed by the site record before its COL record.
const std::string twoCollections = crlf("\"SIT\" 1200 1,1,1990 -23,30,0 -46,36,0 0,0\n"
                                        "\"COL\" \"Bacia Sul\" 1 \"Grupo, A\"\n"
                                        "\"SIT\" 1201 1,1,1990 -23,30,0 -46,36,0 0,0\n"
                                        "\"MED\" 350 -40 5 \"A\"\n"
                                        "\"SIT\" 1202 1,1,1990 -23,30,0 -46,36,0 0,0\n"
                                        "\"MED\" 10 -45 4 \"B\"\n"
                                        "\"SIT\" 1300 1,1,1990 -25,0,0 -50,0,0 0,0\n"
                                        "\"COL\" \"Serra\" 2 \"Norte\"\n"
                                        "\"SIT\" 1301 1,1,1990 -25,0,0 -50,0,0 0,0\n"
                                        "\"MED\" 180 40 6 \"C\"\n"
                                        "\"SIT\" 1302 1,1,1990 -25,0,0 -50,0,0 0,0\n"
                                        "\"MED\" 170 45 3 \"D\"\n");

// Splits the text at each terminator. A terminator at the very end adds no empty line, so the
// number of lines equals the number of rows, and an empty text gives an empty list, on which
// back() must not be called.
std::vector<std::string> linesOf(const std::string& text, const std::string& end)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t stop = text.find(end, start);
        // Without a further terminator, stop is npos and the length becomes larger than what is
        // left. substr cuts it to the rest of the text, so a last line without its ending is kept.
        lines.push_back(text.substr(start, stop - start));
        start = stop == std::string::npos ? text.size() : stop + end.size();
    }
    return lines;
}

std::vector<std::string> cellsOf(const std::string& line)
{
    std::vector<std::string> cells;
    std::istringstream in(line);
    for (std::string cell; std::getline(in, cell, '\t');)
        cells.push_back(cell);
    // getline gives no cell for an empty text after the last tab. Adding it here makes "a" and a
    // tab two cells, so a row whose last column is empty still has as many cells as the heading.
    if (!line.empty() && line.back() == '\t')
        cells.emplace_back();
    return cells;
}

TEST(MeanPoleExport, MeansSavedInAFirstCollectionAndAfterPComeOutInFileOrder)
{
    TempDir dir;
    testing::writeFileBytes(dir / "dados.dat", twoCollections);
    // Two means for the first collection (one entry, then both), one for the
    // second, reached with P.
    testing::writeFileBytes(dir / "keys.txt", "ENTER M G ENTER M G P ENTER ENTER M G F");
    // This run writes the saved means into dados.dat, and the exports below read them from there.
    // The file's bytes are taken right after it, before an export has run, so that they can serve
    // later to show that the export changed nothing.
    auto cycle = testing::runProgram(dir.path, "--keys=keys.txt dados.dat");
    ASSERT_EQ(cycle.exitStatus, 0) << cycle.standardError;
    const std::string rewritten = readFileBytes(dir / "dados.dat");

    auto csv = testing::runProgram(dir.path, "--export-means=medias.csv dados.dat");
    ASSERT_EQ(csv.exitStatus, 0) << csv.standardError;
    // The site is the one of the record that carries the mean, 1200 or 1300, not a measured one.
    // Its -23,30,0 and -46,36,0 become -23.5 and -46.6, as 36 minutes are 0.6 of a degree. The
    // mean of a single entry leaves the three envelope columns empty, and a list with a comma is
    // quoted.
    EXPECT_EQ(readFileBytes(dir / "medias.csv"),
              "collection,collection_group,site,site_lat,site_lon,mean_lon,mean_lat,mean_alpha95,second_lon,"
              "second_lat,second_alpha95,n_entries,entries,a95_min,a95_max,a95_in_envelope\r\n"
              "Bacia Sul,\"Grupo, A\",1200,-23.5,-46.6,226,80.8,5,294,-36.6,5,1,01,,,\r\n"
              "Bacia Sul,\"Grupo, A\",1200,-23.5,-46.6,137.6,88.5,41.6,312.3,-27.2,89.2,2,\"01,02\",9.1,53,yes\r\n"
              "Serra,Norte,1300,-25,-50,42,-85.5,21.5,123.1,31.3,43,2,\"01,02\",9.1,53,yes\r\n");
    // The numbers are the texts of the lines themselves.
    for (const char* line : {"\"SIT\" 1200 1,1,1990 -23,30,0 -46,36,0 0,0\r\n\"MED\" 226,80.8 5 294,-36.6 5 \"01\",\r\n",
                             "\"SIT\" 1300 1,1,1990 -25,0,0 -50,0,0 0,0\r\n\"MED\" 42,-85.5 21.5 123.1,31.3 43 \"01,02\"\r\n"})
        EXPECT_NE(rewritten.find(line), std::string::npos) << line << rewritten;
    EXPECT_EQ(readFileBytes(dir / "dados.dat"), rewritten) << "the export only reads";
    // The .bak file comes from the save-and-finish run. The export adds medias.csv and nothing
    // else.
    EXPECT_EQ(testing::namesIn(dir.path),
              (std::vector<std::string>{"dados.dat", "dados.dat.bak", "keys.txt", "medias.csv"}))
        << "no temporary files";

    // The site poles are still the four site means: the mean-pole lines are
    // results, not site means.
    auto poles = testing::runProgram(dir.path, "--export=- dados.dat");
    ASSERT_EQ(poles.exitStatus, 0) << poles.standardError;
    // Five lines are the heading and one row for each of the sites 1201, 1202, 1301 and 1302.
    EXPECT_EQ(linesOf(poles.standardOutput, "\r\n").size(), 5u) << poles.standardOutput;
}

TEST(MeanPoleExport, TheMagicLocationsTableHasTheColumnsItNames)
{
    TempDir dir;
    // Two means stand before the COL record and take its title, the second of them with an empty
    // entry list. The last mean, at site 77, has no COL record after it, and its numbers include
    // one in exponent form and a list that does not start at 1.
    testing::writeFileBytes(dir / "dados.dat",
                            crlf("\"SIT\" 1200 1,1,1990 -23,30,0 -46,36,0 0,0\n"
                                 "\"MED\" 307.2,79 5 336.3,10.7 5 \"01\"\n"
                                 "\"MED\" 0,0 87.1 0,0 87.1 \"\"\n"
                                 "\"COL\" \"Paran\xA0\" 1 \"Grupo\"\n"
                                 "\"SIT\" 1201 1,1,1990 -23,30,0 -46,36,0 0,0\n"
                                 "\"MED\" 350 -40 5 \"A\"\n"
                                 "\"SIT\" 77 1,1,1990 10,0,0 20,0,0 0,0\n"
                                 "\"MED\" 1.5E-2,-3 2 4,5 6 \"9,8,7\",\n"));
    auto magic = testing::runProgram(dir.path, "--export-means=locations.txt dados.dat");
    ASSERT_EQ(magic.exitStatus, 0) << magic.standardError;
    const std::vector<std::string> lines = linesOf(readFileBytes(dir / "locations.txt"), "\n");
    // The table's name, its column names and three means make five lines. The loop below reads up
    // to the last of them, so a shorter table has to stop the test here.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "tab\tlocations");
    const std::vector<std::string> names = cellsOf(lines[1]);
    EXPECT_EQ(names, (std::vector<std::string>{"location", "lat_s", "lat_n", "lon_w", "lon_e", "pole_lon",
                                               "pole_lat", "pole_alpha95", "pole_n_sites", "result_type",
                                               "method_codes", "software_packages", "description"}));
    struct Row {
        std::string location, lat, lon, poleLon, poleLat, poleA95, sites, description;
    };
    // The longitude is written from 0 to 360, so -46.6 becomes 313.4, while the latitude keeps its
    // sign. Without a collection the location is the word site and the number. For three entries
    // the bounds are 12 x 3^-0.40 = 7.73 and 82 x 3^-0.63 = 41.04, written 7.7 and 41, and an
    // alpha95 of 2 lies below them.
    const Row expected[] = {
        {"Paran\xC3\xA1", "-23.5", "313.4", "307.2", "79", "5", "1", "second mean: lon 336.3, lat 10.7, alpha95 5; 1 entry: 01"},
        {"Paran\xC3\xA1", "-23.5", "313.4", "0", "0", "87.1", "0", "second mean: lon 0, lat 0, alpha95 87.1; no entries marked"},
        {"site 77", "10", "20", "1.5E-2", "-3", "2", "3", "second mean: lon 4, lat 5, alpha95 6; 3 entries: 9 : 8 : 7; A95 envelope (Deenen et al. 2011) 7.7 to 41: "
         "alpha95 outside"},
    };
    for (std::size_t k = 0; k < 3; ++k) {
        const std::vector<std::string> cells = cellsOf(lines[k + 2]);
        // The cells are looked up by the position of their column's name, so a row must have as
        // many cells as there are names before it is indexed.
        ASSERT_EQ(cells.size(), names.size()) << lines[k + 2];
        // The name has to be one of the columns: for an unknown one the search ends one place past
        // the last cell.
        const auto cell = [&](const char* name) {
            return cells[static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin())];
        };
        const Row& row = expected[k];
        EXPECT_EQ(cell("location"), row.location);
        // A mean is saved at one site, so the southern and northern limits are the same latitude,
        // and the western and eastern ones the same longitude.
        EXPECT_EQ(cell("lat_s"), row.lat);
        EXPECT_EQ(cell("lat_n"), row.lat);
        EXPECT_EQ(cell("lon_w"), row.lon);
        EXPECT_EQ(cell("lon_e"), row.lon);
        EXPECT_EQ(cell("pole_lon"), row.poleLon);
        EXPECT_EQ(cell("pole_lat"), row.poleLat);
        EXPECT_EQ(cell("pole_alpha95"), row.poleA95);
        // This is the number of entries in the saved list, so the mean with an empty list gives 0
        // and not an empty cell.
        EXPECT_EQ(cell("pole_n_sites"), row.sites);
        EXPECT_EQ(cell("result_type"), "a");
        EXPECT_EQ(cell("method_codes"), "DE-FM");
        EXPECT_EQ(cell("software_packages"), std::string("talvoren ") + TALVOREN_VERSION);
        EXPECT_EQ(cell("description"), row.description);
    }
    // The same lines as CSV: the last one has no collection after it.
    auto csv = testing::runProgram(dir.path, "--export-means=- dados.dat");
    ASSERT_EQ(csv.exitStatus, 0) << csv.standardError;
    const std::vector<std::string> rows = linesOf(csv.standardOutput, "\r\n");
    ASSERT_EQ(rows.size(), 4u);
    // Nothing follows the count of 0: the entry list and the three envelope columns are empty.
    // Unlike the MagIC table, the CSV keeps the longitude as -46.6.
    EXPECT_EQ(rows[2], "Paran\xC3\xA1,Grupo,1200,-23.5,-46.6,0,0,87.1,0,0,87.1,0,,,,");
    // The two collection columns stay empty, where the MagIC table puts "site 77". The text 1.5E-2
    // is passed on as it was written.
    EXPECT_EQ(rows[3], ",,77,10,20,1.5E-2,-3,2,4,5,6,3,\"9,8,7\",7.7,41,no");
}

TEST(MeanPoleFigures, EachCollectionShowsItsOwnMeansWithTheirCirclesAndTheLegendNamesTheSymbols)
{
    TempDir dir;
    testing::writeFileBytes(dir / "dados.dat", twoCollections);
    testing::writeFileBytes(dir / "keys.txt", "ENTER M G ENTER M G P ENTER ENTER M G F");
    ASSERT_EQ(testing::runProgram(dir.path, "--keys=keys.txt dados.dat").exitStatus, 0);
    // A mean before a COL record without site means after it, which no
    // figure shows; the file's last collection takes no mean of it.
    std::string data = readFileBytes(dir / "dados.dat");
    // The first record of site 1300 opens the second collection's part, so the added mean and its
    // empty collection land between the two others. If the record were not found, insert would
    // throw instead of placing the lines elsewhere.
    data.insert(data.find("\"SIT\" 1300"), crlf("\"SIT\" 9 1,1,1990 0,0,0 0,0,0 0,0\n"
                                                 "\"MED\" 5,5 5 5,5 5 \"09,09\"\n\"COL\" \"Vazia\" 3 \"\"\n"));
    testing::writeFileBytes(dir / "dados.dat", data);

    auto run = testing::runProgram(dir.path, "--plots=figuras dados.dat");
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    // The second figure is numbered 02 although a collection now stands between the two: one
    // without site means takes neither a file nor a number.
    ASSERT_EQ(testing::namesIn(dir / "figuras"), (std::vector<std::string>{"01-bacia-sul.svg", "02-serra.svg"}));
    const std::string first = readFileBytes(dir / "figuras/01-bacia-sul.svg");
    const std::string second = readFileBytes(dir / "figuras/02-serra.svg");
    // Both means of the first collection, at latitudes 80.8 and 88.5, are northern. The one of the
    // second, at -85.5, is southern.
    EXPECT_EQ(testing::countOf(first, "<g class=\"mean-pole north\">"), 2u) << first;
    EXPECT_EQ(testing::countOf(first, "class=\"alpha95\""), 2u);
    EXPECT_NE(first.find("<title>Polo m\u00E9dio 226, 80.8, alfa95 5 (entradas: 01)</title>"), std::string::npos);
    EXPECT_EQ(testing::countOf(second, "<g class=\"mean-pole south\">"), 1u) << second;
    EXPECT_NE(second.find("alfa95 21.5 (entradas: 01,02)"), std::string::npos);
    EXPECT_EQ(second.find("09,09"), std::string::npos) << "a mean of a collection never shown";
    for (const std::string* svg : {&first, &second}) {
        // The searched text has the quote right before the word pole, so the class mean-pole does
        // not match. The two that are left are the collection's site means.
        EXPECT_EQ(testing::countOf(*svg, "class=\"pole "), 2u) << "the mean-pole lines are no site poles";
        EXPECT_NE(svg->find("polo no hemisf\u00E9rio norte"), std::string::npos);
        EXPECT_NE(svg->find("polo no hemisf\u00E9rio sul"), std::string::npos);
        EXPECT_NE(svg->find("polo m\u00E9dio salvo"), std::string::npos);
        for (const char* label : {">0\u00B0<", ">30\u00B0<", ">60\u00B0<"})
            EXPECT_NE(svg->find(label), std::string::npos) << label;
        // Three labels but only two latitude circles are expected, for 30 and 60 degrees: the
        // equator is the frame itself.
        EXPECT_EQ(testing::countOf(*svg, "class=\"latitude\""), 2u);
    }
    // The parse check runs only where the shell finds xmllint. Without it the rest of the test
    // still counts, and the test is not marked as skipped.
    if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
        for (const char* name : {"01-bacia-sul.svg", "02-serra.svg"})
            EXPECT_EQ(std::system(("xmllint --noout '" + (dir / "figuras" / name).string() + "'").c_str()), 0);
    }
}

TEST(MeanPoleExport, ALineAcrossTheBlocksTheFileIsReadInIsStillOne)
{
    // The reading takes the file in blocks of 64 KiB: a mean-pole line cut
    // by a block's end at several places, and a site mean after it.
    const std::string line = "\"MED\" 1,2 3 4,5 6 \"01\",";
    // The cut is the number of bytes of the line that fall into the first block. The last two
    // values put the block's end just before the carriage return and between it and the line feed.
    for (std::size_t cut : {std::size_t{1}, std::size_t{2}, std::size_t{10}, line.size(), line.size() + 1}) {
        std::string data = "\"SIT\" 1200 1,1,1990 -23,30,0 -46,36,0 0,0\r\n";
        // Each filler line has 18 bytes and the loop stops once at most 40 are left to the goal.
        // That leaves at least 23, more than the 8 bytes the next remark needs besides its
        // padding, so the padding's length cannot go below zero.
        while (data.size() + 40 < 65536 - cut)
            data += "\"REM\" enchimento\r\n";
        // The tag with its blank takes 6 bytes and the line ending 2, which are the 8 taken off
        // here. The data is then exactly 65536 - cut bytes long, and the mean-pole line starts at
        // that offset.
        data += "\"REM\" " + std::string(65536 - cut - data.size() - 8, 'x') + "\r\n";
        data += line + "\r\n\"COL\" \"Bacia\" 1 \"Sul\"\r\n\"SIT\" 1201 1,1,1990 -23,30,0 -46,36,0 0,0\r\n"
                       "\"MED\" 350 -40 5 \"A\"\r\n";
        TempDir dir;
        testing::writeFileBytes(dir / "d.dat", data);
        auto means = testing::runProgram(dir.path, "--export-means=- d.dat");
        ASSERT_EQ(means.exitStatus, 0) << cut << means.standardError;
        // The whole row is compared, so a number or a list torn at the block's end would show, as
        // would a title lost after it.
        EXPECT_EQ(linesOf(means.standardOutput, "\r\n").back(), "Bacia,Sul,1200,-23.5,-46.6,1,2,3,4,5,6,1,01,,,") << cut;
        auto poles = testing::runProgram(dir.path, "--export=- d.dat");
        ASSERT_EQ(poles.exitStatus, 0) << cut << poles.standardError;
        // The two lines are the heading and site 1201. A line taken up wrongly after the cut could
        // pass for a site mean and add a third.
        EXPECT_EQ(linesOf(poles.standardOutput, "\r\n").size(), 2u) << cut << ": the mean pole is no site pole";
    }
}

TEST(MeanPoleExport, TheA95EnvelopeJudgesTheMeanAsWrittenAgainstItsBoundsAsWritten)
{
    // Bounds 12 N^-0.40 and 82 N^-0.63 to a tenth: N 2 gives 9.1 and 53,
    // N 10 gives 4.8 and 19.2 (9.0943, 52.986, 4.7773 and 19.223 unrounded).
    struct Case {
        // The number of entries in this list is the N of the bounds.
        const char* list;
        const char* a95;
        // The last three columns of the row: lower bound, upper bound and the verdict.
        const char* columns;
    };
    // Both bounds count as inside: 9.1 and 53 give yes. For 53 this holds only because the bound
    // is rounded first, as 52.986 would leave it out. The value written 1.9E+01 is compared as the
    // number 19. One entry or none has no envelope, so the columns stay empty.
    const Case cases[] = {
        {"01,02", "9.1", "9.1,53,yes"},          {"01,02", "9.09", "9.1,53,no"},
        {"01,02", "53", "9.1,53,yes"},           {"01,02", "53.1", "9.1,53,no"},
        {"01,02,03,04,05,06,07,08,09,10", "19.2", "4.8,19.2,yes"},
        {"01,02,03,04,05,06,07,08,09,10", "1.9E+01", "4.8,19.2,yes"},
        {"01,02,03,04,05,06,07,08,09,10", "4.7", "4.8,19.2,no"},
        {"01", "5", ",,"},                       {"", "5", ",,"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        testing::writeFileBytes(dir / "d.dat", "\"SIT\" 1200 1,1,1990 -23,30,0 -46,36,0 0,0\r\n\"MED\" 1,2 " +
                                                   std::string(c.a95) + " 4,5 6 \"" + c.list + "\",\r\n");
        auto means = testing::runProgram(dir.path, "--export-means=- d.dat");
        ASSERT_EQ(means.exitStatus, 0) << means.standardError;
        const std::string row = linesOf(means.standardOutput, "\r\n").back();
        // The comma in front makes the match begin at a column's start, so a bound of 19.1 could
        // not pass for 9.1.
        const std::string tail = "," + std::string(c.columns);
        // The smaller of the two lengths keeps the subtraction from going below zero when a row is
        // shorter than the expected end. Such a row then fails the comparison instead of throwing
        // from substr.
        EXPECT_EQ(row.substr(row.size() - std::min(row.size(), tail.size())), tail) << c.list << " " << c.a95;
    }
}

} // namespace
} // namespace talvoren
