// Every output is made sure of before the run does anything, so that none
// can fail after the data file has been rewritten, and one that still fails
// at the end does not turn a finish that wrote the results into a failure.
// Options that an export would ignore are usage errors; a table's ending
// decides its format; help and version report a standard output that
// cannot take them; a named pipe given as the data file of an export is
// refused instead of waiting; the figures draw no alpha95 circle that the
// folded projection cannot show.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace talvoren {
namespace {

namespace fs = std::filesystem;
using testing::crlf;
using testing::readFileBytes;
using testing::TempDir;
using testing::writeFileBytes;

// Taken relative to each run's own directory. A refused run must leave this file byte for byte as
// it was, and a finish that wrote the results must leave none.
const char* const storeName = "TALVOREN.$$1";

// Shared by the tests below and never changed, so a run's data file can be compared with it byte
// for byte to show that nothing was rewritten.
const std::string data = testing::keyedCollectionData();
// A result left by an earlier run: any finish would write it in.
const std::string earlierResult = " 1200  267.4  87.5   7.1 300.9 -29.6   7.1  \"01\"\r\n";

// The program with its standard output sent where the shell text redirect
// says, in place of runProgram's capture.
std::string standardOutputTo(const std::string& redirect)
{
    // Used as the prefix of runProgramUnder, which puts the program and its arguments after it:
    // the inner shell gets the program as $0 and the arguments as "$@", and its own redirection
    // then overrides the captured output. The redirect stands inside single quotes, so it must not
    // hold one itself.
    return "sh -c '\"$0\" \"$@\" " + redirect + "'";
}

TEST(OutputChecks, AnOutputThatCannotBeWrittenWhereItIsNamedIsRefusedBeforeAnything)
{
    struct Case {
        std::string name;
        std::string arguments; // the data file is dados.dat
        std::string keys;      // keys.txt
    };
    // The snapshot paths stand only in the key script, so the script has to be looked through
    // before its first key is played: in the fourth case M and G come before the bad SNAP, yet the
    // store must stay unchanged. The export cases read no keys; there keys.txt only serves as an
    // ordinary file where a directory is wanted.
    const std::vector<Case> cases{
        {"screenshot in a missing directory", "--keys=keys.txt --screenshot=nao/x.png dados.dat", "ENTER M G F"},
        {"screenshot that is a directory", "--keys=keys.txt --screenshot=pasta dados.dat", "ENTER M G F"},
        {"screenshot under a file", "--keys=keys.txt --screenshot=dados.dat/x.png dados.dat", "ENTER M G F"},
        {"snapshot in a missing directory", "--keys=keys.txt dados.dat", "ENTER M G SNAP nao/x.png F"},
        {"text snapshot that is a directory", "--keys=keys.txt dados.dat", "ENTER SNAPTEXT pasta M G F"},
        {"table in a missing directory", "--export=/nao/existe/x.csv dados.dat", ""},
        {"mean-pole table in a missing directory", "--export-means=nao/x.txt dados.dat", ""},
        {"figures under a missing directory", "--plots=nao/figuras dados.dat", ""},
        {"figures in a file", "--plots=keys.txt dados.dat", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeFileBytes(dir / "dados.dat", data);
        writeFileBytes(dir / storeName, earlierResult);
        writeFileBytes(dir / "keys.txt", c.keys);
        fs::create_directory(dir / "pasta");
        // Listed after the last file is set up, so that the comparison at the end also catches a
        // stray file, such as one made while trying whether an output can be written.
        const auto before = testing::namesIn(dir.path);
        const auto run = testing::runProgram(dir.path, c.arguments);
        EXPECT_EQ(run.exitStatus, 2) << run.standardError;
        // rfind with position 0 can match only at the start, so this asks that the refusal be the
        // very first message.
        EXPECT_EQ(run.standardError.rfind("Saída recusada: ", 0), 0u) << run.standardError;
        EXPECT_EQ(readFileBytes(dir / "dados.dat"), data);
        // The earlier result is still there and alone: a G would have added to the store, and a
        // finish would have moved its line into the data file.
        EXPECT_EQ(readFileBytes(dir / storeName), earlierResult);
        EXPECT_EQ(testing::namesIn(dir.path), before);
    }
}

TEST(OutputChecks, AnOutputOnAReadOnlyDiskIsRefusedBeforeAnything)
{
    TempDir dir;
    // Declared after dir, so it is destroyed before it, while the directory holding the mount
    // point still exists.
    testing::SmallMount disk(dir / "ro", "size=64k");
    if (!disk.mounted)
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    // Has to be made while the disk can still be written, before the remount below.
    writeFileBytes(disk.point / "velha.png", "");
    if (std::system(("mount -o remount,ro '" + disk.point.string() + "'").c_str()) != 0)
        GTEST_SKIP() << "cannot remount the tmpfs read-only";
    writeFileBytes(dir / "dados.dat", data);
    writeFileBytes(dir / storeName, earlierResult);
    writeFileBytes(dir / "keys.txt", "F");
    // The first name does not exist yet, so only its directory can tell that it cannot be made;
    // the second exists and must itself be found unwritable.
    for (const std::string output : {"ro/nova.png", "ro/velha.png"}) {
        SCOPED_TRACE(output);
        const auto run = testing::runProgram(dir.path, "--keys=keys.txt --screenshot=" + output + " dados.dat");
        EXPECT_EQ(run.exitStatus, 2) << run.standardError;
        EXPECT_NE(run.standardError.find("read-only file system"), std::string::npos) << run.standardError;
        EXPECT_EQ(readFileBytes(dir / "dados.dat"), data);
        EXPECT_EQ(readFileBytes(dir / storeName), earlierResult);
        // The script is a lone F with a result waiting in the store, so a finish that ran would
        // have rewritten the data file and left a backup.
        EXPECT_FALSE(fs::exists(dir / "dados.dat.bak"));
    }
}

TEST(OutputChecks, AScreenshotThatFailsAfterTheFinishLeavesTheFinishsStatus)
{
    // The same finish without a screenshot gives the file to expect.
    TempDir reference;
    writeFileBytes(reference / "dados.dat", data);
    writeFileBytes(reference / "keys.txt", "ENTER M G F");
    ASSERT_EQ(testing::runProgram(reference.path, "--keys=keys.txt dados.dat").exitStatus, 0);

    TempDir dir;
    writeFileBytes(dir / "dados.dat", data);
    writeFileBytes(dir / "keys.txt", "ENTER M G F");
    // A device is written into; this one takes nothing.
    const auto run = testing::runProgram(dir.path, "--keys=keys.txt --screenshot=/dev/full dados.dat");
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_NE(run.standardError.find("Disk full: /dev/full"), std::string::npos) << run.standardError;
    EXPECT_EQ(readFileBytes(dir / "dados.dat"), readFileBytes(reference / "dados.dat"));
    // Without this the comparison with the reference would also hold if neither run had written
    // anything.
    EXPECT_NE(readFileBytes(dir / "dados.dat"), data);
    EXPECT_EQ(readFileBytes(dir / "dados.dat.bak"), data);
    EXPECT_FALSE(fs::exists(dir / storeName));
}

TEST(OutputChecks, OptionsOfARunWithAScreenAreUsageErrorsWithAnExport)
{
    for (const std::string exportOption : {"--export=x.csv", "--export-means=x.csv", "--plots=figuras"}) {
        for (const std::string option : {"--keys=keys.txt", "--screenshot=x.png", "--display=terminal",
                                         "--no-backup"}) {
            SCOPED_TRACE(exportOption + " " + option);
            TempDir dir;
            writeFileBytes(dir / "dados.dat", data);
            // The key file is there and valid, so the refusal can only come from the combination
            // of options.
            writeFileBytes(dir / "keys.txt", "F");
            const auto before = testing::namesIn(dir.path);
            const auto run = testing::runProgram(dir.path, exportOption + " " + option + " dados.dat");
            EXPECT_EQ(run.exitStatus, 2) << run.standardError;
            // Cuts the value off, as the message names the bare option: "--keys=keys.txt" gives
            // "--keys". For "--no-backup" find returns npos and substr keeps the whole text.
            const std::string name = option.substr(0, option.find('='));
            EXPECT_EQ(run.standardError.rfind("talvoren: " + name + " applies only to a run with a screen", 0), 0u)
                << run.standardError;
            EXPECT_EQ(testing::namesIn(dir.path), before);
            EXPECT_EQ(readFileBytes(dir / "dados.dat"), data);
        }
    }
}

TEST(OutputChecks, ATablesEndingDecidesItsFormatAndTheFormatOptionOnlyWhereItTellsNothing)
{
    struct Case {
        std::string arguments; // the table goes to tabela.* or standard output
        std::string table;     // the file to read, or "-"
        bool magic;
    };
    // The .csv and .txt endings win over a contrary --format, in both directions. An ending that
    // says nothing, or standard output, follows --format, and without that option the table is
    // CSV.
    const std::vector<Case> cases{
        {"--export=tabela.csv --format=magic", "tabela.csv", false},
        {"--export=tabela.txt --format=csv", "tabela.txt", true},
        {"--export=tabela.dados --format=magic", "tabela.dados", true},
        {"--export=tabela.dados", "tabela.dados", false},
        {"--export=- --format=magic", "-", true},
        {"--export-means=tabela.csv --format=magic", "tabela.csv", false},
        {"--export-means=tabela.txt --format=csv", "tabela.txt", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        TempDir dir;
        writeFileBytes(dir / "dados.dat", data);
        const auto run = testing::runProgram(dir.path, c.arguments + " dados.dat");
        EXPECT_EQ(run.exitStatus, 0) << run.standardError;
        const std::string table = c.table == "-" ? run.standardOutput : readFileBytes(dir / c.table);
        // A magic table is known by its first line, which starts with "tab" and a tab character;
        // the comparison gives a bool, so the CSV cases check that this start is absent.
        EXPECT_EQ(table.rfind("tab\t", 0) == 0, c.magic) << table;
        EXPECT_EQ(readFileBytes(dir / "dados.dat"), data);
    }
}

TEST(OutputChecks, HelpAndVersionThatStandardOutputCannotTakeEndWithStatusOne)
{
    for (const std::string option : {"--help", "-V"}) {
        // Two different failures: /dev/full takes the open but refuses the bytes, which may show
        // only when buffered output is flushed, while ">&-" starts the program with no standard
        // output at all.
        for (const std::string redirect : {">/dev/full", ">&-"}) {
            SCOPED_TRACE(option + " " + redirect);
            TempDir dir;
            const auto run = testing::runProgramUnder(standardOutputTo(redirect), dir.path, option);
            EXPECT_EQ(run.exitStatus, 1) << run.standardError;
            EXPECT_NE(run.standardError.find("standard output"), std::string::npos) << run.standardError;
        }
        TempDir dir;
        // The counterpart with an ordinary captured output, showing that the status 1 above comes
        // from the output and not from the option.
        const auto shown = testing::runProgram(dir.path, option);
        EXPECT_EQ(shown.exitStatus, 0) << shown.standardError;
        EXPECT_NE(shown.standardOutput, "");
    }
}

TEST(OutputChecks, ANamedPipeGivenAsTheDataFileOfAnExportIsRefusedWithoutWaiting)
{
    TempDir dir;
    // Opening a named pipe for reading blocks until some process opens it for writing, and here
    // none ever does.
    ASSERT_EQ(::mkfifo((dir / "dados.dat").c_str(), 0644), 0);
    for (const std::string option : {"--export=x.csv", "--export-means=-", "--plots=figuras"}) {
        SCOPED_TRACE(option);
        // The time limit only keeps a run that waits for a writer from
        // holding the suite; the refusal comes at once.
        const auto run = testing::runProgramUnder("timeout 20", dir.path, option + " dados.dat");
        // timeout passes on the program's own status but gives 124 when the time runs out, so a
        // run that waited cannot be taken for a refusal.
        EXPECT_EQ(run.exitStatus, 1) << run.standardError;
        EXPECT_NE(run.standardError.find("a named pipe, not a regular file"), std::string::npos)
            << run.standardError;
        EXPECT_FALSE(fs::exists(dir / "x.csv"));
    }
    // Standard input stays readable, be it the same pipe or another.
    writeFileBytes(dir / "copia.dat", data);
    // The data comes from copia.dat because dados.dat is the pipe in this directory, and cat would
    // hang on it. The shell gets the program as $0 and its arguments as "$@", as in
    // standardOutputTo.
    const auto piped =
        testing::runProgramUnder("sh -c 'cat copia.dat | \"$0\" \"$@\"'", dir.path, "--export=- /dev/stdin");
    EXPECT_EQ(piped.exitStatus, 0) << piped.standardError;
    EXPECT_NE(piped.standardOutput.find("1201"), std::string::npos) << piped.standardOutput;
}

TEST(OutputChecks, WithoutAnyScreenTheMessageNamesTheKeysAndTheTerminal)
{
    TempDir dir;
    writeFileBytes(dir / "dados.dat", data);
    // Dropping both variables leaves no graphical display, and setsid starts the program in a new
    // session without a controlling terminal. The -w makes setsid wait and hand back the program's
    // status, which the next check needs.
    const auto run = testing::runProgramUnder("env -u DISPLAY -u WAYLAND_DISPLAY setsid -w", dir.path, "dados.dat");
    EXPECT_EQ(run.exitStatus, 2) << run.standardError;
    EXPECT_NE(run.standardError.find("--keys=ARQUIVO"), std::string::npos) << run.standardError;
    EXPECT_NE(run.standardError.find("terminal"), std::string::npos) << run.standardError;
    EXPECT_EQ(run.standardError.find("headless"), std::string::npos) << run.standardError;
    EXPECT_EQ(readFileBytes(dir / "dados.dat"), data);
    EXPECT_FALSE(fs::exists(dir / storeName));
}

TEST(OutputChecks, AFigureDrawsOnlyTheAlpha95CirclesTheFoldedPlotCanShow)
{
    struct Case {
        std::string alpha95;
        std::size_t circles;
    };
    // The limit is 90 degrees, itself excluded: 89.9 still gives a circle and 90 gives none. An
    // alpha95 of 0 has no circle to draw either.
    const std::vector<Case> cases{{"12.5", 1}, {"89.9", 1}, {"90", 0}, {"95", 0}, {"180", 0}, {"0", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha95);
        TempDir dir;
        // Puts a site line and its mean in front of the shared data from its first COL record on,
        // so whatever stood before that record is replaced. The alpha95 under test goes into both
        // places of the MED record, so the result does not depend on which of its two directions
        // is drawn.
        const std::string withMean = crlf("\"SIT\" 1200 1,1,1990 -29,30,0 -53,20,0 0,0\n"
                                          "\"MED\" 217,2.6 " + c.alpha95 + " 196.6,-48.9 " + c.alpha95 +
                                          " \"01\",\n") + data.substr(data.find("\"COL\""));
        writeFileBytes(dir / "dados.dat", withMean);
        const auto run = testing::runProgram(dir.path, "--plots=figuras dados.dat");
        EXPECT_EQ(run.exitStatus, 0) << run.standardError;
        const std::vector<std::string> figures = testing::namesIn(dir / "figuras");
        // Must stop the test when it fails, since front() on an empty list is undefined.
        ASSERT_EQ(figures.size(), 1u);
        const std::string svg = readFileBytes(dir / "figuras" / figures.front());
        // The mean's mark is expected in every case, so a count of no circles cannot come from a
        // mean that was not read or drawn.
        EXPECT_EQ(testing::countOf(svg, "class=\"mean-mark\""), 1u) << svg;
        EXPECT_EQ(testing::countOf(svg, "class=\"alpha95\""), c.circles) << svg;
        // The value is still given in words when its circle is left out. The blank after it keeps
        // a longer number from matching, as 90.5 would for 90.
        EXPECT_NE(svg.find("alfa95 " + c.alpha95 + " "), std::string::npos) << svg;
    }
}

} // namespace
} // namespace talvoren
