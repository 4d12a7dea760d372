// Quoted texts are read where they stand in the buffer when they close
// there, and collected otherwise. Every reading of a quoted item, kept whole,
// kept in part or read past, must follow the quoted-text rule exactly: the
// characters up to the next quote (NUL dropped; commas, blanks and line ends
// kept), or up to the end of the data, then the tail rule. The rule is
// written out here character by character over the raw text, and compared
// with the scanner over every short text of the characters it treats apart.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafile/field_scanner.h"
#include "platform/run_stop.h"
#include "test_support.h"

namespace talvoren {
namespace {

constexpr char ctrlZ = 26;

// What a reading leaves: the value, the line the scanner is on, and every
// character still to be read.
struct Reading {
    std::string value;
    long line = 1;
    std::string rest;
    bool operator==(const Reading&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Reading& reading)
{
    return out << ::testing::PrintToString(reading.value) << " line " << reading.line << " rest "
               << ::testing::PrintToString(reading.rest);
}

// The lines ended within the characters taken: CR LF, a lone CR and a lone LF each end one.
long linesIn(std::string_view taken)
{
    long lines = 1;
    for (std::size_t i = 0; i < taken.size(); ++i) {
        if (taken[i] == '\r' || (taken[i] == '\n' && (i == 0 || taken[i - 1] != '\r')))
            ++lines;
    }
    return lines;
}

// The rule over the raw text, which begins with blanks and a quote.
Reading quotedTextByRule(std::string_view text)
{
    const std::string_view data = text.substr(0, text.find(ctrlZ)); // the data ends at a Ctrl-Z
    std::size_t at = 0;
    while (data[at] == ' ')
        ++at;
    ++at; // the opening quote
    Reading reading;
    for (;;) {
        if (at == data.size())
            break; // an unclosed quote runs to the end of the data
        const char c = data[at++];
        if (c == '"') {
            while (at < data.size() && data[at] == ' ')
                ++at;
            if (at < data.size() && data[at] == ',') {
                ++at;
            } else if (at < data.size() && data[at] == '\r') {
                ++at;
                if (at < data.size() && data[at] == '\n')
                    ++at;
            }
            break;
        }
        if (c != '\0')
            reading.value += c;
    }
    reading.line = linesIn(data.substr(0, at));
    reading.rest = std::string(data.substr(at));
    return reading;
}

enum class Read { Whole, Start, Past };

Reading quotedTextByScanner(const std::string& text, Read how)
{
    FieldScanner scanner = scannerOverText(text);
    Reading reading;
    if (how == Read::Whole) {
        reading.value = readText(scanner);
    } else if (how == Read::Start) {
        char start[3] = {};
        reading.value.assign(start, readTextStartInto(scanner, start, sizeof start));
    } else {
        skipText(scanner);
    }
    reading.line = scanner.line;
    while (!atEnd(scanner))
        reading.rest += readChar(scanner);
    return reading;
}

TEST(QuotedText, EveryReadingFollowsTheRuleForEveryShortText)
{
    const std::string alphabet{"a\" ,\r\n\0\x1a", 8};
    const std::vector<std::string> bodies = testing::everyTextOf(alphabet, 5);
    for (const std::string& body : bodies) {
        for (const std::string& text : {"\"" + body, "  \"" + body + "\" , z", "\"" + body + "\"\r\nz,1\r\n"}) {
            Reading expected = quotedTextByRule(text);
            EXPECT_EQ(quotedTextByScanner(text, Read::Whole), expected) << ::testing::PrintToString(text);
            const Reading past = {"", expected.line, expected.rest};
            EXPECT_EQ(quotedTextByScanner(text, Read::Past), past) << ::testing::PrintToString(text);
            expected.value.resize(std::min<std::size_t>(expected.value.size(), 3));
            EXPECT_EQ(quotedTextByScanner(text, Read::Start), expected) << ::testing::PrintToString(text);
        }
    }
}

// A quoted text longer than the eight bytes looked at together, with its
// closing quote and the characters that end it elsewhere at every place.
TEST(QuotedText, LongTextsFollowTheRuleWhereverTheirEndStands)
{
    for (std::size_t length = 0; length <= 40; ++length) {
        for (const char end : {'"', '\r', '\n', '\0', ctrlZ}) {
            std::string text = "\"" + std::string(length, 'q') + end + "tail\",1\r\nz";
            const Reading expected = quotedTextByRule(text);
            EXPECT_EQ(quotedTextByScanner(text, Read::Whole), expected) << ::testing::PrintToString(text);
        }
    }
}

} // namespace
} // namespace talvoren
