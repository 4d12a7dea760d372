/*
 * Pins down how the scanner cuts the bytes of a data file into texts, numbers, raw characters and
 * lines, and which message, file name and line a stop carries. Most checks are rows of tables: a
 * parameterised test hands a row's bytes and script of operation letters to scan, which works one
 * scanner through them in order and returns strings to compare with the row's expected list. The
 * tests after the tables cover what such strings can't show well: the sign of zero, rounding to
 * single precision, and real files read across block boundaries or failing to open. Position and
 * line number live in the scanner, so each read starts where the previous one stopped.
 */
#include "datafile/field_scanner.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_errors.h"
#include "platform/run_stop.h"
#include "test_support.h"

namespace talvoren {
namespace {

// Runs a script of scanner operations over bytes and records what each gave:
//   t  readText        -> the text
//   n  readNumber      -> "#" and the value (%.9g)
//   c  readChars(1)    -> "c:" and the character
//   s  skipLine        -> "skip"
//   r  readRestOfLine  -> "r:" and the text
//   e  atEnd           -> "end" or "more"
// A stop ends the script with "stop:<message>@<line>".
std::vector<std::string> scan(const std::string& bytes, std::string_view script)
{
    // The name given here is the one the catch below expects in a stop.
    FieldScanner scanner = scannerOverText(bytes, "data.txt");
    // Declared outside the try so that the results gathered before a stop are kept and the stop is
    // added after them.
    std::vector<std::string> results;
    try {
        for (const char op : script) {
            switch (op) {
            case 't': results.push_back(readText(scanner)); break;
            case 'n': {
                char text[64];
                // Nine significant digits are enough to tell any two floats apart, so a wrongly
                // rounded value shows up in the text. A negative zero would print as "#-0", which
                // is how the MinusZeroIsPlusZero row can fail.
                std::snprintf(text, sizeof text, "#%.9g", static_cast<double>(readNumber(scanner)));
                results.push_back(text);
                break;
            }
            case 'c': results.push_back("c:" + readChars(scanner, 1)); break;
            case 's': skipLine(scanner); results.push_back("skip"); break;
            case 'r': results.push_back("r:" + readRestOfLine(scanner)); break;
            case 'e': results.push_back(atEnd(scanner) ? "end" : "more"); break;
            // A mistyped letter fails the test but adds no result, and the rest of the script
            // still runs.
            default: ADD_FAILURE() << "unknown operation " << op;
            }
        }
    } catch (const RunStop& stop) {
        // Checked here once for all the tables, because the recorded string holds only the message
        // and the line.
        EXPECT_EQ(stop.fileName, "data.txt");
        results.push_back("stop:" + stop.message + "@" + std::to_string(stop.line));
    }
    return results;
}

// One table row. The list in expected has one entry for each letter of script, up to and including
// a stop; letters after a stop are not run and get no entry. The name becomes part of a test name,
// so it may hold only letters, digits and underscores and must be unique within its table.
struct ScanCase {
    const char* name;
    std::string bytes;
    const char* script;
    std::vector<std::string> expected;
};

// Built by count because a "\0" literal converted to a string would end at its first NUL and come
// out empty.
const std::string nul(1, '\0');
// Kept as a string of its own because a hex escape takes in all hex digits that follow: written in
// one literal with the "34" of CtrlZInsideNumberEndsIt, the escape would swallow those digits.
const std::string ctrlZ(1, '\x1a');
// Rows append the expected line number, as in pastEnd + "2". These three strings must stay above
// the tables, since objects at namespace scope in one source file are initialised in the order of
// their definitions.
const std::string pastEnd = "stop:Input past end of file@";

// The separators: commas, line ends and, for numbers, blanks.
const ScanCase separatorCases[] = {
    {"CommaBeforeLineEndGivesEmptyNumber", "1,\r\n2\r\n", "nnne", {"#1", "#0", "#2", "end"}},
    {"CommaBeforeLineEndGivesEmptyText", "a,\r\nb\r\n", "ttte", {"a", "", "b", "end"}},
    {"BlankLineInCrLfFileIsAnEmptyItem", "1\r\n\r\n2\r\n", "nnne", {"#1", "#0", "#2", "end"}},
    {"BlankLineInCrLfFileIsAnEmptyText", "a\r\n\r\nb\r\n", "ttt", {"a", "", "b"}},
    {"NumbersOnConsecutiveLines", "1\r\n2\r\n", "nne", {"#1", "#2", "end"}},
    {"LoneCrEndsAnItem", "1\r2\r", "nne", {"#1", "#2", "end"}},
    {"BlankSeparatesNumbers", "1 2", "nne", {"#1", "#2", "end"}},
    {"BlanksAroundCommaAreOneSeparator", "1  ,  2 ,3", "nnne", {"#1", "#2", "#3", "end"}},
    {"BlankThenLineEndIsOneSeparator", "1 \r\n2\r\n", "nne", {"#1", "#2", "end"}},
    {"TabNeverSeparates", "1\t2,", "ne", {"#12", "end"}},
    {"DecimalCommaSplitsANumber", "1,5", "nn", {"#1", "#5"}},
    {"CharacterAfterNumberBlankBeginsNextItem", "1 x,", "nte", {"#1", "x", "end"}},
    {"TextKeepsInnerBlanksLosesTrailing", "a b  ,  c d  \r\n", "tt", {"a b", "c d"}},
};

// Line feeds alone never end an item; a CR right after LFs is dropped.
const ScanCase lineFeedCases[] = {
    {"UnquotedTextAbsorbsNextLineInLfFile", "abc\ndef,ghi\n", "tte", {"abcdef", "ghi", "end"}},
    {"NumberIgnoresLineFeed", "1\n2\n", "ne", {"#12", "end"}},
    {"CrAfterLfInsideNumberIsDropped", "1\n\r2,3", "nn", {"#12", "#3"}},
    {"CrAfterLfInsideTextIsDropped", "ab\n\rcd,e", "tt", {"abcd", "e"}},
    {"NulBetweenLfAndCrLetsTheCrEndTheText", "ab\n" + nul + "\rcd,", "tt", {"ab", "cd"}},
    {"NulBetweenLfAndCrLetsTheCrEndTheNumber", "1\n" + nul + "\r2,", "nn", {"#1", "#2"}},
    {"LfAfterNumberTailBeginsNextItem", "1 \n2\r\n", "nne", {"#1", "#2", "end"}},
};

// Quoted texts and the tail after them.
const ScanCase quoteCases[] = {
    {"QuotedTextHoldsCommasAndLineEnds", "\"a,b\r\nc\" , next\r\n", "tte", {"a,b\r\nc", "next", "end"}},
    {"BlanksAfterClosingQuoteThenNextItem", "\"a\"   b,", "tte", {"a", "b", "end"}},
    {"ClosingQuoteThenLineEnd", "\"a\"  \r\n\"b\"\r\n", "tte", {"a", "b", "end"}},
    {"QuoteThenQuoteIsTwoTexts", "\"a\"\"b\"", "tte", {"a", "b", "end"}},
    {"UnclosedQuoteRunsToEnd", "\"abc, def\r\n", "tet", {"abc, def\r\n", "end", pastEnd + "2"}},
    {"EmptyQuotedText", "\"\",x", "tt", {"", "x"}},
    {"NulDroppedInQuotedText", "\"a" + nul + "b\"", "t", {"ab"}},
    {"NumberInQuotesIsZero", "\"12\"", "ne", {"#0", "end"}},
    {"QuotedNumberSplitAtBlank", "\"1 2\"", "nne", {"#0", "#2", "end"}},
    {"QuotedNumberSplitAtComma", "\"1,2\"", "nne", {"#0", "#2", "end"}},
    {"LeadingTabsThenQuoteTakesBetweenQuotes", "\t \"ab\" cd,x", "tt", {"ab", "x"}},
    {"LeadingTabThenUnclosedQuote", "\t\"ab ,x", "tt", {"ab ", "x"}},
    {"TrailingTabStaysLeadingTabGoes", "\t abc \t  ,", "t", {"abc \t"}},
    {"QuoteInsideUnquotedTextIsCollected", "ab\"c\"d,", "t", {"ab\"c\"d"}},
};

// Ctrl-Z, NUL and the physical end.
const ScanCase endCases[] = {
    {"CtrlZInsideNumberEndsIt", "12" + ctrlZ + "34\r\n", "nen", {"#12", "end", pastEnd + "1"}},
    {"CtrlZAtEndOfFile", "1\r\n" + ctrlZ, "ne", {"#1", "end"}},
    {"CtrlZHidesTheRest", "a" + ctrlZ + "\r\nb\r\n", "tet", {"a", "end", pastEnd + "1"}},
    {"LastLineWithoutLineEnd", "1\r\n2", "nne", {"#1", "#2", "end"}},
    {"AtEndAfterLastItemWithLineEnd", "a\r\n", "ete", {"more", "a", "end"}},
    {"BlanksAfterLastLineEnd", "1\r\n  ", "nen", {"#1", "more", pastEnd + "2"}},
    {"EmptyLineAfterLastLineEnd", "1\r\n\r\n", "nene", {"#1", "more", "#0", "end"}},
    {"NulDroppedInNumberAndText", "1" + nul + "2,a" + nul + "b", "nt", {"#12", "ab"}},
    {"NulIsACharacterForAtEnd", "1\r\n" + nul, "nene", {"#1", "more", "#0", "end"}},
    {"MinusZeroIsPlusZero", "-0", "n", {"#0"}},
};

// Every place where an operation starts at the end of the data.
const ScanCase pastEndCases[] = {
    {"ReadTextAtEnd", "", "t", {pastEnd + "1"}},
    {"ReadTextAfterBlanks", "   ", "t", {pastEnd + "1"}},
    {"ReadNumberAtEnd", "1\r\n", "nn", {"#1", pastEnd + "2"}},
    {"ReadCharsAtEnd", "a", "cc", {"c:a", pastEnd + "1"}},
    {"SkipLineAtEnd", "x\r\n", "ts", {"x", pastEnd + "2"}},
    {"ReadRestOfLineAtEnd", "x\n", "tr", {"x", pastEnd + "2"}},
};

// Raw characters and the line operations.
const ScanCase lineCases[] = {
    {"ReadCharsTakesEverything", "\r\n" + nul + "\"", "cccce", {"c:\r", "c:\n", "c:" + nul, "c:\"", "end"}},
    {"SkipLineDiscardsRestOfLine", "X,1,\"2\r\n\"\r\nY\r\n", "tst", {"X", "skip", "\r\nY\r\n"}},
    {"SkipLineAfterConsumedLineEndSkipsNextLine", "X\r\nskipped\r\nY\r\n", "tste", {"X", "skip", "Y", "end"}},
    {"SkipLineGoesOnOverCrAfterLf", "a\n\rb\rc", "st", {"skip", "c"}},
    {"SkipLineToEndOfData", "abc", "se", {"skip", "end"}},
    {"SkipLineStopsAtCrAfterNul", "a\n" + nul + "\rb", "st", {"skip", "b"}},
    {"RestOfLineKeepsEverythingButNulAndLineEnd", "  \"x\", 1" + nul + "\r\nnext", "rt", {"r:  \"x\", 1", "next"}},
    {"RestOfLineKeepsLfAndCrAfterLf", "a\n\rb\r\nc", "rr", {"r:a\n\rb", "r:c"}},
    {"RestOfLineOfEmptyLine", "\r\nx", "rr", {"r:", "r:x"}},
};

// Line numbers in messages: CR LF, a lone CR and a lone LF each end a line.
const ScanCase lineNumberCases[] = {
    {"EachKindOfLineEndCounts", "a\rb\r\nc\n\nd", "tttt", {"a", "b", "cd", pastEnd + "5"}},
    {"CharsOfCrLfCountOnce", "\r\n", "ccc", {"c:\r", "c:\n", pastEnd + "2"}},
    {"CrNulLfCountsTwice", "\r" + nul + "\n", "cccc", {"c:\r", "c:" + nul, "c:\n", pastEnd + "3"}},
    {"OverflowNamesTheLineOfItsItem", "1\r\n\r\n 1E999\r\n", "nnn", {"#1", "#0", "stop:Overflow@3"}},
    {"SingleOverflowNamesTheLineOfItsItem", "1\n1E39\r\n", "n", {"stop:Overflow@1"}},
};

// Named by its name alone: printed as bytes, a case would give a test name
// that changes from build to build.
void PrintTo(const ScanCase& c, std::ostream* out) { *out << c.name; }

// Needs no state of its own: scan builds a new scanner for each row, so rows can't affect one
// another.
class ScanTable : public ::testing::TestWithParam<ScanCase> {};

// The lists are compared whole, so a missing or surplus result fails as well as a wrong one.
TEST_P(ScanTable, YieldsItems)
{
    const ScanCase& c = GetParam();
    EXPECT_EQ(scan(c.bytes, c.script), c.expected);
}

// Gives each row's test its readable name in place of an index, so a single row can be picked with
// a test filter.
std::string caseName(const ::testing::TestParamInfo<ScanCase>& info) { return info.param.name; }

// A table runs only if it is instantiated, so a new one needs its own line here with a prefix not
// used by the others.
INSTANTIATE_TEST_SUITE_P(Separators, ScanTable, ::testing::ValuesIn(separatorCases), caseName);
INSTANTIATE_TEST_SUITE_P(LineFeeds, ScanTable, ::testing::ValuesIn(lineFeedCases), caseName);
INSTANTIATE_TEST_SUITE_P(Quotes, ScanTable, ::testing::ValuesIn(quoteCases), caseName);
INSTANTIATE_TEST_SUITE_P(EndOfData, ScanTable, ::testing::ValuesIn(endCases), caseName);
INSTANTIATE_TEST_SUITE_P(PastEnd, ScanTable, ::testing::ValuesIn(pastEndCases), caseName);
INSTANTIATE_TEST_SUITE_P(Lines, ScanTable, ::testing::ValuesIn(lineCases), caseName);
INSTANTIATE_TEST_SUITE_P(LineNumbers, ScanTable, ::testing::ValuesIn(lineNumberCases), caseName);

// Zero compares equal to negative zero, so the equality check alone would let a wrong sign
// through; signbit tells them apart.
TEST(FieldScanner, MinusZeroAndTinyNegativesArePositiveZero)
{
    // The last two items reach zero by different ways: -1E-50 fits a double and vanishes only when
    // rounded to single, while -1E-400 is already too small for a double.
    FieldScanner scanner = scannerOverText("-0,-0.0E5,-1E-50,-1E-400");
    for (int i = 0; i < 4; ++i) {
        const float value = readNumber(scanner);
        EXPECT_EQ(value, 0.0f) << "item " << i;
        EXPECT_FALSE(std::signbit(value)) << "item " << i;
    }
}

TEST(FieldScanner, NumberIsRoundedToSingle)
{
    // The second number is slightly above the largest float, about 3.40282347E38, but less than
    // half a step above it, so it must round down to that float and not overflow. The tab after
    // -1.5 is no separator; the item ends with the data.
    FieldScanner scanner = scannerOverText("0.1 3.402823567E38 -1.5\t");
    EXPECT_EQ(readNumber(scanner), 0.1f);
    EXPECT_EQ(readNumber(scanner), 3.40282347e38f);
    EXPECT_EQ(readNumber(scanner), -1.5f);
}

TEST(FieldScanner, ReadCharsAtEndInsideCount)
{
    FieldScanner scanner = scannerOverText("ab", "data.txt");
    try {
        // Three characters are asked for where two remain: the read must stop, not return the
        // short "ab".
        readChars(scanner, 3);
        FAIL() << "no stop";
    } catch (const RunStop& stop) {
        EXPECT_EQ(describeStop(stop), "Input past end of file: data.txt, line 1");
    }
}

TEST(FieldScanner, OverflowCarriesFileAndLine)
{
    // The three good numbers come first so that the stop has to name the line reached by then: the
    // CR LF after 2 moves the count from 1 to 2. The last item has a D exponent and is too large
    // even for a double.
    FieldScanner scanner = scannerOverText("1 2\r\n3,1D400\r\n", "sites.dat");
    EXPECT_EQ(readNumber(scanner), 1.0f);
    EXPECT_EQ(readNumber(scanner), 2.0f);
    EXPECT_EQ(readNumber(scanner), 3.0f);
    try {
        readNumber(scanner);
        FAIL() << "no stop";
    } catch (const RunStop& stop) {
        EXPECT_EQ(stop.message, "Overflow");
        EXPECT_EQ(stop.fileName, "sites.dat");
        EXPECT_EQ(stop.line, 2);
    }
}

// Files are read in blocks; items must come out the same wherever a block
// boundary falls, including between the CR and LF of one line end.
TEST(FieldScannerFile, ItemsSpanBlockBoundaries)
{
    // Has to equal the block size the scanner reads by; with another value the tests still pass
    // but the boundaries no longer fall where the bytes are laid out for them.
    constexpr std::size_t block = 64 * 1024;
    std::string bytes(block - 1, 'A'); // the CR is the last byte of the first block
    bytes += "\r\n";
    // Starting just after the first boundary and three blocks long, this one text crosses the next
    // three boundaries.
    const std::string longQuoted(3 * block, 'q');
    bytes += "\"" + longQuoted + "\" , ";
    // The numbers take 4 to 6 bytes each with their blank, about 235,000 bytes in all, so further
    // boundaries fall among them. Whole numbers below 1000 plus a half are exact in single
    // precision, which allows the comparison for equality below.
    for (int i = 0; i < 40000; ++i)
        bytes += std::to_string(i % 1000) + ".5 ";
    // The blank after the last number and this CR LF make one separator, so no empty item comes
    // before "last". Everything from the Ctrl-Z on must stay hidden.
    bytes += "\r\nlast\r\n" + ctrlZ + "never,read\r\n";

    testing::TempDir dir;
    testing::writeFileBytes(dir / "big.dat", bytes);
    FieldScanner scanner = openScanner((dir / "big.dat").string());
    EXPECT_EQ(readText(scanner), std::string(block - 1, 'A'));
    // The CR and LF lie in different blocks and still count as one line end; counted apart they
    // would give 3.
    EXPECT_EQ(scanner.line, 2);
    EXPECT_EQ(readText(scanner), longQuoted);
    // ASSERT leaves the test at the first wrong number, since one slip would put all the later
    // items out of step too.
    for (int i = 0; i < 40000; ++i)
        ASSERT_EQ(readNumber(scanner), static_cast<float>(i % 1000) + 0.5f) << "number " << i;
    EXPECT_EQ(readText(scanner), "last");
    EXPECT_TRUE(atEnd(scanner));
    EXPECT_EQ(scanner.line, 4);
    try {
        readText(scanner);
        FAIL() << "no stop";
    } catch (const RunStop& stop) {
        EXPECT_EQ(describeStop(stop), "Input past end of file: " + (dir / "big.dat").string() + ", line 4");
    }
    closeScanner(scanner);
}

TEST(FieldScannerFile, SkipLineAndRawCharactersAcrossBlocks)
{
    constexpr std::size_t block = 64 * 1024;
    std::string bytes = "X";
    // With the X before them, the block - 2 letters fill block - 1 bytes, so the LF is the last
    // byte of the first block and the CR the first of the second.
    bytes += std::string(block - 2, 'x') + "\n\r"; // a CR after a LF, split by the boundary
    bytes += "still the same line\r\nY,";
    testing::TempDir dir;
    testing::writeFileBytes(dir / "skip.dat", bytes);
    FieldScanner scanner = openScanner((dir / "skip.dat").string());
    EXPECT_EQ(readChars(scanner, 1), "X");
    // The skip has to remember the LF across the boundary to pass over the CR after it. If it
    // forgot, it would end at that CR and the next read would give "still the same line" in place
    // of "Y".
    skipLine(scanner);
    EXPECT_EQ(readText(scanner), "Y");
    EXPECT_TRUE(atEnd(scanner));
    closeScanner(scanner);
}

TEST(FieldScannerFile, MissingFileStopsWithFileSystemMessage)
{
    testing::TempDir dir;
    const std::string name = (dir / "missing.dat").string();
    try {
        openScanner(name);
        FAIL() << "no stop";
    } catch (const RunStop& stop) {
        EXPECT_EQ(stop.message, "File not found");
        EXPECT_EQ(stop.fileName, name);
    }
}

// On POSIX systems a directory can often be opened for reading and only the read fails, with
// EISDIR. The stop is expected from openScanner itself, before any item is asked for.
TEST(FieldScannerFile, DirectoryStopsAtOpen)
{
    testing::TempDir dir;
    try {
        openScanner(dir.path.string());
        FAIL() << "no stop";
    } catch (const RunStop& stop) {
        EXPECT_EQ(stop.message, fileErrorMessage(EISDIR));
        EXPECT_EQ(stop.fileName, dir.path.string());
    }
}

} // namespace
} // namespace talvoren
