// The pure parts of the terminal view: braille cells from pixels and their
// afterglow, the two-to-one combination for narrow terminals, the keys
// decoded from what a terminal sends, the device-attributes reply, and the
// sixel image read back pixel for pixel.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/live_frame.h"
#include "platform/terminal_keys.h"
#include "platform/terminal_picture.h"

namespace talvoren {
namespace {

// Bits run from the most significant down, so the leftmost pixel of a byte is 0x80: x = 10 lands
// in byte 1 of its row with mask 0x20. Nothing checks the range; callers pass coordinates that lie
// on the screen. Setting a pixel twice changes nothing.
void setBit(std::array<std::uint8_t, screenRowBytes * screenHeightPx>& plane, int x, int y)
{
    plane[static_cast<std::size_t>(y * screenRowBytes + x / 8)] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
}

struct Dot {
    int x = 0;
    int y = 0;
    Shade shade = Shade::Light;
};

// Only Light goes to the lit plane; every other shade goes to the afterglow plane. A dot listed as
// Dark would therefore come out as Dim, so dark pixels are simply left out of the list.
FramePicture pictureWith(const std::vector<Dot>& dots)
{
    FramePicture picture;
    for (const Dot& dot : dots)
        setBit(dot.shade == Shade::Light ? picture.lit : picture.glow, dot.x, dot.y);
    return picture;
}

// ---- braille cells ----

struct CellCase {
    const char* what;
    std::vector<Dot> dots;
    BrailleScale scale;
    // Column and row count character cells, not pixels: at full scale cell (2, 2) starts at pixel
    // (4, 8), at half scale cell column 1 starts at pixel 4.
    int column;
    int row;
    std::uint8_t expectedDots;
    bool expectedDim;
};

// The left column of a cell carries 0x01, 0x02, 0x04, 0x40 from top to bottom and the right column
// 0x08, 0x10, 0x20, 0x80. At half scale a dot covers two pixels across but still one down, so the
// pair at x = 6 and 7, y = 3 is the bottom right dot of cell 1, which spans x = 4 to 7: 0x80.
TEST(BrailleCell, DotsAndDimnessFollowThePixelsOfTheCell)
{
    const Shade L = Shade::Light;
    const Shade D = Shade::Dim;
    const std::vector<CellCase> cases{
        {"empty cell", {}, BrailleScale::Full, 0, 0, 0x00, false},
        {"top left is dot 1", {{0, 0, L}}, BrailleScale::Full, 0, 0, 0x01, false},
        {"left column rows 1 and 2 are dots 2 and 3", {{0, 1, L}, {0, 2, L}}, BrailleScale::Full, 0, 0, 0x06, false},
        {"right column rows 0 to 2 are dots 4 to 6", {{1, 0, L}, {1, 1, L}, {1, 2, L}}, BrailleScale::Full, 0, 0, 0x38, false},
        {"bottom row is dots 7 and 8", {{0, 3, L}, {1, 3, L}}, BrailleScale::Full, 0, 0, 0xC0, false},
        {"cell of the bottom right corner", {{639, 199, L}}, BrailleScale::Full, 319, 49, 0x80, false},
        {"pixel of the next cell does not count", {{2, 0, L}, {0, 4, L}}, BrailleScale::Full, 0, 0, 0x00, false},
        {"afterglow alone is a dim cell", {{4, 8, D}, {5, 9, D}}, BrailleScale::Full, 2, 2, 0x11, true},
        {"one light dot makes the cell light", {{4, 8, D}, {5, 9, L}}, BrailleScale::Full, 2, 2, 0x11, false},
        {"half scale joins two pixels across", {{1, 0, L}}, BrailleScale::Half, 0, 0, 0x01, false},
        {"half scale right dot from pixels 2 and 3", {{3, 1, L}}, BrailleScale::Half, 0, 0, 0x10, false},
        {"half scale light beats dim in one dot", {{0, 0, D}, {1, 0, L}}, BrailleScale::Half, 0, 0, 0x01, false},
        {"half scale dim pair stays dim", {{6, 3, D}, {7, 3, D}}, BrailleScale::Half, 1, 0, 0x80, true},
        {"half scale last column", {{636, 0, L}, {639, 0, L}}, BrailleScale::Half, 159, 0, 0x09, false},
    };
    for (const CellCase& c : cases) {
        const BrailleCell cell = brailleCell(pictureWith(c.dots), c.scale, c.column, c.row);
        EXPECT_EQ(cell.dots, c.expectedDots) << c.what;
        // Dimness belongs to the whole cell, since a character has one colour. It holds only when
        // the cell has dots and none of them is light, so an empty cell is not dim.
        EXPECT_EQ(cell.dim, c.expectedDim) << c.what;
    }
}

TEST(BrailleCell, EveryPixelOfTheFullScreenLandsInExactlyOneDot)
{
    // A pixel at each position of a cell, across the screen: the dot bits
    // of one cell's eight pixels are the eight distinct bits.
    for (int cellX : {0, 157, 319}) {
        for (int cellY : {0, 23, 49}) {
            std::uint8_t seen = 0;
            for (int dy = 0; dy < 4; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const FramePicture picture = pictureWith({{cellX * 2 + dx, cellY * 4 + dy, Shade::Light}});
                    const std::uint8_t dots = brailleCell(picture, BrailleScale::Full, cellX, cellY).dots;
                    // A lost pixel would give 0 and a doubled one 2. Stopping here keeps the two
                    // checks on the gathered bits meaningful.
                    ASSERT_EQ(__builtin_popcount(dots), 1);
                    EXPECT_EQ(seen & dots, 0);
                    seen = static_cast<std::uint8_t>(seen | dots);
                }
            }
            EXPECT_EQ(seen, 0xFF);
        }
    }
}

TEST(BrailleCharacter, IsTheBraillePatternOfItsDots)
{
    // An empty cell is a plain space, not the blank pattern U+2800, and the row tests further down
    // count on that. Other values are added to U+2800: 0x47 is dots 1, 2, 3 and 7, the full left
    // column.
    EXPECT_EQ(brailleCharacter(0x00), " ");
    EXPECT_EQ(brailleCharacter(0x01), "\u2801");
    EXPECT_EQ(brailleCharacter(0x47), "\u2847");
    EXPECT_EQ(brailleCharacter(0xFF), "\u28FF");
}

TEST(BrailleScale, FullScreenNeeds320By50)
{
    EXPECT_EQ(brailleScaleFor(320, 50), BrailleScale::Full);
    EXPECT_EQ(brailleScaleFor(400, 60), BrailleScale::Full);
    // Missing either limit by one is enough to fall back to half scale. The choice says nothing
    // about whether half scale fits: 80 by 24 also gets Half, and brailleFits has to turn it down.
    EXPECT_EQ(brailleScaleFor(319, 50), BrailleScale::Half);
    EXPECT_EQ(brailleScaleFor(320, 49), BrailleScale::Half);
    EXPECT_EQ(brailleScaleFor(80, 24), BrailleScale::Half);
    EXPECT_EQ(brailleColumns(BrailleScale::Full), 320);
    EXPECT_EQ(brailleColumns(BrailleScale::Half), 160);
}

TEST(BrailleScale, TheHalfScaleIsTheSmallestPictureThatShowsEveryRow)
{
    // Half scale joins pixels only across, so 640 pixels need 160 columns while 200 rows still
    // need 50 lines of four.
    EXPECT_TRUE(brailleFits(160, 50));
    EXPECT_TRUE(brailleFits(320, 60));
    EXPECT_FALSE(brailleFits(159, 50));
    EXPECT_FALSE(brailleFits(160, 49));
    EXPECT_FALSE(brailleFits(80, 24));
    // The size needed comes first and the present size second; the last argument is the unit word
    // put into the sentence.
    EXPECT_EQ(tooSmallLines(160, 50, 80, 24, "caracteres"),
              (std::vector<std::string>{"Terminal pequeno demais para a tela.", "Precisa de 160 x 50 caracteres;",
                                        "tem agora 80 x 24.", "Aumente a janela ou diminua a fonte."}));
}

// Strips the colour changes, leaving the characters with a marker before
// each: "L" for light, "D" for dim.
std::string rowWithColours(const std::string& text)
{
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == '\x1b') {
            // A sequence is taken to run up to the next "m", the end mark of a colour change.
            const std::size_t end = text.find('m', at);
            const std::string sequence = text.substr(at, end - at + 1);
            // Only these two exact sequences leave a marker. Any other, such as the reset at the
            // end of a row, is dropped without trace.
            if (sequence == "\x1b[0;97;40m")
                out += "L";
            else if (sequence == "\x1b[0;90;40m")
                out += "D";
            at = end + 1;
        } else {
            out += text[at++];
        }
    }
    return out;
}

TEST(BrailleRowText, DimCellsAreDrawnInTheDimColourAndTheRowIsWhole)
{
    // Row 1 of the text: a light cell at column 1, a dim cell at column 2,
    // a light cell at column 4; the rest blank.
    const FramePicture picture =
        pictureWith({{2, 4, Shade::Light}, {4, 5, Shade::Dim}, {9, 7, Shade::Light}});
    const std::string text = brailleRowText(picture, BrailleScale::Full, 1);
    // The reset has to be the last four bytes of the row, or the colour would run on into whatever
    // is printed next.
    EXPECT_EQ(text.rfind("\x1b[0m"), text.size() - 4);
    // Row 1 covers y = 4 to 7, so (9, 7) is the bottom right dot of cell 4. Blank cells cause no
    // colour change: the space at column 3 comes while dim is still set, and the "L" follows it.
    // Five cells are spelled out, leaving 315 spaces of the 320.
    const std::string expected = "L " + brailleCharacter(0x01) + "D" + brailleCharacter(0x02) + " L" +
                                 brailleCharacter(0x80) + std::string(315, ' ');
    EXPECT_EQ(rowWithColours(text), expected);
    // Half scale: four pixels across per character, two per dot.
    const std::string half = rowWithColours(brailleRowText(picture, BrailleScale::Half, 1));
    // The same pixels now fall in cells 0, 1 and 2: x = 2 is the right dot of cell 0, x = 4 the
    // left dot of cell 1 and x = 9 the left dot of cell 2, which leaves 157 blanks of 160.
    EXPECT_EQ(half, "L" + brailleCharacter(0x08) + "D" + brailleCharacter(0x02) + "L" + brailleCharacter(0x40) +
                        std::string(157, ' '));
}

// ---- keys ----

struct KeyCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> keys;
};

TEST(TerminalKeys, SequencesBecomeTheKeysPollKeyDelivers)
{
    // Function keys must be consumed whole, since the P in the sequence for F1 would otherwise
    // arrive as a typed letter. Unknown sequences are swallowed up to their final byte, so only
    // the x after the first one remains. The UTF-8 literal is split in two because "a" is a hex
    // digit and would be read as part of the escape before it.
    const std::vector<KeyCase> cases{
        {"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D",
         {extendedKey(scanUp), extendedKey(scanDown), extendedKey(scanRight), extendedKey(scanLeft)}},
        {"arrows in application mode", "\x1bOA\x1bOD", {extendedKey(scanUp), extendedKey(scanLeft)}},
        {"arrows with a modifier", "\x1b[1;5B", {extendedKey(scanDown)}},
        {"home and end, three spellings", "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
         {extendedKey(scanHome), extendedKey(scanEnd), extendedKey(scanHome), extendedKey(scanEnd),
          extendedKey(scanHome), extendedKey(scanEnd), extendedKey(scanHome), extendedKey(scanEnd)}},
        {"page up and down", "\x1b[5~\x1b[6~", {extendedKey(scanPageUp), extendedKey(scanPageDown)}},
        {"CR and LF are both Enter", "\r\n", {"\r", "\r"}},
        {"letters and signs as themselves", "pM+-", {"p", "M", "+", "-"}},
        {"F1 and F3 are no letters", "\x1bOP\x1bOR\x1b[13~", {extendedKey(59), extendedKey(61), extendedKey(61)}},
        {"unknown sequences vanish", "\x1b[200~x\x1b[?1;2c\x1b[>0;95;0c", {"x"}},
        {"Esc before a letter", "\x1bp", {"\x1b", "p"}},
        {"UTF-8 letter is one key", "\xC3\xA7" "a", {"\xC3\xA7", "a"}},
    };
    for (const KeyCase& c : cases) {
        // The decoder carries unfinished bytes from one call to the next, so each case gets its
        // own.
        TerminalKeyDecoder decoder;
        const DecodedKeys decoded = decodeTerminalBytes(decoder, c.bytes);
        EXPECT_EQ(decoded.keys, c.keys) << c.what;
        EXPECT_FALSE(decoded.interrupt) << c.what;
        EXPECT_TRUE(decoder.pending.empty()) << c.what;
    }
}

TEST(TerminalKeys, ASequenceCutByTheEndOfAReadIsCompletedByTheNext)
{
    for (const std::string& sequence : {std::string("\x1b[6~"), std::string("\x1bOB"), std::string("\xE2\x82\xAC")}) {
        // The cut runs from one byte to one short of the end, so both reads get part of the
        // sequence. With a cut of 1, the page down sequence arrives as "a" and Esc, then as "[6~".
        for (std::size_t cut = 1; cut < sequence.size(); ++cut) {
            TerminalKeyDecoder decoder;
            DecodedKeys first = decodeTerminalBytes(decoder, "a" + sequence.substr(0, cut));
            EXPECT_EQ(first.keys, std::vector<std::string>{"a"});
            // The "a" is delivered at once, while the unfinished part waits in the decoder.
            EXPECT_FALSE(decoder.pending.empty());
            DecodedKeys second = decodeTerminalBytes(decoder, sequence.substr(cut));
            TerminalKeyDecoder whole;
            EXPECT_EQ(second.keys, decodeTerminalBytes(whole, sequence).keys) << cut;
            // Comparing with the uncut decoding alone would also pass if both gave no key.
            EXPECT_EQ(second.keys.size(), 1u);
        }
    }
}

TEST(TerminalKeys, WhatStaysPendingIsFlushedAsTyped)
{
    struct FlushCase {
        std::string bytes;
        std::vector<std::string> atOnce;
        std::vector<std::string> flushed;
    };
    // Flushing turns an unfinished escape sequence back into single keys, so a lone Esc press gets
    // through. After two Esc bytes the first is delivered at once and only the second waits. An
    // incomplete UTF-8 letter yields no key and is discarded.
    const std::vector<FlushCase> cases{
        {"\x1b", {}, {"\x1b"}},
        {"\x1b[", {}, {"\x1b", "["}},
        {"\x1bO", {}, {"\x1b", "O"}},
        {"\x1b\x1b", {"\x1b"}, {"\x1b"}},
        {"\xE2\x82", {}, {}},
    };
    for (const FlushCase& c : cases) {
        TerminalKeyDecoder decoder;
        EXPECT_EQ(decodeTerminalBytes(decoder, c.bytes).keys, c.atOnce);
        EXPECT_EQ(flushPendingKeys(decoder).keys, c.flushed);
        EXPECT_TRUE(decoder.pending.empty());
    }
}

TEST(TerminalKeys, CtrlCInterruptsAndKeepsTheKeysBeforeIt)
{
    TerminalKeyDecoder decoder;
    // Byte 3 is what Ctrl-C sends. Decoding stops there: the "m" before it is kept and the "p"
    // after it is not delivered.
    const DecodedKeys decoded = decodeTerminalBytes(decoder, "m\x03p");
    EXPECT_TRUE(decoded.interrupt);
    EXPECT_EQ(decoded.keys, std::vector<std::string>{"m"});
}

TEST(DeviceAttributes, SixelIsAttributeFour)
{
    struct ReplyCase {
        std::string bytes;
        bool answered;
        bool sixel;
        std::string other;
    };
    // Attributes are compared as whole numbers, so 14 and 44 do not count as 4. The reply is cut
    // out of the bytes and what was typed around it stays in order: "p" and CR are joined to
    // "p\r". Without the final "c" there is no answer yet, and every byte is handed back.
    const std::vector<ReplyCase> cases{
        {"\x1b[?63;1;2;4;6;9;15;22c", true, true, ""},
        {"\x1b[?4c", true, true, ""},
        {"\x1b[?1;2c", true, false, ""},
        {"\x1b[?62;14;44c", true, false, ""},
        {"p\x1b[?64;4c\r", true, true, "p\r"},
        {"\x1b[?63;1", false, false, "\x1b[?63;1"},
        {"m", false, false, "m"},
    };
    for (const ReplyCase& c : cases) {
        const DeviceAttributes reply = findDeviceAttributes(c.bytes);
        // Dropping the first byte keeps the Esc of a reply out of the failure message.
        EXPECT_EQ(reply.answered, c.answered) << c.bytes.substr(1);
        EXPECT_EQ(reply.sixel, c.sixel) << c.bytes.substr(1);
        EXPECT_EQ(reply.otherBytes, c.other) << c.bytes.substr(1);
    }
}

// ---- sixel ----

// Paints a sixel image into a map of colour registers, as a terminal would.
struct DecodedSixel {
    int width = 0;
    int height = 0;
    bool squarePixels = false;
    std::map<int, std::array<int, 3>> palette;
    // The value -1 marks a pixel that was never painted. It matches no colour register, so a gap
    // in the image shows up as a mismatch.
    std::vector<int> registers = std::vector<int>(screenWidthPx * screenHeightPx, -1);
};

DecodedSixel decodeSixel(const std::string& image)
{
    DecodedSixel out;
    EXPECT_EQ(image.rfind("\x1bP", 0), 0u);
    EXPECT_EQ(image.substr(image.size() - 2), "\x1b\\");
    // The picture data starts after the "q" that ends the introducer.
    std::size_t at = image.find('q') + 1;
    // Reads digits from the current position and stops on the first byte that is not one, leaving
    // that byte to the caller. With no digits it returns 0.
    auto number = [&] {
        int value = 0;
        while (at < image.size() && image[at] >= '0' && image[at] <= '9')
            value = value * 10 + (image[at++] - '0');
        return value;
    };
    int x = 0;
    int band = 0;
    int colour = 0;
    while (at < image.size() - 2) {
        const char c = image[at];
        // The raster attributes are four numbers, the pixel aspect as two and then width and
        // height. Each step forward skips the quote or a semicolon.
        if (c == '"') {
            ++at;
            const int pan = number();
            ++at;
            const int pad = number();
            ++at;
            out.width = number();
            ++at;
            out.height = number();
            out.squarePixels = pan == pad;
        } else if (c == '#') {
            ++at;
            // A number alone selects a register. When four values follow, the register is also
            // defined, and it stays selected for the data after it.
            colour = number();
            if (image[at] == ';') {
                std::array<int, 4> values{};
                for (int& v : values) {
                    ++at;
                    v = number();
                }
                EXPECT_EQ(values[0], 2); // RGB
                out.palette[colour] = {values[1], values[2], values[3]};
            }
        } else if (c == '$') {
            // Going back to the left within the same band lets another colour be laid over the
            // first; only "-" moves down six rows.
            x = 0;
            ++at;
        } else if (c == '-') {
            x = 0;
            ++band;
            ++at;
        } else {
            // A repeat such as "!10~" paints ten columns from one data byte; without "!" the count
            // is 1.
            int count = 1;
            if (c == '!') {
                ++at;
                count = number();
            }
            // Data bytes start at "?", which is 63 and paints nothing; "~" is 126, giving 63, all
            // six rows. The lowest bit is the top row of the band.
            const int bits = image[at++] - 63;
            EXPECT_GE(bits, 0);
            for (int k = 0; k < count; ++k, ++x) {
                for (int b = 0; b < 6; ++b) {
                    const int y = band * 6 + b;
                    if ((bits >> b) & 1) {
                        // Of the last band, number 33, only rows 198 and 199 exist, so its four
                        // upper bits must be clear.
                        EXPECT_LT(y, screenHeightPx);
                        EXPECT_LT(x, screenWidthPx);
                        // A failed EXPECT does not stop the test, so this check keeps the write
                        // inside the vector.
                        if (y < screenHeightPx && x < screenWidthPx)
                            out.registers[static_cast<std::size_t>(y * screenWidthPx + x)] = colour;
                    }
                }
            }
        }
    }
    return out;
}

TEST(SixelImage, PaintsEveryPixelInTheColourOfItsShade)
{
    // A frame line, a box with a dim corner, pixels in the last band (198,
    // 199) and both edges, and a long light run to bring repeat counts in.
    std::vector<Dot> dots;
    for (int x = 0; x < screenWidthPx; ++x)
        dots.push_back({x, 0, Shade::Light});
    // Row 7 is the second row of band 1. The ten dim and thirty light pixels side by side make two
    // colours share that band.
    for (int x = 100; x < 140; ++x)
        dots.push_back({x, 7, x < 110 ? Shade::Dim : Shade::Light});
    dots.push_back({0, 199, Shade::Light});
    dots.push_back({639, 198, Shade::Dim});
    dots.push_back({321, 101, Shade::Light});
    const FramePicture picture = pictureWith(dots);

    const DecodedSixel image = decodeSixel(sixelImage(picture));
    EXPECT_EQ(image.width, screenWidthPx);
    EXPECT_EQ(image.height, screenHeightPx);
    EXPECT_TRUE(image.squarePixels);
    ASSERT_EQ(image.palette.size(), 3u);
    // The first of the three components stands for the brightness of a register, which is enough
    // to check that the shades rise from Dark to Light.
    const auto grey = [&](SixelColour c) { return image.palette.at(static_cast<int>(c))[0]; };
    EXPECT_LT(grey(SixelColour::Dark), grey(SixelColour::Dim));
    EXPECT_LT(grey(SixelColour::Dim), grey(SixelColour::Light));

    int mismatches = 0;
    for (int y = 0; y < screenHeightPx; ++y) {
        for (int x = 0; x < screenWidthPx; ++x) {
            const Shade shade = shadeAt(picture, x, y);
            // Dark pixels need a register of their own as well, so the image has to paint the
            // background and not just leave it out.
            const SixelColour wanted = shade == Shade::Light ? SixelColour::Light
                                       : shade == Shade::Dim ? SixelColour::Dim
                                                             : SixelColour::Dark;
            // Counting gives one failure at the end, where a check per pixel could report up to
            // 128000.
            if (image.registers[static_cast<std::size_t>(y * screenWidthPx + x)] != static_cast<int>(wanted))
                ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

} // namespace
} // namespace talvoren
