// The exports as a user runs them: the built program on a fixture with
// several collections, a site mean before any site record, a site number
// with a fraction and sample lists with commas.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "export/svg_plots.h"
#include "export/table_export.h"
#include "export/text_encoding.h"
#include "test_support.h"

namespace talvoren {
namespace {

using testing::readFileBytes;
using testing::TempDir;

// Runs the built program in a fresh temporary directory, then compares the files or standard
// output it leaves with the expected tables in the fixture directory. Other tests call the text,
// number, file name and figure functions directly and compare the strings they return. Where a run
// is expected to succeed, its exit status is asserted first, so that a failed run stops the test
// with its error text before its output is looked at. Each test makes its own data and shares no
// state with the others, so they can run in whatever order.
std::string fixture(const std::string& name) { return testing::testDataPath("export/data/" + name); }

// Takes the text by value, so the replacing works on a copy, and fills in the version the tests
// were built with. The expected MagIC table therefore needs no edit when the version changes.
std::string withVersion(std::string text)
{
    const std::string marker = "@VERSION@";
    // The search starts again from the beginning after each replacement and ends when no marker is
    // left, so the version text must not contain the marker itself or the loop would not end. A
    // text without a marker comes back unchanged.
    for (std::size_t at; (at = text.find(marker)) != std::string::npos;)
        text.replace(at, marker.size(), TALVOREN_VERSION);
    return text;
}

TEST(Export, CsvHasOneRowPerSiteMeanOfEveryCollection)
{
    TempDir dir;
    auto run = testing::runProgram(dir.path, "--export=polos.csv " + fixture("colecoes.dat"));
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(readFileBytes(dir / "polos.csv"), readFileBytes(fixture("expected.csv")));
    EXPECT_FALSE(std::filesystem::exists(dir / "TALVOREN.$$1")) << "an export makes no temporary files";
}

// A single hyphen as the export name sends the table to standard output. The expected file is the
// one the CSV file test uses, so both ways out must give the same bytes.
TEST(Export, CsvToStandardOutput)
{
    TempDir dir;
    auto run = testing::runProgram(dir.path, "--export=- " + fixture("colecoes.dat"));
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(run.standardOutput, readFileBytes(fixture("expected.csv")));
}

TEST(Export, MagicSitesTableByEndingOrFormat)
{
    TempDir dir;
    // No format is named here, so the .txt ending alone has to select the MagIC table.
    auto byEnding = testing::runProgram(dir.path, "--export=sites.txt " + fixture("colecoes.dat"));
    ASSERT_EQ(byEnding.exitStatus, 0) << byEnding.standardError;
    EXPECT_EQ(readFileBytes(dir / "sites.txt"), withVersion(readFileBytes(fixture("expected-magic.txt"))));

    // The .tab ending is paired with an explicit format. The result is compared with the file of
    // the first run, which is already checked against the expected table, so both runs must leave
    // their files in the same directory.
    auto byFormat = testing::runProgram(dir.path, "--format=magic --export=sites.tab " + fixture("colecoes.dat"));
    ASSERT_EQ(byFormat.exitStatus, 0) << byFormat.standardError;
    EXPECT_EQ(readFileBytes(dir / "sites.tab"), readFileBytes(dir / "sites.txt"));
}

TEST(Export, PolesEqualThoseTheInteractiveRunShows)
{
    // The mean of one marked entry is that entry's pole: the report of an
    // interactive run shows the pole the export writes for the same entry.
    TempDir dir;
    // SNAPTEXT takes the word after it as its file name. It has to come after M, so that the mean
    // is in the report, and before the keys that leave it and finish the run.
    testing::writeFileBytes(dir / "keys.txt", "P DOWN ENTER M SNAPTEXT report.txt ESC F");
    auto run = testing::runProgram(dir.path, "--keys=keys.txt " + fixture("colecoes.dat"));
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    std::string report = readFileBytes(dir / "report.txt");
    // The report gives the longitude first, with one decimal, while the CSV gives the latitude
    // first in its shortest form. So 120.0 and 0.0 here are the same pole as 0 and 120 in the row
    // below.
    EXPECT_NE(report.find("Polo medio: 120.0   0.0"), std::string::npos) << report;
    EXPECT_NE(readFileBytes(fixture("expected.csv")).find(",0,120,n"), std::string::npos);
}

TEST(Export, BadInputGetsTheRunsMessageAndNoOutputIsLeft)
{
    TempDir dir;
    testing::writeFileBytes(dir / "cortado.dat", "\"SIT\" 14 1,1,1990 -23,30\r\n");
    auto run = testing::runProgram(dir.path, "--export=polos.csv cortado.dat");
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.standardError, "Input past end of file: cortado.dat, line 2\n");
    // The name is searched for as a part of each file name, so a partly written file with
    // something added before or after polos.csv fails the test too.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
        EXPECT_EQ(entry.path().filename().string().find("polos.csv"), std::string::npos) << entry.path();
}

TEST(Export, AnOutputThatCannotBeWrittenIsReported)
{
    TempDir dir;
    // The new temporary directory has no nao/existe in it, so the output cannot be opened. The
    // status is 2 here, against 1 for a data file that cannot be read to its end.
    auto run = testing::runProgram(dir.path, "--export=nao/existe/polos.csv " + fixture("colecoes.dat"));
    EXPECT_EQ(run.exitStatus, 2); // refused before the data file is read
    EXPECT_NE(run.standardError.find("nao/existe/polos.csv"), std::string::npos) << run.standardError;
}

TEST(Export, CsvFieldsAreQuotedOnlyWhenNeeded)
{
    EXPECT_EQ(csvField("Serra"), "Serra");
    EXPECT_EQ(csvField("Grupo, A"), "\"Grupo, A\"");
    // Quotes inside the text are doubled first and then the whole field is enclosed, so diz "sim"
    // ends with three quotes: two for the inner one and one that closes the field.
    EXPECT_EQ(csvField("diz \"sim\""), "\"diz \"\"sim\"\"\"");
    // A line break stays as it is inside the quotes, so one CSV record can cover several lines of
    // the file.
    EXPECT_EQ(csvField("duas\r\nlinhas"), "\"duas\r\nlinhas\"");
}

TEST(Export, MagicCellsAreOneLineOfUtf8)
{
    // Tabs separate cells and line breaks separate rows in the MagIC table, so neither may stay in
    // a cell. Each such byte becomes one blank, and a carriage return with its line feed therefore
    // leaves two.
    const struct {
        const char* dataText;
        const char* cell;
    } cases[] = {
        {"Serra", "Serra"},
        {"a\tb", "a b"},
        {"duas\r\nlinhas", "duas  linhas"},
        {"Paran\xA0\tSul", "Paran\xC3\xA1 Sul"}, // code page 850
        {"Jo\xC3\xA3o\t1", "Jo\xC3\xA3o 1"},     // already UTF-8
    };
    for (const auto& c : cases)
        EXPECT_EQ(magicCell(c.dataText), c.cell) << c.dataText;
}

TEST(Export, ShortestNumberTextsReadBackToTheSameValue)
{
    // The values cover a fraction without an exact binary form, a very small number, an
    // eight-digit integer and the largest float. They are compared with ==, since the text has to
    // give back the very same float and not one close to it.
    for (float value : {0.1f, -46.6f, 133.4f, 1e-7f, 12345678.0f, 3.4028235e38f}) {
        std::string text = shortestNumberText(value);
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), value) << text;
        // A decimal comma would split the number into two CSV fields.
        EXPECT_EQ(text.find(','), std::string::npos);
    }
    // The float nearest to -46.6 is not exactly -46.6. The text carries only the digits needed to
    // find that float again, not the longer expansion of its stored value.
    EXPECT_EQ(shortestNumberText(-46.6f), "-46.6");
}

TEST(Export, DataTextsBecomeUtf8ForFigures)
{
    EXPECT_EQ(utf8FromDataText("Cora\x87\xc6o"), "Coração"); // code page 850
    EXPECT_EQ(utf8FromDataText("Coração"), "Coração");       // already UTF-8
    // The literal is in two pieces because b is a hexadecimal digit: written together, the escape
    // would take it in and make one byte 1B. The control byte becomes a blank, as XML 1.0 does not
    // allow it even when escaped.
    EXPECT_EQ(utf8FromDataText("a\x01" "b"), "a b");
    // The ampersands that the escapes bring in must not be escaped again: < gives &lt; and not
    // &amp;lt;.
    EXPECT_EQ(xmlEscaped("<a & 'b'>"), "&lt;a &amp; &apos;b&apos;&gt;");
}

TEST(Plots, OneWellFormedFigurePerShownCollection)
{
    TempDir dir;
    auto run = testing::runProgram(dir.path, "--plots=figuras " + fixture("colecoes.dat"));
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "figuras"))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before they are compared
    // with the list.
    std::sort(names.begin(), names.end());
    // A name that is only a number is what an empty title gives, as FileNamesAreSafe shows.
    ASSERT_EQ(names, (std::vector<std::string>{"01.svg", "02-bacia-sul.svg", "03-serra.svg"}));

    // The skip stands after the check of the names, so a machine without xmllint still tests which
    // figures are made.
    if (!testing::commandsInstalled({"xmllint"}))
        GTEST_SKIP() << testing::needsPackages({"libxml2-utils"});
    // xmllint ends with status 0 only for a file it can parse, and --noout keeps the figure's text
    // out of the test's output.
    for (const std::string& name : names) {
        std::string command = "xmllint --noout '" + (dir / "figuras" / name).string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << name;
    }
}

TEST(Plots, SymbolsAndJoiningPathsFollowThePlotsRules)
{
    // Site 1 has a northern and a southern pole (a path over the frame), site
    // 2 two northern ones (one direct path), site 3 one southern pole.
    TempDir dir;
    testing::writeFileBytes(dir / "d.dat", "\"COL\" \"Fig\" 1 \"x\"\r\n"
                                           "\"SIT\" 1 1,1,1990 -23,30,0 -46,36,0 0,0\r\n"
                                           "\"MED\" 180 -30 4 \"A\"\r\n"
                                           "\"MED\" 350 40 6 \"B\"\r\n"
                                           "\"SIT\" 2 1,1,1990 35,0,0 139,0,0 0,0\r\n"
                                           "\"MED\" 10 50 3 \"C\"\r\n"
                                           "\"MED\" 20 60 3 \"D\"\r\n"
                                           "\"SIT\" 3 1,1,1990 10,0,0 10,0,0 0,0\r\n"
                                           "\"MED\" 180 -20 3 \"E\"\r\n");
    auto run = testing::runProgram(dir.path, "--plots=. d.dat");
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    std::string svg = readFileBytes(dir / "01-fig.svg");
    // One northern pole from site 1 and two from site 2 make three. The two southern ones come
    // from sites 1 and 3, and the five titles below are one for each pole.
    EXPECT_EQ(testing::countOf(svg, "class=\"pole north\""), 3u) << svg;
    EXPECT_EQ(testing::countOf(svg, "class=\"pole south\""), 2u);
    EXPECT_EQ(testing::countOf(svg, "class=\"join over-frame\""), 2u); // out to the frame and back in
    // The closing quote is part of the searched text, so the two over-frame paths counted above do
    // not match here. The one direct path is that of site 2.
    EXPECT_EQ(testing::countOf(svg, "class=\"join\""), 1u);
    EXPECT_EQ(testing::countOf(svg, "<title>Sítio"), 5u);
}

// A figure's pole stands where the plot's projection puts it, scaled to the
// figure (centre 290, 330, radius 240): the geographic poles at the centre,
// the equator on the frame (north up, longitudes clockwise), a latitude of
// 30 degrees either way at tan 30 = 0.57735 of the radius. The last pole is
// one where a double-precision projection gives 311.45 down instead of the
// plot's single-precision 311.46.
TEST(Plots, PolesStandWhereTheScreensProjectionPutsThem)
{
    struct Case {
        float lat, lon;
        const char* at;
    };
    const Case cases[] = {
        {90.0f, 0.0f, "cx=\"290.00\" cy=\"330.00\""},  {-90.0f, 123.0f, "cx=\"290.00\" cy=\"330.00\""},
        {0.0f, 0.0f, "cx=\"290.00\" cy=\"90.00\""},    {0.0f, 90.0f, "cx=\"530.00\" cy=\"330.00\""},
        {0.0f, 180.0f, "cx=\"290.00\" cy=\"570.00\""}, {0.0f, 270.0f, "cx=\"50.00\" cy=\"330.00\""},
        {30.0f, 0.0f, "cx=\"290.00\" cy=\"191.44\""},  {-30.0f, 0.0f, "cx=\"290.00\" cy=\"191.44\""},
        {-76.8f, 311.9f, "cx=\"269.33\" cy=\"311.46\""},
    };
    // Traced for the last case: the radius is 240 tan 6.6 = 27.769, so the pole lies 20.669 left
    // of the centre and 18.545 above it. That puts it at 269.331 and 311.455, right where the
    // second decimal rounds either way, which is why the precision of the arithmetic shows.
    for (const Case& c : cases) {
        SitePoleRow row;
        row.collectionNumber = 1;
        row.site = "51153";
        row.vgpLat = c.lat;
        row.vgpLon = c.lon;
        // The figure is made from a list of one row, without a run or a file, so the coordinates
        // are those of this pole alone.
        const std::string svg = collectionSvg({row});
        EXPECT_NE(svg.find(c.at), std::string::npos) << c.lat << " " << c.lon << ": " << c.at << "\n" << svg;
    }
}

TEST(Plots, FileNamesAreSafe)
{
    // The number is padded to two digits, letters become small, and a run of other characters
    // becomes one hyphen. Dots and slashes at the start of a title leave nothing behind, so a
    // title cannot lead out of the plots directory, and an empty one leaves no hyphen after the
    // number.
    EXPECT_EQ(collectionFileName(3, "Derrames da Serra"), "03-derrames-da-serra.svg");
    EXPECT_EQ(collectionFileName(12, "../../etc/passwd"), "12-etc-passwd.svg");
    EXPECT_EQ(collectionFileName(1, ""), "01.svg");
}

TEST(Plots, FileNamesTurnAccentedLettersIntoPlainOnes)
{
    const std::string expected = "02-serra-geral-parana-e-sao-paulo.svg";
    EXPECT_EQ(collectionFileName(2, "Serra Geral - Paran\xC3\xA1 e S\xC3\xA3o Paulo"), expected);  // UTF-8
    EXPECT_EQ(collectionFileName(2, "Serra Geral - Paran\xA0 e S\xC6o Paulo"), expected);          // code page 850
    // Here the accent is a character of its own after the plain letter. It is dropped without
    // leaving a hyphen, which would otherwise split the word.
    EXPECT_EQ(collectionFileName(2, "Serra Geral - Parana\xCC\x81 e Sa\xCC\x83o Paulo"), expected); // combining accents
    // One letter can become two: the sharp s gives ss and the AE ligature gives ae. The
    // multiplication sign and the dash are no letters, and together with the blanks around them
    // they become a single hyphen. The first literal is cut before the e, which the escape would
    // otherwise read as a hexadecimal digit.
    EXPECT_EQ(collectionFileName(4, "Stra\xC3\x9F" "e \xC3\x86gir \xC3\x98ster \xC3\x97 \xE2\x80\x93 x"),
              "04-strasse-aegir-oster-x.svg");
}

TEST(Export, TablesAreUtf8WhateverTheDataFileWasWrittenIn)
{
    // One collection titled in code page 850, one in UTF-8: both come out in
    // UTF-8, in the CSV and in the MagIC table.
    TempDir dir;
    testing::writeFileBytes(dir / "acentos.dat",
                            testing::crlf("\"SIT\" 1 1,1,1990 -23,0,0 -46,0,0 0,0\n"
                                          "\"COL\" \"Paran\xA0\" 1 \"Bacia do Paran\xA0\"\n"
                                          "\"SIT\" 101 1,1,1990 -23,0,0 -46,0,0 0,0\n"
                                          "\"MED\" 0 -40 5 \"Am\x87\xC6o\"\n"
                                          "\"COL\" \"S\xC3\xA3o Paulo\" 2 \"\"\n"
                                          "\"SIT\" 201 1,1,1990 -23,0,0 -46,0,0 0,0\n"
                                          "\"MED\" 0 -40 5 \"Jo\xC3\xA3o\"\n"));
    auto csv = testing::runProgram(dir.path, "--export=- acentos.dat");
    ASSERT_EQ(csv.exitStatus, 0) << csv.standardError;
    // The line break at the start of the searched text ties the match to the beginning of a row,
    // so the collection's title has to be the first field.
    EXPECT_NE(csv.standardOutput.find("\r\nParan\xC3\xA1,Bacia do Paran\xC3\xA1,101,"), std::string::npos)
        << csv.standardOutput;
    EXPECT_NE(csv.standardOutput.find(",1,Am\xC3\xA7\xC3\xA3o,"), std::string::npos) << csv.standardOutput;
    // The second title of this collection is empty and still keeps its place between two commas.
    EXPECT_NE(csv.standardOutput.find("\r\nS\xC3\xA3o Paulo,,201,"), std::string::npos) << csv.standardOutput;
    EXPECT_NE(csv.standardOutput.find(",1,Jo\xC3\xA3o,"), std::string::npos) << csv.standardOutput;
    EXPECT_TRUE(isValidUtf8(csv.standardOutput));

    auto magic = testing::runProgram(dir.path, "--export=- --format=magic acentos.dat");
    ASSERT_EQ(magic.exitStatus, 0) << magic.standardError;
    // MagIC rows begin with the site, then give the collection's title and the sample list, and
    // they end in a bare line feed where the CSV has a carriage return as well.
    EXPECT_NE(magic.standardOutput.find("\n101\tParan\xC3\xA1\tAm\xC3\xA7\xC3\xA3o\t"), std::string::npos)
        << magic.standardOutput;
    EXPECT_NE(magic.standardOutput.find("\n201\tS\xC3\xA3o Paulo\tJo\xC3\xA3o\t"), std::string::npos);
    EXPECT_TRUE(isValidUtf8(magic.standardOutput));
}

TEST(Export, ARemarkDirectlyBeforeASiteNamesItAndTheNumberComesLast)
{
    // Only a quoted REM tag followed by "site" and blanks names the site
    // after it, and only when nothing stands between them.
    TempDir dir;
    testing::writeFileBytes(dir / "d.dat", testing::crlf("\"COL\" \"A\" 0 \"B\"\n"
                                                         "\"REM\" site jm002\tgeographic\n"
                                                         "\"SIT\" 1001 0,0,0 45,0,0 10,0,0 0,0\n"
                                                         "\"MED\" 0,0,3,\"a\"\n"
                                                         "\"REM\"   site   dois nomes\n"
                                                         "\"SIT\" 1002 0,0,0 45,0,0 10,0,0 0,0\n"
                                                         "\"MED\" 0,0,3,\"a\"\n"
                                                         "\"REM\" site afastado\n"
                                                         "\n"
                                                         "\"SIT\" 1003 0,0,0 45,0,0 10,0,0 0,0\n"
                                                         "\"MED\" 0,0,3,\"a\"\n"
                                                         "\"REM\" sitex\n"
                                                         "\"SIT\" 1004 0,0,0 45,0,0 10,0,0 0,0\n"
                                                         "\"MED\" 0,0,3,\"a\"\n"
                                                         "REM site sem aspas,\n"
                                                         "\"SIT\" 1005 0,0,0 45,0,0 10,0,0 0,0\n"
                                                         "\"MED\" 0,0,3,\"a\"\n"));
    auto csv = testing::runProgram(dir.path, "--export=- d.dat");
    ASSERT_EQ(csv.exitStatus, 0) << csv.standardError;
    std::vector<std::string> sites;
    std::istringstream rows(csv.standardOutput);
    for (std::string row; std::getline(rows, row, '\n');) {
        // No field of these rows is quoted.
        std::vector<std::string> fields;
        // Rows end in a carriage return and a line feed, and reading up to the line feed leaves
        // the carriage return on the row. Without cutting it off, the site number in the last
        // field would not match.
        std::istringstream cells(row.substr(0, row.size() - 1));
        for (std::string field; std::getline(cells, field, ',');)
            fields.push_back(field);
        // The third field is the site's name and the last one its number. The heading row goes
        // through the same steps and gives the first expected entry, which pins the names of both
        // columns.
        sites.push_back(fields.at(2) + "|" + fields.back());
    }
    // The first name stops at the tab, while the second keeps its inner blank and loses the blanks
    // around it. Sites 1003 to 1005 follow a remark with an empty line after it, a longer word
    // than site, and a tag without quotes, so their number stands in as the name.
    EXPECT_EQ(sites, (std::vector<std::string>{"site|site_number", "jm002|1001", "dois nomes|1002", "1003|1003",
                                               "1004|1004", "1005|1005"}));

    auto magic = testing::runProgram(dir.path, "--export=s.txt d.dat");
    ASSERT_EQ(magic.exitStatus, 0) << magic.standardError;
    const std::string table = readFileBytes(dir / "s.txt");
    // The same rule holds in the MagIC table: the name opens the row and the number closes it.
    EXPECT_NE(table.find("\njm002\tA\t"), std::string::npos) << table;
    EXPECT_NE(table.find("\t1001\n"), std::string::npos) << table;
}

} // namespace
} // namespace talvoren
