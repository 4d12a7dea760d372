// The mean-pole lines the rewrite inserts are known by their exact form;
// anything else, however close, is read as before.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "datafile/mean_pole_line.h"
#include "text/number_text.h"

namespace talvoren {
namespace {

TEST(MeanPoleLine, GivesTheNumberTextsAndTheListAsTheLineHoldsThem)
{
    const auto pole = parseMeanPoleLine("\"MED\" 217,2.6 180 196.6,-48.9 180 \"01,02\"");
    ASSERT_TRUE(pole);
    EXPECT_EQ(pole->meanLon, "217");
    EXPECT_EQ(pole->meanLat, "2.6");
    EXPECT_EQ(pole->meanA95, "180");
    EXPECT_EQ(pole->secondLon, "196.6");
    EXPECT_EQ(pole->secondLat, "-48.9");
    EXPECT_EQ(pole->secondA95, "180");
    EXPECT_EQ(pole->list, "01,02");
}

TEST(MeanPoleLine, TakesEveryFormOfNumberAndListTheRewriteWrites)
{
    const std::string_view lines[] = {
        "\"MED\" 217,2.6 180 196.6,-48.9 180 \"01\",",        // a one-name list ends with a comma
        "\"MED\" 0,0 0 0,0 0 \"\",",                           // empty list
        "\"MED\" .5,-.5 5. 1E+07,-1.5E-12 2E5 \"a b\tc\"",     // points, exponents
        "\"MED\" 1,2 3 4,5 6 \"x,\x80\r\x1a\"",                 // any byte but a quote in the list
    };
    for (const std::string_view line : lines)
        EXPECT_TRUE(parseMeanPoleLine(line)) << ::testing::PrintToString(std::string(line));
    const auto withNul = parseMeanPoleLine(std::string_view("\"MED\" 1,2 3 4,5 6 \"x\0y\"", 23));
    ASSERT_TRUE(withNul);
    EXPECT_EQ(withNul->list, std::string_view("x\0y", 3));
}

TEST(MeanPoleLine, RefusesEverythingElse)
{
    const std::string_view lines[] = {
        "",
        "MED,350.0,-35.0,4.0,\"3108A\"",                      // a site mean
        "\"MED\" 350.0,-35.0,4.0,\"3108A\"",                  // a site mean copied by a rewrite
        "\"MED\"  217,2.6 180 196.6,-48.9 180 \"01,02\"",     // two blanks after the tag
        " \"MED\" 217,2.6 180 196.6,-48.9 180 \"01,02\"",     // a blank before it
        "\"med\" 217,2.6 180 196.6,-48.9 180 \"01,02\"",      // tag in small letters
        "\"MED\" 217,2.6 180 196.6,-48.9 180 \"01,02\",,",    // two commas after the list
        "\"MED\" 217,2.6 180 196.6,-48.9 180 \"01,02\" ",     // a blank after it
        "\"MED\" 217,2.6 180 196.6,-48.9 180 \"01,02",        // unclosed list
        "\"MED\" 217,2.6 180 196.6,-48.9 180 \"01\"02\"",     // a quote in the list
        "\"MED\" 217,2.6 180 196.6,-48.9 180 01,02",          // unquoted list
        "\"MED\" 217,2.6 180 196.6,-48.9 \"01,02\"",          // a number missing
        "\"MED\" 217,2.6,180 196.6,-48.9 180 \"01,02\"",      // a comma for a blank
        "\"MED\" 217,2.6 180 196.6 -48.9 180 \"01,02\"",      // a blank for a comma
        "\"MED\" +217,2.6 180 196.6,-48.9 180 \"01,02\"",     // a plus sign
        "\"MED\" 2.1.7,2.6 180 196.6,-48.9 180 \"01,02\"",    // two points
        "\"MED\" .,2.6 180 196.6,-48.9 180 \"01,02\"",        // a point alone
        "\"MED\" -,2.6 180 196.6,-48.9 180 \"01,02\"",        // a sign alone
        "\"MED\" 1E,2.6 180 196.6,-48.9 180 \"01,02\"",       // an exponent without digits
        "\"MED\" 1e5,2.6 180 196.6,-48.9 180 \"01,02\"",      // a small e
        "\"MED\" 1D5,2.6 180 196.6,-48.9 180 \"01,02\"",      // a D exponent
        "\"MED\" 217,2.6 180 196.6,-48.9 180 \"01,02\"\n",    // a line feed after it
    };
    for (const std::string_view line : lines)
        EXPECT_FALSE(parseMeanPoleLine(line)) << ::testing::PrintToString(std::string(line));
}

// Every number the rewrite writes into such a line is a number of the form.
TEST(MeanPoleLine, KnowsTheNumberTextsOfTheRewrite)
{
    const float values[] = {0.0f, 217.0f, 2.6f, -48.9f, 0.05f, -0.05f, 1e7f, 1.2345678e-12f, -3.4e38f, 359.99f};
    for (const float value : values) {
        const std::string text = trimmedNumberText(value);
        const std::string line = "\"MED\" " + text + "," + text + " " + text + " " + text + "," + text + " " + text +
                                 " \"1\",";
        const auto pole = parseMeanPoleLine(line);
        ASSERT_TRUE(pole) << line;
        EXPECT_EQ(pole->secondA95, text);
    }
}

} // namespace
} // namespace talvoren
