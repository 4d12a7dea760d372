// The command line as the program reads it: long options with their value
// after "=" or as the next argument, the short -h and -V, and the usage
// errors that end the run before anything is opened.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"
#include "test_support.h"

namespace talvoren {
namespace {

using Arguments = std::vector<std::string>;

// Most tests here call parseOptions on a list of arguments; those about exit status and files left
// behind run the built program. This helper serves the command lines that must be accepted: it
// expects an empty error and hands back the options. The check is an EXPECT, so after a failure
// the caller still gets options and goes on, with the arguments printed to tell which line was
// refused.
RunOptions parsedWell(const Arguments& arguments)
{
    ParsedOptions parsed = parseOptions(arguments);
    EXPECT_EQ(parsed.error, "") << ::testing::PrintToString(arguments);
    return parsed.options;
}

TEST(Options, AValueMayFollowAsTheNextArgument)
{
    struct Case {
        Arguments arguments;
        // The rows below fill these by position: key script, screenshot, export file, format,
        // plots directory. An empty text means that the option was not given.
        std::string keys, screenshot, exportFile, format, plots;
        DisplayChoice display;
    };
    // A key script alone makes the display Headless, but a --display given with it wins; without
    // either it stays Auto. The word after an option is its value even if it looks like an option:
    // "--plots --export" names a directory "--export". For --export-means only the accepted format
    // is compared, as the row has no place for the file name.
    const Case cases[] = {
        {{"--display", "window", "d.dat"}, "", "", "", "", "", DisplayChoice::Window},
        {{"--display=terminal", "d.dat"}, "", "", "", "", "", DisplayChoice::Terminal},
        {{"--keys", "k.txt", "d.dat"}, "k.txt", "", "", "", "", DisplayChoice::Headless},
        {{"--keys", "k.txt", "--display", "window", "d.dat"}, "k.txt", "", "", "", "", DisplayChoice::Window},
        {{"--screenshot", "s.png", "d.dat"}, "", "s.png", "", "", "", DisplayChoice::Auto},
        {{"--export", "-", "--format", "magic", "d.dat"}, "", "", "-", "magic", "", DisplayChoice::Auto},
        {{"--plots", "--export", "d.dat"}, "", "", "", "", "--export", DisplayChoice::Auto},
        {{"d.dat", "--keys", "k.txt"}, "k.txt", "", "", "", "", DisplayChoice::Headless},
        {{"--export-means", "m.csv", "--format", "csv", "d.dat"}, "", "", "", "csv", "", DisplayChoice::Auto},
    };
    for (const Case& c : cases) {
        RunOptions options = parsedWell(c.arguments);
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        EXPECT_EQ(options.keyScriptFile, c.keys);
        EXPECT_EQ(options.screenshotFile, c.screenshot);
        EXPECT_EQ(options.exportFile, c.exportFile);
        EXPECT_EQ(options.exportFormat, c.format);
        EXPECT_EQ(options.plotsDirectory, c.plots);
        EXPECT_EQ(options.display, c.display);
        // Each row names the same data file, before or after its options, so a value left over or
        // a file name swallowed by an option shows here.
        EXPECT_EQ(options.commandTail, "d.dat");
    }
}

TEST(Options, ShortHelpAndVersion)
{
    // No data file is named in these lines, and that must not count as an error.
    EXPECT_TRUE(parsedWell({"-h"}).showHelp);
    EXPECT_TRUE(parsedWell({"-V"}).showVersion);
    EXPECT_FALSE(parsedWell({"-V"}).showHelp);
    EXPECT_TRUE(parsedWell({"--help"}).showHelp);
}

TEST(Options, TheDataFileName)
{
    // Leading blanks are dropped, while those inside a name stay, as the name with blanks below
    // shows.
    EXPECT_EQ(parsedWell({"  dados.dat"}).commandTail, "dados.dat");
    // After "--" a word with a dash is a file name, so -h asks for no help here.
    EXPECT_EQ(parsedWell({"--", "-h"}).commandTail, "-h");
    EXPECT_EQ(parsedWell({"--", "--keys"}).commandTail, "--keys");
    // A dash alone is a name too, not an option without a letter.
    EXPECT_EQ(parsedWell({"-"}).commandTail, "-");
    EXPECT_EQ(parsedWell({"dados com blanks.dat"}).commandTail, "dados com blanks.dat");
    // Having no arguments is no error for the parser: the name is just empty, and it is left to
    // the program to print its usage and end with status 2.
    EXPECT_EQ(parsedWell({}).commandTail, "");
}

TEST(Options, UsageErrorsSayWhatWasWrong)
{
    struct Case {
        Arguments arguments;
        std::string error;
    };
    // A value is missing both at the end of the line and after a bare "=": "--display= d.dat" does
    // not take d.dat as the value. The row with xls also has --export, so only the value is wrong
    // there; --format=csv with --plots has a good value but no table to apply it to. Short options
    // cannot be joined, so -hV is unknown as a whole, and a name after "--" still counts as a
    // second data file.
    const Case cases[] = {
        {{"--display"}, "option --display needs a value: auto, window, terminal or headless"},
        {{"d.dat", "--display"}, "option --display needs a value: auto, window, terminal or headless"},
        {{"--display=", "d.dat"}, "option --display needs a value: auto, window, terminal or headless"},
        {{"--display", "janela", "d.dat"}, "--display takes auto, window, terminal or headless, not \"janela\""},
        {{"--keys"}, "option --keys needs a value: the name of a key script"},
        {{"--screenshot"}, "option --screenshot needs a value: the name of the PNG file to write"},
        {{"--export"}, "option --export needs a value: a file name ending in .csv or .txt, or - for standard output"},
        {{"--plots="}, "option --plots needs a value: the directory for the SVG figures"},
        {{"--format"}, "option --format needs a value: csv or magic"},
        {{"--format", "xls", "--export", "t", "d.dat"}, "--format takes csv or magic, not \"xls\""},
        {{"--format=csv", "d.dat"}, "--format applies only to the tables of --export and --export-means"},
        {{"--format=csv", "--plots=f", "d.dat"}, "--format applies only to the tables of --export and --export-means"},
        {{"--export-means"}, "option --export-means needs a value: a file name ending in .csv or .txt, or - for standard output"},
        {{"--help=yes"}, "option --help takes no value"},
        {{"--colour", "d.dat"}, "unknown option --colour"},
        {{"-x", "d.dat"}, "unknown option -x"},
        {{"-hV"}, "unknown option -hV"},
        {{"a.dat", "b.dat"}, "one data file at a time, not 2: \"a.dat\" \"b.dat\""},
        {{"a.dat", "--", "b.dat"}, "one data file at a time, not 2: \"a.dat\" \"b.dat\""},
    };
    // Calls parseOptions directly, since parsedWell would fail on any error. The whole message is
    // compared, so a change of wording has to be made here as well.
    for (const Case& c : cases)
        EXPECT_EQ(parseOptions(c.arguments).error, c.error) << ::testing::PrintToString(c.arguments);
}

TEST(Options, TheProgramEndsAUsageErrorWithStatusTwoBeforeTouchingAnything)
{
    // The runs share one directory that starts empty, so a file left by any of them fails the
    // check after it.
    testing::TempDir dir;
    // One line each for too many files, an option with nothing to apply to and a missing value. No
    // a.dat exists, so status 2 also shows that the file was not looked for first.
    for (const char* arguments : {"a.dat b.dat", "--format=csv a.dat", "--display"}) {
        testing::ProgramRun run = testing::runProgram(dir.path, arguments);
        EXPECT_EQ(run.exitStatus, 2) << arguments;
        EXPECT_NE(run.standardError.find("Veja: talvoren --help"), std::string::npos) << run.standardError;
        EXPECT_EQ(testing::namesIn(dir.path), std::vector<std::string>{}) << arguments;
    }
    testing::ProgramRun help = testing::runProgram(dir.path, "-h");
    EXPECT_EQ(help.exitStatus, 0);
    // With position 0, rfind can match only at the very start, so the result is 0 when the output
    // begins with this text and npos otherwise.
    EXPECT_EQ(help.standardOutput.rfind("Uso:  talvoren [opções]", 0), 0u);
    testing::ProgramRun version = testing::runProgram(dir.path, "-V");
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.standardOutput.rfind("talvoren ", 0), 0u);
}

TEST(Options, AnImportTakesOnlyTheTiltBesidesItsTableAndNewFile)
{
    const RunOptions plain = parsedWell({"--import=t.txt", "novo.dat"});
    EXPECT_EQ(plain.importTable, "t.txt");
    // An empty tilt means that none was given, which is kept apart from the "0" of --tilt=0 below.
    EXPECT_EQ(plain.tilt, "");
    EXPECT_EQ(plain.commandTail, "novo.dat");
    EXPECT_EQ(parsedWell({"--tilt", "100", "--import", "t.csv", "novo.dat"}).tilt, "100");
    EXPECT_EQ(parsedWell({"--import=t.txt", "--tilt=0", "novo.dat"}).tilt, "0");

    struct Case {
        Arguments arguments;
        std::string error;
    };
    // What counts is that an option was given, not its value: --tilt=0 is refused without
    // --import, and --display=auto is refused with it. --format keeps its own message here,
    // because its rule about tables is the one reported.
    const Case cases[] = {
        {{"--tilt=0", "d.dat"}, "--tilt applies only to --import"},
        {{"--tilt=50", "--import=t.txt", "d.dat"}, "--tilt takes 0 or 100, not \"50\""},
        {{"--import"}, "option --import needs a value: the MagIC sites table or CSV file to read"},
        {{"--import=t.txt", "--keys=k", "d.dat"}, "--keys cannot be used with --import"},
        {{"--import=t.txt", "--screenshot=s.png", "d.dat"}, "--screenshot cannot be used with --import"},
        {{"--import=t.txt", "--display=auto", "d.dat"}, "--display cannot be used with --import"},
        {{"--import=t.txt", "--no-backup", "d.dat"}, "--no-backup cannot be used with --import"},
        {{"--import=t.txt", "--export=-", "d.dat"}, "--export cannot be used with --import"},
        {{"--import=t.txt", "--export-means=m.csv", "d.dat"}, "--export-means cannot be used with --import"},
        {{"--import=t.txt", "--plots=f", "d.dat"}, "--plots cannot be used with --import"},
        {{"--import=t.txt", "--format=csv", "d.dat"}, "--format applies only to the tables of --export and --export-means"},
        {{"--import=t.txt", "a.dat", "b.dat"}, "one data file at a time, not 2: \"a.dat\" \"b.dat\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseOptions(c.arguments).error, c.error) << ::testing::PrintToString(c.arguments);

    testing::TempDir dir;
    // The table t.txt does not exist either, but the message must be about the missing name of the
    // new file.
    testing::ProgramRun noNewFile = testing::runProgram(dir.path, "--import=t.txt");
    EXPECT_EQ(noNewFile.exitStatus, 2);
    EXPECT_NE(noNewFile.standardError.find("--import precisa do nome do novo arquivo de dados"), std::string::npos)
        << noNewFile.standardError;
    EXPECT_EQ(testing::namesIn(dir.path), std::vector<std::string>{}) << "an import makes no store";
}

} // namespace
} // namespace talvoren
