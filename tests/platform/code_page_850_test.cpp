// Titles reach the screen through the code page 850 font: UTF-8 titles are
// turned into it, every other text keeps its bytes.

#include <gtest/gtest.h>

#include <string>

#include "platform/code_page_850.h"

namespace talvoren {
namespace {

// Each row is checked both ways: valid UTF-8 is translated character by character, anything else
// comes back byte for byte. The two bytes C3 A1 become the single page byte A0, while C6 41 stays
// whole because 41 is no continuation byte.
TEST(ScreenText, Utf8BeyondAsciiIsDrawnInCodePage850)
{
    struct Case {
        const char* what;
        std::string dataText;
        std::string screenText;
    };
    // Some literals are split, as in "\x87" "A", because a hex escape takes in every hex digit
    // after it and would swallow the A.
    const Case cases[] = {
        {"ASCII stays", "Serra Geral - Parana", "Serra Geral - Parana"},
        {"UTF-8 accents", "Paran\xC3\xA1 e S\xC3\xA3o Paulo", "Paran\xA0 e S\xC6o Paulo"},
        {"UTF-8 capitals and cedilla", "\xC3\x87" "A\xC3\x87\xC3\x83O", "\x80" "A\x80\xC7O"},
        {"a character the page lacks", "Paran\xC3\xA1 \xE2\x80\x93 1987", "Paran\xA0 ? 1987"},
        {"four-byte character", "\xF0\x9F\x8C\x8B vulc\xC3\xA3o", "? vulc\xC6o"},
        {"box drawing the page has", "\xE2\x94\x82", "\xB3"},
        {"code page 850 stays", "Paran\xA0 e S\xC6o Paulo", "Paran\xA0 e S\xC6o Paulo"},
        {"code page 850 bytes that look like UTF-8 stay only when invalid", "\xC6\x41", "\xC6\x41"},
        {"a cut sequence is not UTF-8", "Paran\xC3", "Paran\xC3"},
        {"empty", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(screenTextOf(c.dataText), c.screenText) << c.what;
}

TEST(ScreenText, EveryCodePage850CharacterComesBackFromItsUtf8)
{
    // An int counter is needed here: an unsigned char would wrap from 0xFF to 0 and the loop would
    // not end.
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        std::string utf8;
        appendUtf8(utf8, codePage850Character(static_cast<unsigned char>(byte)));
        // Checked first, since text that is not valid UTF-8 passes through unchanged and would
        // blur the comparison below.
        ASSERT_TRUE(isValidUtf8(utf8)) << byte;
        EXPECT_EQ(screenTextOf(utf8), std::string(1, static_cast<char>(byte))) << byte;
    }
}

TEST(Utf8, ValidityFollowsTheEncodingRules)
{
    EXPECT_TRUE(isValidUtf8("S\xC3\xA3o"));
    EXPECT_TRUE(isValidUtf8("\xF0\x9F\x8C\x8B"));
    EXPECT_FALSE(isValidUtf8("\xC0\x80"));         // overlong
    EXPECT_FALSE(isValidUtf8("\xA0"));             // a lone continuation byte
    EXPECT_FALSE(isValidUtf8("\xE2\x80"));         // cut short
    EXPECT_FALSE(isValidUtf8("\xF8\x88\x80\x80")); // no such lead byte
}

} // namespace
} // namespace talvoren
