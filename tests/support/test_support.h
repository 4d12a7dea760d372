#pragma once
// Helpers shared by the test programs.

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "finish/rewrite.h"
#include "platform/run_stop.h"
#include "test_routines.h"

namespace talvoren {
struct Display;
}

namespace talvoren::testing {

// A fresh empty directory under the system's temporary directory, removed
// when the object goes out of scope.
struct TempDir {
    TempDir();
    explicit TempDir(const std::filesystem::path& base); // made under base instead
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::filesystem::path path;
    std::filesystem::path operator/(const std::string& name) const { return path / name; }
};

// A small tmpfs mounted over a new directory for the length of a test, and
// unmounted at its end. Root writes through permission bits, so only a full
// or read-only mount makes a write fail on these machines; mounted is false
// where no mount can be made (no root).
struct SmallMount {
    SmallMount(const std::filesystem::path& where, const char* options);
    ~SmallMount();
    SmallMount(const SmallMount&) = delete;
    SmallMount& operator=(const SmallMount&) = delete;
    std::filesystem::path point;
    bool mounted = false;
};

std::string readFileBytes(const std::filesystem::path& file);
// The names in a directory, sorted.
std::vector<std::string> namesIn(const std::filesystem::path& dir);
void writeFileBytes(const std::filesystem::path& file, const std::string& bytes);

// Runs the built talvoren program in directory dir with the given arguments
// (each one shell-quoted), standard input from /dev/null unless stdinFile is
// given; returns the exit status and fills the captured outputs.
struct ProgramRun {
    int exitStatus = -1;
    std::string standardOutput;
    std::string standardError;
};
ProgramRun runProgram(const std::filesystem::path& dir, const std::string& arguments,
                      const std::string& stdinFile = "/dev/null");
// The same with a command put in front of the program, given as shell text
// ("runuser -u nobody --", "env -u DISPLAY setsid -w").
ProgramRun runProgramUnder(const std::string& prefix, const std::filesystem::path& dir, const std::string& arguments,
                           const std::string& stdinFile = "/dev/null");
// Whether runProgramAsNobody can run: root, with runuser and the user nobody.
bool canRunAsNobody();
// The program run as the user nobody. The build tree may lie where that user
// cannot reach (a checkout in a private temporary directory), so nobody runs
// a copy of the program from a directory every user may enter.
ProgramRun runProgramAsNobody(const std::filesystem::path& dir, const std::string& arguments);

// Text with "\n" line ends turned into the CR LF of the data-file format.
std::string crlf(const std::string& linesWithLineFeeds);
// The lines, each ended by CR LF.
std::string crlfLines(const std::vector<std::string>& lines);
// How many times text holds piece, overlapping ones included.
std::size_t countOf(const std::string& text, const std::string& piece);
// Every text of 0 to longest characters drawn from alphabet, shortest first.
std::vector<std::string> everyTextOf(std::string_view alphabet, std::size_t longest);

// A small data file of one collection, site 7 and one site mean, and the
// store line of one result saved for it: the fixture of the whole-program
// tests of files that a run must leave alone.
inline constexpr const char* siteSevenStoreLine = " 7    10.0  20.0   3.0  30.0  40.0   4.0  \"01\"\r\n";
std::string siteSevenData();
// A data file of one collection keyed 1200 (the SIT record before its COL
// record) with one site mean, and site 1300 after it: ENTER M G saves a
// result that a finish inserts after SIT 1200.
std::string keyedCollectionData();

// rewriteDataFile with the results of the store in the current directory,
// read once; which of them were written is not kept, so the interruptions
// it holds from its rename on are let go at once.
void rewriteWithTheStoreHere(const std::string& dataFileName, RewriteOptions options);

// Letters that differ from place to place, so that a piece of a long text
// written twice, out of order or not at all shows.
std::string variedLetters(std::size_t size);

// The stop a call ends with; fails the test when the call returns normally.
RunStop stopOf(const std::function<void()>& call);

using Pixel = std::pair<int, int>;
using PixelSet = std::set<Pixel>;
// Every lit pixel of the screen, as (x, y).
PixelSet litPixels(const Display& display);

// In a child forked to run the program: preloads the file-call hooks
// (support/file_call_hooks.cpp) into it, its settings to be added by the
// caller.
void preloadFileCallHooks();

// Whether every one of the commands is on PATH.
bool commandsInstalled(const std::vector<std::string>& commands);
// The reason a test gives when it skips for want of installed packages: the
// Debian packages one after the other behind "needs the packages: ", so that
// scripts/test-all can tell one that scripts/install-deps brings (whose lack
// is a fault of the machine or the test) from one that it does not.
std::string needsPackages(const std::vector<std::string>& packages);

std::string testDataPath(const std::string& relative);
std::string examplesPath(const std::string& relative);

} // namespace talvoren::testing
