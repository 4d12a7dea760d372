// The live presenters in the whole program: the window under Xvfb, the
// sixel image in xterm under Xvfb and the braille view in tmux, each read
// back and compared with the headless screenshot of the same keys. Skipped
// where the X server, the terminals or the X tools are not installed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/png_writer.h"
#include "platform/terminal_picture.h"
#include "test_support.h"

namespace talvoren {
namespace {

using testing::readFileBytes;
using testing::TempDir;
using testing::writeFileBytes;

// Runs the whole program, for the live views through shell scripts that take keys and captures as
// a list of steps. Where a picture is checked, a headless run first gives the reference screen;
// the capture is then turned into shades or braille cells, and the places that disagree are
// counted. The scripted tests use two directories: dir holds the program's working files, out
// holds the captures, the exit status and standard error. A script's own result is asserted before
// anything it left is read.
const std::string scripts = testing::testDataPath("platform/scripts/");
const std::string dataFile = "tres_polos.dat";

// Each test works on its own copy, so a program that rewrites its data file cannot change the
// fixture for other tests.
void copyFixture(const TempDir& dir, const std::string& name)
{
    std::filesystem::copy_file(testing::testDataPath("platform/data/" + name), dir / name);
}

// std::system returns a wait status, from which the exit code must be extracted. A shell ended by
// a signal gives -1, which no exit code equals, so a check against 0 fails.
int runScript(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The exit status of the program itself, which the script leaves in a file; runScript returns only
// the script's own. An empty text gives -1, because std::stoi would throw on it.
int statusIn(const TempDir& out)
{
    const std::string text = readFileBytes(out / "status");
    return text.empty() ? -1 : std::stoi(text);
}

// The headless run's screen at each SNAP of the script.
ScreenPixels headlessScreen(const TempDir& dir, const std::string& keys, const std::string& snapName)
{
    // The pictures named by SNAP land in dir, so a caller can read further ones from the same run,
    // as the first window test does with b.png. The keys must include a SNAP of snapName.
    writeFileBytes(dir / "keys.txt", keys);
    const auto run = testing::runProgram(dir.path, "--display=headless --keys=keys.txt " + dataFile);
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    return readScreenPng((dir / snapName).string());
}

// Pixels are packed eight to a byte with the leftmost in the highest bit: pixel (9, 1) is in byte
// screenRowBytes + 1, shifted down by 6. The coordinates are not checked and must lie on the
// screen.
bool lit(const ScreenPixels& pixels, int x, int y)
{
    return (pixels[static_cast<std::size_t>(y * screenRowBytes + x / 8)] >> (7 - x % 8)) & 1;
}

// An image as raw bytes, three per pixel, row after row without padding, so pixel (x, y) starts at
// (y * width + x) * 3.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::string rgb;
    // The mean of the three channels, rounded down. The casts matter where char is signed: a byte
    // of 0xFF would otherwise count as -1.
    int grey(int x, int y) const
    {
        const auto at = static_cast<std::size_t>((y * width + x) * 3);
        return (static_cast<unsigned char>(rgb[at]) + static_cast<unsigned char>(rgb[at + 1]) +
                static_cast<unsigned char>(rgb[at + 2])) / 3;
    }
};

// Reads the two files kept for a capture, the text with width and height and the raw pixels. A
// length that does not match the size is recorded as a failure, but the shot is still returned.
Screenshot readShot(const TempDir& out, const std::string& name)
{
    Screenshot shot;
    std::istringstream size(readFileBytes(out / (name + ".size")));
    size >> shot.width >> shot.height;
    shot.rgb = readFileBytes(out / (name + ".rgb"));
    EXPECT_EQ(shot.rgb.size(), static_cast<std::size_t>(shot.width * shot.height * 3)) << name;
    return shot;
}

// Ranges instead of exact colours: 0 to 63 is dark, 64 to 179 dim, and 180 upwards light.
Shade shadeOfGrey(int grey) { return grey < 64 ? Shade::Dark : grey < 180 ? Shade::Dim : Shade::Light; }

// Totals of one pass over the screen. The dim range starts inverted, so the first dim pixel sets
// both ends; if there is none, dimBottom stays below dimTop.
struct Comparison {
    int mismatches = 0;  // light where the headless screen is dark, or dark where it is lit
    int dimPixels = 0;   // afterglow only: must be dark on the headless screen
    int dimTop = screenHeightPx;
    int dimBottom = -1;
};

// shadeAt(x, y) gives the live view's shade of screen pixel (x, y).
template <typename ShadeAt> Comparison compare(const ScreenPixels& headless, ShadeAt shadeAt)
{
    Comparison result;
    for (int y = 0; y < screenHeightPx; ++y) {
        for (int x = 0; x < screenWidthPx; ++x) {
            const Shade shade = shadeAt(x, y);
            if (shade == Shade::Dim) {
                ++result.dimPixels;
                result.dimTop = std::min(result.dimTop, y);
                result.dimBottom = std::max(result.dimBottom, y);
            }
            // Dim counts as not light: it agrees with a dark headless pixel and is a mismatch on a
            // lit one.
            if ((shade == Shade::Light) != lit(headless, x, y))
                ++result.mismatches;
        }
    }
    return result;
}

// ---- the window ----

TEST(WindowPresenterLive, ShowsTheHeadlessScreenScaledWithTheCursorAtTheCurrentEntry)
{
    if (!testing::commandsInstalled({"Xvfb", "xdotool", "import", "convert"}))
        GTEST_SKIP() << testing::needsPackages({"xvfb", "xdotool", "imagemagick"});
    TempDir dir;
    TempDir out;
    copyFixture(dir, dataFile);
    // One headless run gives both references, a.png before the Down key and b.png after it, in the
    // order of the two shots in the live run.
    const ScreenPixels first = headlessScreen(dir, "SNAP a.png DOWN SNAP b.png F", "a.png");
    const ScreenPixels second = readScreenPng((dir / "b.png").string());

    ASSERT_EQ(runScript(scripts + "xvfb_session.sh window " TALVOREN_BINARY " " + dir.path.string() + " " +
                        out.path.string() + " " + dataFile + " shot:a key:Down shot:b key:f"),
              0)
        << readFileBytes(out / "stderr");
    EXPECT_EQ(statusIn(out), 0) << readFileBytes(out / "stderr");

    std::vector<Comparison> seen;
    for (const auto& [name, headless] : {std::pair{"a", first}, std::pair{"b", second}}) {
        const Screenshot shot = readShot(out, name);
        // Sampling below assumes this exact size: 640 by 200 screen pixels, each 2 wide and 4.8
        // high, make 1280 by 960.
        ASSERT_EQ(shot.width, 1280);
        ASSERT_EQ(shot.height, 960);
        // The centre of each screen pixel's 2 by 4.8 block.
        const Comparison c = compare(headless, [&](int x, int y) {
            // The row is (y + 0.5) * 4.8 in whole numbers: y = 0 gives row 2, y = 1 gives 7, and y
            // = 199 gives 957, still inside the window.
            return shadeOfGrey(shot.grey(2 * x + 1, (y * 48 + 24) / 10));
        });
        EXPECT_EQ(c.mismatches, 0) << name;
        EXPECT_GT(c.dimPixels, 0) << name << ": the cursor is not seen";
        EXPECT_LE(c.dimBottom - c.dimTop, 8) << name << ": the afterglow is more than one text row";
        seen.push_back(c);
    }
    // Entry 0 is the shot before the Down key and entry 1 the one after it. The assertions in the
    // loop end the test early, so both entries exist here.
    EXPECT_GT(seen[1].dimTop, seen[0].dimTop) << "the cursor did not move down with the entry";
}

TEST(WindowPresenterLive, ClosingOrDestroyingTheWindowInterruptsWithoutRewriting)
{
    if (!testing::commandsInstalled({"Xvfb", "xdotool", "import", "convert", "cc"}) ||
        !std::filesystem::exists("/usr/include/X11/Xlib.h"))
        GTEST_SKIP() << testing::needsPackages({"xvfb", "xdotool", "imagemagick", "build-essential", "libx11-dev"});
    // "close" is the window manager's close button; "destroy" another
    // client destroying the window, after which every request about it fails.
    for (const char* ending : {"close", "destroy"}) {
        TempDir dir;
        TempDir out;
        copyFixture(dir, dataFile);
        // Taken before the run, so that the file can be compared byte for byte after the
        // interruption.
        const std::string original = readFileBytes(dir / dataFile);
        ASSERT_EQ(runScript(scripts + "xvfb_session.sh window " TALVOREN_BINARY " " + dir.path.string() + " " +
                            out.path.string() + " " + dataFile + " key:Return key:m key:g " + ending),
                  0)
            << ending;
        // By shell custom 130 is 128 plus signal 2, SIGINT. Losing the window thus ends the run
        // just as Ctrl-C does, with the same message.
        EXPECT_EQ(statusIn(out), 130) << ending;
        EXPECT_EQ(readFileBytes(out / "stderr"), "Interrompido pelo usuário\n") << ending;
        EXPECT_EQ(readFileBytes(dir / dataFile), original) << ending;
        EXPECT_FALSE(readFileBytes(dir / "TALVOREN.$$1").empty()) << ending << ": the saved result is kept for the next run";
    }
}

TEST(WindowPresenterLive, TheTitleIsUtf8AndTheWindowAsksForTheSizeThatKeepsEveryColumn)
{
    if (!testing::commandsInstalled({"Xvfb", "xdotool", "xprop", "import", "convert"}))
        GTEST_SKIP() << testing::needsPackages({"xvfb", "xdotool", "x11-utils", "imagemagick"});
    TempDir dir;
    TempDir out;
    // The two bytes are á in UTF-8, so a title handled as a single-byte encoding would not match
    // below.
    const std::string name = "paran\xC3\xA1.dat";
    std::filesystem::copy_file(testing::testDataPath("platform/data/" + dataFile), dir / name);
    // Without a runtime directory the display libraries complain on standard
    // error; none of it may reach the user.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Copied, because the pointer from getenv need not stay valid once the variable is unset.
    const std::string kept = runtime ? runtime : "";
    ::unsetenv("XDG_RUNTIME_DIR");
    // The result is kept and asserted only after the environment is restored: a failing assertion
    // leaves the test at once, and the variable would stay unset for later tests.
    const int script = runScript(scripts + "xvfb_session.sh window " TALVOREN_BINARY " " + dir.path.string() + " " +
                                 out.path.string() + " " + name + " props key:f");
    if (runtime)
        ::setenv("XDG_RUNTIME_DIR", kept.c_str(), 1);
    ASSERT_EQ(script, 0) << readFileBytes(out / "stderr");
    EXPECT_EQ(statusIn(out), 0);
    EXPECT_EQ(readFileBytes(out / "stderr"), "");
    const std::string props = readFileBytes(out / "props.txt");
    EXPECT_NE(props.find("_NET_WM_NAME(UTF8_STRING) = \"TALVOREN \xE2\x80\x94 paran\xC3\xA1.dat\""), std::string::npos)
        << props;
    // At 640 wide each screen column still has one window column; anything narrower would have to
    // drop some.
    EXPECT_NE(props.find("program specified minimum size: 640 by 480"), std::string::npos) << props;
}

TEST(WindowPresenterLive, StartUpNoticesComeInABoxBeforeTheFirstCollection)
{
    if (!testing::commandsInstalled({"Xvfb", "xdotool", "xwininfo", "import", "convert"}))
        GTEST_SKIP() << testing::needsPackages({"xvfb", "xdotool", "x11-utils", "imagemagick"});
    TempDir dir;
    TempDir out;
    copyFixture(dir, dataFile);
    // The reference is made before the saved result is planted below, so it shows a run without
    // any notice.
    const ScreenPixels headless = headlessScreen(dir, "SNAP a.png F", "a.png");
    // A result left by an interrupted run is what the notice is about.
    writeFileBytes(dir / "TALVOREN.$$1", " 0  10.0  20.0   3.0  10.0  20.0   3.0  \"01\"\r\n");
    // The step box:Return comes first because the notice waits for an answer; only then can shot:a
    // find the collection on screen.
    ASSERT_EQ(runScript(scripts + "xvfb_session.sh window " TALVOREN_BINARY " " + dir.path.string() + " " +
                        out.path.string() + " " + dataFile + " box:Return shot:a key:f"),
              0)
        << readFileBytes(out / "stderr");
    EXPECT_EQ(statusIn(out), 0) << readFileBytes(out / "stderr");
    EXPECT_NE(readFileBytes(out / "stderr").find("Aviso: TALVOREN.$$1 já contém 1 resultado salvo"), std::string::npos)
        << "the notice still goes to standard error";

    const Screenshot box = readShot(out, "box");
    EXPECT_GT(box.width, 100);
    EXPECT_LE(box.width, 1000) << "the notice is broken into lines";
    // Under the box the window holds no picture yet: the collection comes
    // after the box is answered.
    const Screenshot under = readShot(out, "under-box");
    // Counts pixels that are not dark, with the same limit of 64 as shadeOfGrey, so dim ones are
    // caught as well.
    int lit = 0;
    for (int y = 0; y < under.height; ++y)
        for (int x = 0; x < under.width; ++x)
            lit += under.grey(x, y) >= 64;
    EXPECT_EQ(lit, 0);
    // Then the screen is the one the run would show without the notice.
    const Screenshot after = readShot(out, "a");
    ASSERT_EQ(after.width, 1280);
    ASSERT_EQ(after.height, 960);
    const Comparison c =
        compare(headless, [&](int x, int y) { return shadeOfGrey(after.grey(2 * x + 1, (y * 48 + 24) / 10)); });
    EXPECT_EQ(c.mismatches, 0);
}

TEST(WindowPresenterLive, TheLibrariesWordsNeverReachTheUser)
{
    // A display named but not there, and a Wayland one too: the libraries
    // that look for them print their own complaints.
    TempDir dir;
    // The command below changes into this directory, so the data file can be given by its bare
    // name.
    copyFixture(dir, dataFile);
    // Under the sanitizers the display libraries' own allocations, kept for
    // the life of the process, are not the program's leaks.
    const std::string environment = "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" "
                                    "env -u XDG_RUNTIME_DIR DISPLAY=:77 WAYLAND_DISPLAY=talvoren-nada ";
    // Setting the variables through env limits them to the program and leaves the test's own
    // environment alone. Standard error goes to a file of its own, so that everything written
    // there can be counted.
    const int status = runScript("cd " + dir.path.string() + " && " + environment + TALVOREN_BINARY +
                                 " --display=window " + dataFile + " </dev/null >" + (dir / "out").string() + " 2>" +
                                 (dir / "err").string());
    EXPECT_EQ(status, 2);
    const std::string message = readFileBytes(dir / "err");
    // Exactly one line may appear, the program's own refusal; any complaint on a further line
    // makes the count wrong.
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_EQ(message.find("XDG_RUNTIME_DIR"), std::string::npos) << message;
    EXPECT_EQ(message.find("error:"), std::string::npos) << message;
}

// ---- sixel in xterm ----

TEST(TerminalPresenterLive, SixelImageInXtermIsTheHeadlessScreenPixelForPixel)
{
    if (!testing::commandsInstalled({"Xvfb", "xdotool", "import", "convert", "xterm"}))
        GTEST_SKIP() << testing::needsPackages({"xvfb", "xdotool", "imagemagick", "xterm"});
    TempDir dir;
    TempDir out;
    copyFixture(dir, dataFile);
    // DOWN comes before SNAP because the live run also presses Down before its shot; otherwise the
    // two screens would show different entries.
    const ScreenPixels headless = headlessScreen(dir, "DOWN SNAP b.png F", "b.png");
    ASSERT_EQ(runScript(scripts + "xvfb_session.sh xterm " TALVOREN_BINARY " " + dir.path.string() + " " +
                        out.path.string() + " " + dataFile + " key:Down shot:root key:f"),
              0);
    EXPECT_EQ(statusIn(out), 0) << readFileBytes(out / "stderr");

    // The image is what differs from xterm's ground colour.
    const Screenshot shot = readShot(out, "root");
    // The box starts inside out, so the first image pixel sets all four sides. If nothing is
    // found, the width stays wrong and the size check below stops the test.
    int left = shot.width, top = shot.height, right = -1, bottom = -1;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const auto at = static_cast<std::size_t>((y * shot.width + x) * 3);
            const bool ground = shot.rgb.compare(at, 3, "\x20\x40\x80") == 0;
            // Black around the terminal is not part of the image either. Each edge of the image
            // must hold some pixel that is neither this black nor the ground colour, or the box
            // comes out too small.
            const bool outsideXterm = shot.grey(x, y) == 0 && shot.rgb[at + 2] == 0;
            if (ground || outsideXterm)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // One image pixel per screen pixel is required, and the comparison then reads from the box's
    // corner without scaling. Both assertions also keep those reads inside the shot.
    ASSERT_EQ(right - left + 1, screenWidthPx);
    ASSERT_EQ(bottom - top + 1, screenHeightPx);
    const Comparison c = compare(headless, [&](int x, int y) { return shadeOfGrey(shot.grey(left + x, top + y)); });
    EXPECT_EQ(c.mismatches, 0);
    EXPECT_GT(c.dimPixels, 0) << "the cursor is not seen";
}

// ---- braille in tmux ----

struct PaneCell {
    // One character as its UTF-8 bytes, so a braille cell holds three bytes.
    std::string text;
    bool dim = false;
};

// The cells of a capture-pane -e dump, with the colour each was drawn in.
std::vector<std::vector<PaneCell>> paneCells(const std::string& dump)
{
    // Begins with one open row, and each newline opens another, so a dump that ends in a newline
    // leaves an empty row at the end.
    std::vector<std::vector<PaneCell>> rows(1);
    // A colour holds until the next sequence changes it, across cells and line ends, so this lives
    // outside the loop.
    bool dim = false;
    for (std::size_t at = 0; at < dump.size();) {
        const char c = dump[at];
        if (c == '\x1b') {
            const std::size_t end = dump.find('m', at);
            // Skips the escape and the bracket and stops before the m: the sequence ESC [ 90 m
            // leaves "90". Colour 90 is bright black, the dim one; 97 is bright white, and an
            // empty sequence or 0 resets. Other sequences leave the shade as it was.
            const std::string sgr = dump.substr(at + 2, end - at - 2);
            if (sgr.find("90") != std::string::npos)
                dim = true;
            else if (sgr.find("97") != std::string::npos || sgr.empty() || sgr == "0")
                dim = false;
            at = end + 1;
        } else if (c == '\n') {
            rows.emplace_back();
            ++at;
        } else {
            // Braille characters, U+2800 to U+28FF, take three bytes in UTF-8 with a first byte of
            // 0xE2. Bytes below 0xE0 are taken as a cell each.
            const std::size_t length = (static_cast<unsigned char>(c) >= 0xE0) ? 3 : 1;
            rows.back().push_back({dump.substr(at, length), dim});
            at += length;
        }
    }
    return rows;
}

// Dim cells are counted apart, because they are expected at the cursor and are wrong only where
// the headless screen has something lit.
struct BrailleComparison {
    int wrongCells = 0;
    int dimCells = 0;
};

// The pane's braille cells against the headless screen's pixels.
BrailleComparison compareBraille(const std::string& dump, const ScreenPixels& headless, BrailleScale scale)
{
    // Only the lit pixels are filled in, so the expected dots below come from the headless screen
    // alone.
    FramePicture expected;
    expected.lit = headless;
    const auto rows = paneCells(dump);
    BrailleComparison result;
    EXPECT_GE(rows.size(), static_cast<std::size_t>(brailleRows));
    // Also bounded by the rows present: too few are reported above, and the loop must not read
    // past them.
    for (int row = 0; row < brailleRows && static_cast<std::size_t>(row) < rows.size(); ++row) {
        for (int column = 0; column < brailleColumns(scale); ++column) {
            const auto& line = rows[static_cast<std::size_t>(row)];
            // A row that ends before the picture does is read as blanks, so missing dots count as
            // wrong cells instead of reading past its end.
            const PaneCell cell = static_cast<std::size_t>(column) < line.size()
                                      ? line[static_cast<std::size_t>(column)]
                                      : PaneCell{" ", false};
            const std::uint8_t headlessDots = brailleCell(expected, scale, column, row).dots;
            if (cell.dim && cell.text != " ") {
                ++result.dimCells; // lit only in between: nothing of it is lit at the end of a pass
                result.wrongCells += headlessDots != 0;
            } else {
                // Every dot must agree here, since the whole character is compared.
                result.wrongCells += cell.text != brailleCharacter(headlessDots);
            }
        }
    }
    return result;
}

TEST(TerminalPresenterLive, BrailleInTmuxShowsTheHeadlessPixelsAndTheCursorDim)
{
    if (!testing::commandsInstalled({"tmux"}))
        GTEST_SKIP() << testing::needsPackages({"tmux"});
    struct Case {
        int columns;
        BrailleScale scale;
    };
    // A braille cell is two dots wide and four high, so 640 by 200 pixels need 320 by 50 cells at
    // full scale and 160 columns at half. With 200 columns full scale does not fit, so half is
    // expected.
    for (const Case& size : {Case{320, BrailleScale::Full}, Case{200, BrailleScale::Half}, Case{160, BrailleScale::Half}}) {
        TempDir dir;
        TempDir out;
        copyFixture(dir, dataFile);
        const ScreenPixels headless = headlessScreen(dir, "DOWN SNAP b.png F", "b.png");
        ASSERT_EQ(runScript(scripts + "tmux_session.sh " + std::to_string(size.columns) + " 50 " TALVOREN_BINARY " " +
                            dir.path.string() + " " + out.path.string() + " " + dataFile +
                            " key:Down capture:screen key:f"),
                  0);
        EXPECT_EQ(statusIn(out), 0) << readFileBytes(out / "stderr");
        const BrailleComparison c = compareBraille(readFileBytes(out / "screen.txt"), headless, size.scale);
        EXPECT_EQ(c.wrongCells, 0) << size.columns;
        EXPECT_GT(c.dimCells, 0) << size.columns << ": the cursor is not seen";
    }
}

TEST(TerminalPresenterLive, ATooSmallTerminalSaysHowLargeItMustBeAndDrawsWhenResized)
{
    if (!testing::commandsInstalled({"tmux"}))
        GTEST_SKIP() << testing::needsPackages({"tmux"});
    TempDir dir;
    TempDir out;
    copyFixture(dir, dataFile);
    // The reference includes the Down key, which the live run gets while its terminal is still too
    // small. The last capture therefore also shows that keys work while nothing can be drawn.
    const ScreenPixels headless = headlessScreen(dir, "DOWN SNAP b.png F", "b.png");
    // One column short at 159 x 50, then one row short at 200 x 49, and at last 160 x 50, which
    // just fits. Each capture must follow its resize, as the expected texts quote the size at that
    // moment.
    ASSERT_EQ(runScript(scripts + "tmux_session.sh 159 50 " TALVOREN_BINARY " " + dir.path.string() + " " +
                        out.path.string() + " " + dataFile +
                        " capture:narrow resize:200x49 capture:short key:Down resize:160x50 capture:fits key:f"),
              0);
    EXPECT_EQ(statusIn(out), 0) << readFileBytes(out / "stderr");
    for (const auto& [name, now] : {std::pair{"narrow", "159 x 50"}, std::pair{"short", "200 x 49"}}) {
        const std::string pane = readFileBytes(out / (std::string(name) + ".txt"));
        EXPECT_NE(pane.find("Precisa de 160 x 50 caracteres"), std::string::npos) << pane;
        EXPECT_NE(pane.find(std::string("tem agora ") + now), std::string::npos) << pane;
        // Starts at 1 because a cell without dots shows no part of a picture. The assertion stops
        // at the first braille character found.
        for (int dots = 1; dots < 256; ++dots)
            ASSERT_EQ(pane.find(brailleCharacter(static_cast<std::uint8_t>(dots))), std::string::npos)
                << name << ": a cut picture is drawn";
    }
    const std::string fits = readFileBytes(out / "fits.txt");
    EXPECT_EQ(fits.find("Precisa de"), std::string::npos) << "the message stays after the resize";
    // The drawn picture must be complete after the resize, not just free of the message.
    EXPECT_EQ(compareBraille(fits, headless, BrailleScale::Half).wrongCells, 0);
}

TEST(TerminalPresenterLive, TerminalSettingsComeBackOnEveryWayOut)
{
    if (!testing::commandsInstalled({"tmux"}))
        GTEST_SKIP() << testing::needsPackages({"tmux"});
    // One way out of the program: the data file to open, the keys to send, and the exit status
    // that must follow.
    struct Case {
        const char* what;
        const char* fixture;
        const char* keys;
        int status;
    };
    // The three ways are a normal end, an interruption with status 130, and an error with status 1
    // that comes without any key being sent.
    const std::vector<Case> cases{
        {"finish with F", "tres_polos.dat", "key:f", 0},
        {"Ctrl-C", "tres_polos.dat", "key:C-c", 130},
        {"a read past the end of the data", "registro_cortado.dat", "", 1},
    };
    for (const Case& c : cases) {
        TempDir dir;
        TempDir out;
        copyFixture(dir, c.fixture);
        const std::string original = readFileBytes(dir / c.fixture);
        ASSERT_EQ(runScript(scripts + "tmux_session.sh 320 50 " TALVOREN_BINARY " " + dir.path.string() + " " +
                            out.path.string() + " " + c.fixture + " " + c.keys),
                  0);
        EXPECT_EQ(statusIn(out), c.status) << c.what << ": " << readFileBytes(out / "stderr");
        // Guards the comparison below: two empty files would be equal and prove nothing.
        EXPECT_FALSE(readFileBytes(out / "stty-before").empty()) << c.what;
        EXPECT_EQ(readFileBytes(out / "stty-after"), readFileBytes(out / "stty-before")) << c.what;
        // No way out may alter the data file, not even the normal one, since no key here changes
        // an entry.
        EXPECT_EQ(readFileBytes(dir / c.fixture), original) << c.what;
    }
}

// ---- no screen at all ----

TEST(PresenterChoiceLive, AutoWithoutDisplayOrTerminalEndsWithStatus2)
{
    TempDir dir;
    copyFixture(dir, dataFile);
    const std::string original = readFileBytes(dir / dataFile);
    // The child inherits this environment: no display server to ask.
    const char* display = std::getenv("DISPLAY");
    // Copied before the variable is unset, because the pointer from getenv may not outlive that.
    const std::string kept = display ? display : "";
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    // The outcome is stored first and checked only after DISPLAY is back, so a failing check
    // cannot disturb later tests.
    const auto run = testing::runProgram(dir.path, dataFile);
    if (display)
        ::setenv("DISPLAY", kept.c_str(), 1);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.standardError.find("--keys"), std::string::npos) << run.standardError;
    EXPECT_NE(run.standardError.find("terminal"), std::string::npos) << run.standardError;
    // The refusal must point to --keys, but not offer headless by itself, which would have no keys
    // to run on.
    EXPECT_EQ(run.standardError.find("--display=headless"), std::string::npos) << run.standardError;
    EXPECT_EQ(readFileBytes(dir / dataFile), original);
}

} // namespace
} // namespace talvoren
