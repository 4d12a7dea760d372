// Imports as a user runs them: the built program on the project's example
// MagIC tables, on its own CSV export, and on tables it must refuse.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace talvoren {
namespace {

using testing::readFileBytes;
using testing::TempDir;

// The programs under test run inside a temporary directory, so the macro has to hold a path that
// still leads to the tables from there; a relative one would be looked up in that directory.
std::string magicTable(const std::string& name) { return std::string(TALVOREN_MAGIC_TABLES) + "/" + name; }

// Takes CR LF and LF files alike. A line end at the very end adds no empty last line, and an empty
// text gives no lines at all, while blank lines in between are kept.
std::vector<std::string> linesOf(std::string text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Quotes have a meaning only when the separator is a comma; in a tab-separated line they stay in
// the cell as ordinary characters. With a comma, a,"b,""c""",d gives the three cells a, then
// b,"c", then d.
std::vector<std::string> splitAt(const std::string& line, char separator)
{
    std::vector<std::string> cells;
    std::string cell;
    bool quoted = false;
    for (std::size_t k = 0; k < line.size(); ++k) {
        const char c = line[k];
        if (separator == ',' && c == '"') {
            // Inside quotes a doubled quote stands for one quote character: the second of the pair
            // is added and k moves past it. Without that step it would be read again as a closing
            // quote, and the next comma would cut the cell.
            if (quoted && k + 1 < line.size() && line[k + 1] == '"')
                cell += line[++k];
            else
                quoted = !quoted;
        } else if (c == separator && !quoted) {
            cells.push_back(cell);
            cell.clear();
        } else {
            cell += c;
        }
    }
    // The last cell has no separator behind it, so it is added here. An empty line therefore gives
    // one empty cell, and a line that ends in a separator gives an empty last cell.
    cells.push_back(cell);
    return cells;
}

// The rows of a table (tab-separated after a first line of its kind, or CSV
// without quoted line ends) as maps from column names to cells.
using Row = std::map<std::string, std::string>;
std::vector<Row> rowsOfTable(const std::string& text, char separator)
{
    std::vector<std::string> lines = linesOf(text);
    // The first line of a MagIC text names its kind, not its columns, so it goes before the names
    // are read. A tab-separated text must have at least that line, as erasing from an empty vector
    // is undefined.
    if (separator == '\t')
        lines.erase(lines.begin());
    std::vector<std::string> names = splitAt(lines.at(0), separator);
    // Only blanks at the end of a name are cut. For a name of nothing but blanks the search gives
    // npos, and npos + 1 wraps to 0, so the whole name is erased.
    for (std::string& name : names)
        name.erase(name.find_last_not_of(' ') + 1);
    std::vector<Row> rows;
    for (std::size_t k = 1; k < lines.size(); ++k) {
        if (lines[k].empty())
            continue;
        const std::vector<std::string> cells = splitAt(lines[k], separator);
        Row row;
        // A row shorter than the header is filled up with empty cells, so that row.at(name) works
        // for each column of the table; cells beyond the last name are dropped.
        for (std::size_t c = 0; c < names.size(); ++c)
            row[names[c]] = c < cells.size() ? cells[c] : std::string();
        rows.push_back(row);
    }
    return rows;
}

// The angle between two points on a sphere, by the cosine rule. Longitudes enter only through the
// cosine of their difference, so 380 and 20 count as the same and callers need not bring them into
// one range.
double greatCircleDegrees(double lat1, double lon1, double lat2, double lon2)
{
    const double rad = M_PI / 180.0;
    const double cosine = std::sin(lat1 * rad) * std::sin(lat2 * rad) +
                          std::cos(lat1 * rad) * std::cos(lat2 * rad) * std::cos((lon1 - lon2) * rad);
    // For points that coincide, rounding can push the cosine just past 1, where acos gives NaN and
    // a comparison with a tolerance would fail. The clamp makes that distance 0.
    return std::acos(std::max(-1.0, std::min(1.0, cosine))) / rad;
}

// siteMeans is the number of rows the CSV export must have after the import, one for each site
// mean written.
struct ExampleTable {
    const char* name;
    std::size_t siteMeans;
};
constexpr ExampleTable exampleTables[] = {
    {"dmag_sites.txt", 37}, {"megiddo_sites.txt", 5}, {"osler_sites.txt", 30}, {"revtest_sites.txt", 35}};

// Each table goes through an import and an export of poles, and the poles calculated on the way
// are held against those the table itself gives. The lookup by site name also shows that no
// exported site was invented.
TEST(ImportRun, EveryExampleTableGivesTheSitePolesItsOwnVgpsShow)
{
    for (const ExampleTable& example : exampleTables) {
        SCOPED_TRACE(example.name);
        TempDir dir;
        auto import = testing::runProgram(dir.path, "--import=" + magicTable(example.name) + " novo.dat");
        ASSERT_EQ(import.exitStatus, 0) << import.standardError;
        EXPECT_EQ(testing::namesIn(dir.path), std::vector<std::string>{"novo.dat"}) << "no store, no lock";
        auto poles = testing::runProgram(dir.path, "--export=polos.csv novo.dat");
        ASSERT_EQ(poles.exitStatus, 0) << poles.standardError;
        const std::vector<Row> exported = rowsOfTable(readFileBytes(dir / "polos.csv"), ',');
        EXPECT_EQ(exported.size(), example.siteMeans);

        // The table's own VGP of each site, read here apart from the import.
        std::map<std::string, Row> vgps;
        for (const Row& row : rowsOfTable(readFileBytes(magicTable(example.name)), '\t')) {
            std::string lat = row.at("vgp_lat");
            // A cell of blanks only gives npos here and is erased whole, so it counts as no VGP.
            // Of several rows with a VGP for one site, the first is kept.
            lat.erase(0, lat.find_first_not_of(' '));
            if (!lat.empty() && !vgps.count(row.at("site")))
                vgps[row.at("site")] = row;
        }
        for (const Row& row : exported) {
            // This must come before the lookup below: operator[] would insert an empty row for an
            // unknown site, and the at() calls on it would then throw instead of naming the site.
            ASSERT_TRUE(vgps.count(row.at("site"))) << row.at("site");
            const Row& table = vgps[row.at("site")];
            // The position reads back as the table's own value in single precision.
            EXPECT_EQ(std::stof(row.at("site_lat")), std::stof(table.at("lat"))) << row.at("site");
            EXPECT_EQ(std::stof(row.at("site_lon")), std::stof(table.at("lon"))) << row.at("site");
            double lat = std::stod(row.at("vgp_lat"));
            double lon = std::stod(row.at("vgp_lon"));
            // The Osler table holds the poles of its reversed sites flipped
            // to the normal polarity.
            if (std::string(example.name) == "osler_sites.txt" && std::stoi(row.at("site")) >= 6) {
                // The opposite point on the sphere: 30, 200 becomes -30, 380, which the distance
                // treats as longitude 20. The table name is tested first, so std::stoi, which
                // throws on a name without leading digits, runs only for the sites of this table.
                lat = -lat;
                lon += 180.0;
            }
            // The distance is compared, not each coordinate, because longitudes lie close together
            // near a pole and jump at 360. At latitude 89, ten degrees of longitude are only about
            // 0.17 degrees apart and pass.
            EXPECT_LE(greatCircleDegrees(lat, lon, std::stod(table.at("vgp_lat")), std::stod(table.at("vgp_lon"))),
                      0.25)
                << row.at("site");
        }
    }
}

// The counts have to add up: the 90 rows read are the 30 means written, the 30 rows of the other
// tilt correction and the 30 repeated ones.
TEST(ImportRun, TheSummaryCountsWhatWasWrittenAndWhatWasLeftOut)
{
    TempDir dir;
    auto import = testing::runProgram(dir.path, "--import=" + magicTable("osler_sites.txt") + " novo.dat");
    ASSERT_EQ(import.exitStatus, 0) << import.standardError;
    for (const std::string part :
         {"90 linhas lidas; 30 médias de sítio em 2 coleções gravadas em novo.dat",
          "Sítios em coordenadas geográficas: 0; com correção de mergulho: 30",
          "0 sem direção, 30 de outra correção de mergulho, 0 marcadas como ruins (b), 30 repetidas, 0 com valor",
          "30 médias sem alpha95, gravadas com alpha95 0",
          "30 médias sem amostras na tabela têm por lista o nome do sítio e mostram uma amostra"})
        EXPECT_NE(import.standardError.find(part), std::string::npos) << part << "\n" << import.standardError;
    const std::string data = readFileBytes(dir / "novo.dat");
    // The table was given with its whole path, yet the collection record holds only its file name.
    EXPECT_NE(data.find("\"COL\" \"Osler Volcanics, Nipigon Strait, Upper Normal\" 0 \"osler_sites.txt\"\r\n"),
              std::string::npos);
    EXPECT_NE(data.find("\"REM\" site 1\ttilt-corrected\r\n\"SIT\" 1001 "), std::string::npos);

    // The same table with the other coordinates asked for: the two site counts of the first run
    // change places, and the remark before each site record says geographic.
    auto geographic =
        testing::runProgram(dir.path, "--import=" + magicTable("osler_sites.txt") + " --tilt=0 geo.dat");
    ASSERT_EQ(geographic.exitStatus, 0) << geographic.standardError;
    EXPECT_NE(geographic.standardError.find("geográficas: 30; com correção de mergulho: 0"), std::string::npos)
        << geographic.standardError;
    EXPECT_NE(readFileBytes(dir / "geo.dat").find("\"REM\" site 1\tgeographic\r\n"), std::string::npos);
}

TEST(ImportRun, AnImportedFileTakesASavedMeanBackToMagic)
{
    TempDir dir;
    ASSERT_EQ(testing::runProgram(dir.path, "--import=" + magicTable("dmag_sites.txt") + " jm.dat").exitStatus, 0);
    // Entries 01 and 02 of the first collection marked, their mean saved.
    testing::writeFileBytes(dir / "keys.txt", "ENTER ENTER M G F");
    auto session = testing::runProgram(dir.path, "--keys=keys.txt jm.dat");
    ASSERT_EQ(session.exitStatus, 0) << session.standardError;
    const std::string data = readFileBytes(dir / "jm.dat");
    // 1000 is the record that heads the first collection; its sites are numbered from 1001.
    const std::size_t heading = data.find("\"SIT\" 1000 ");
    ASSERT_NE(heading, std::string::npos);
    // The search begins at the end of the heading record's line, and its first hit must lie two
    // bytes on, just past the CR LF. A mean saved further down, after one of the sites, would
    // fail.
    EXPECT_EQ(data.find("\"MED\" ", data.find("\r\n", heading)), data.find("\r\n", heading) + 2)
        << "the mean follows the heading site record of its collection";

    auto means = testing::runProgram(dir.path, "--export-means=locations.txt jm.dat");
    ASSERT_EQ(means.exitStatus, 0) << means.standardError;
    // One row only: the single saved mean makes one location, although the file holds many site
    // means. Its site count and description must name the two marked entries and no others.
    const std::vector<Row> locations = rowsOfTable(readFileBytes(dir / "locations.txt"), '\t');
    ASSERT_EQ(locations.size(), 1u);
    EXPECT_EQ(locations[0].at("location"), "Jan Mayen");
    EXPECT_EQ(locations[0].at("pole_n_sites"), "2");
    EXPECT_NE(locations[0].at("description").find("2 entries: 01 : 02"), std::string::npos)
        << locations[0].at("description");

    auto sites = testing::runProgram(dir.path, "--export=sites.txt jm.dat");
    ASSERT_EQ(sites.exitStatus, 0) << sites.standardError;
    const std::vector<Row> exported = rowsOfTable(readFileBytes(dir / "sites.txt"), '\t');
    // The expected order of the export: the sites of the table's rows that have a VGP, as they
    // stand in the table. The saved collection mean must not appear among them as a site, or the
    // sizes would differ.
    std::vector<std::string> tableSites;
    for (const Row& row : rowsOfTable(readFileBytes(magicTable("dmag_sites.txt")), '\t')) {
        if (!row.at("vgp_lat").empty())
            tableSites.push_back(row.at("site"));
    }
    ASSERT_EQ(exported.size(), tableSites.size());
    for (std::size_t k = 0; k < exported.size(); ++k)
        EXPECT_EQ(exported[k].at("site"), tableSites[k]);
    EXPECT_EQ(exported[0].at("site_number"), "1001");
}

// The cells are compared as text, so a value that changed in its last printed digit on the way
// through the second data file would show. Equal site numbers also need the same collections and
// the same order of sites.
TEST(ImportRun, ACsvExportImportsBackWithTheSamePoles)
{
    const std::vector<std::string> poleColumns = {"collection", "site", "site_lat", "site_lon", "dec", "inc",
                                                  "alpha95",    "vgp_lat", "vgp_lon", "polarity", "paleolat",
                                                  "vgp_dp",     "vgp_dm", "site_number"};
    TempDir dir;
    ASSERT_EQ(testing::runProgram(dir.path, "--import=" + magicTable("dmag_sites.txt") + " a.dat").exitStatus, 0);
    ASSERT_EQ(testing::runProgram(dir.path, "--export=a.csv a.dat").exitStatus, 0);
    auto again = testing::runProgram(dir.path, "--import=a.csv b.dat");
    ASSERT_EQ(again.exitStatus, 0) << again.standardError;
    ASSERT_EQ(testing::runProgram(dir.path, "--export=b.csv b.dat").exitStatus, 0);
    const std::vector<Row> first = rowsOfTable(readFileBytes(dir / "a.csv"), ',');
    const std::vector<Row> second = rowsOfTable(readFileBytes(dir / "b.csv"), ',');
    // A fixed count comes first, because two empty exports would agree with each other and the
    // loop below would check nothing.
    ASSERT_EQ(first.size(), 37u);
    ASSERT_EQ(second.size(), first.size());
    for (std::size_t k = 0; k < first.size(); ++k)
        for (const std::string& column : poleColumns)
            EXPECT_EQ(second[k].at(column), first[k].at(column)) << column << " of row " << k + 1;
}

// Each refusal must give status 1, name the place in the table, and leave the directory with the
// table alone in it, so neither a data file nor a temporary one may stay behind.
TEST(ImportRun, ABadTableIsRefusedWithItsLineAndNothingIsWritten)
{
    const std::string columns = "site\tlat\tlon\tdir_dec\tdir_inc\n";
    struct Case {
        std::string table;
        std::string message;
    };
    const Case cases[] = {
        {"tab\tsites\nsite\tlat\tdir_dec\tdir_inc\na\t1\t2\t3\n", "Faltam na tabela as colunas lon: t.txt, line 2"},
        {"tab\tsites\n" + columns, "A tabela não tem linhas de dados depois dos nomes das colunas: t.txt, line 2"},
        {"site,lat,lon,dec,inc\na,1,2,\"3,4\n", "A tabela tem um campo entre aspas que não se fecha: t.txt, line 2"},
        {"tab\tsamples\nsample\tsite\na\tb\n", "só se importam tabelas do tipo \"sites\": t.txt, line 1"},
        {"tab\tsites\r\n" + columns + "a\t1\t2\t3\t4\r\n", "A tabela mistura finais de linha CR LF e LF; grave-a com um só tipo de final de linha: t.txt, line 2"},
        {"", "A tabela está vazia: t.txt, line 1"},
        {"tab\tsites\n" + columns + "a\t\t\t3\t4\n", "A tabela não dá nenhuma média de sítio; nada foi gravado: t.txt"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        testing::writeFileBytes(dir / "t.txt", c.table);
        auto run = testing::runProgram(dir.path, "--import=t.txt novo.dat");
        EXPECT_EQ(run.exitStatus, 1) << c.table;
        EXPECT_NE(run.standardError.find(c.message), std::string::npos) << run.standardError;
        EXPECT_EQ(testing::namesIn(dir.path), std::vector<std::string>{"t.txt"}) << c.table;
    }
}

TEST(ImportRun, ANewFileThatExistsIsLeftAloneWithStatusTwo)
{
    TempDir dir;
    testing::writeFileBytes(dir / "dados.dat", "meu\r\n");
    // A link to a name that does not exist. A check that follows links would find nothing there,
    // and opening the link for writing would create its target, so the import has to notice the
    // link itself.
    std::filesystem::create_symlink("nada", dir / "ligacao.dat");
    for (const char* name : {"dados.dat", "ligacao.dat"}) {
        auto run = testing::runProgram(dir.path, "--import=" + magicTable("revtest_sites.txt") + " " + name);
        EXPECT_EQ(run.exitStatus, 2) << name;
        EXPECT_NE(run.standardError.find(std::string(name) + " já existe"), std::string::npos) << run.standardError;
    }
    EXPECT_EQ(readFileBytes(dir / "dados.dat"), "meu\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "nada"));
    // Both names are still there and nothing was added. The extra parentheses keep the comma in
    // the braces from splitting the macro's arguments.
    EXPECT_EQ(testing::namesIn(dir.path), (std::vector<std::string>{"dados.dat", "ligacao.dat"}));
}

} // namespace
} // namespace talvoren
