/*
 * Carries out what the test programs share: temporary directories and mounts, runs of the built
 * program, sample data, and checks on stops and pixels. The program is run through a shell command
 * whose two output streams go to files in a TempDir of their own; these are read back into a
 * ProgramRun before that directory is removed. TempDir and SmallMount undo their work in their
 * destructors, so the order in which a test declares them matters.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include "platform/display.h"
#include "platform/interruption.h"
#include "results/results_store.h"

#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace talvoren::testing {

namespace {
// Together with the process id in the name, this keeps apart directories made by several threads
// or by test programs running side by side.
std::atomic<int> tempCounter{0};

// Makes one shell word of any text. A single quote cannot stand inside single quotes, so the word
// is closed, an escaped quote added and the word opened again: it's becomes 'it'\''s'.
std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}
} // namespace

TempDir::TempDir() : TempDir(std::filesystem::temp_directory_path()) {}

TempDir::TempDir(const std::filesystem::path& base)
{
    for (;;) {
        auto candidate = base / ("talvoren-test-" + std::to_string(::getpid()) + "-" + std::to_string(tempCounter++));
        std::error_code error;
        // True only when the directory was newly made. A name left behind by an earlier process
        // with the same id gives false, and the next number is tried.
        if (std::filesystem::create_directory(candidate, error)) {
            path = candidate;
            return;
        }
    }
}

TempDir::~TempDir()
{
    // With an error code, a failed removal is passed over instead of being thrown out of the
    // destructor.
    std::error_code error;
    std::filesystem::remove_all(path, error);
}

SmallMount::SmallMount(const std::filesystem::path& where, const char* options) : point(where)
{
    std::filesystem::create_directory(point);
    // The options go to the shell as they are, while the path is quoted.
    std::string command = "mount -t tmpfs -o " + std::string(options) + " tmpfs " + quoted(point.string()) + " 2>/dev/null";
    mounted = std::system(command.c_str()) == 0;
}

// A mount inside a TempDir must be declared after it, so that it is unmounted first; a directory
// still mounted over cannot be removed.
SmallMount::~SmallMount()
{
    if (mounted)
        std::system(("umount " + quoted(point.string())).c_str());
}

// A file that cannot be opened gives an empty string, just like an empty file.
std::string readFileBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<std::string> namesIn(const std::filesystem::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // The directory iterator promises no order, so sorting makes the result comparable with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

void writeFileBytes(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

ProgramRun runProgram(const std::filesystem::path& dir, const std::string& arguments, const std::string& stdinFile)
{
    return runProgramUnder("", dir, arguments, stdinFile);
}

namespace {

ProgramRun runBinaryUnder(const std::string& prefix, const std::string& binary, const std::filesystem::path& dir,
                          const std::string& arguments, const std::string& stdinFile)
{
    // Kept apart from dir, so that the captured files do not show up among the names a test finds
    // there.
    TempDir captures;
    auto outFile = captures / "stdout";
    auto errFile = captures / "stderr";
    // The prefix and arguments are shell text and go in unquoted. The redirections belong to the
    // command after cd, so a relative stdinFile is looked up from dir.
    std::string command = "cd " + quoted(dir.string()) + " && " + prefix + " " + quoted(binary) + " " + arguments +
                          " <" + quoted(stdinFile) + " >" + quoted(outFile.string()) + " 2>" + quoted(errFile.string());
    int status = std::system(command.c_str());
    ProgramRun run;
    // A signal that ends the shell itself is reported the way a shell reports one that ends its
    // command: signal 9 gives 137 in both cases.
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.standardOutput = readFileBytes(outFile);
    run.standardError = readFileBytes(errFile);
    return run;
}

} // namespace

ProgramRun runProgramUnder(const std::string& prefix, const std::filesystem::path& dir, const std::string& arguments,
                           const std::string& stdinFile)
{
    return runBinaryUnder(prefix, TALVOREN_BINARY, dir, arguments, stdinFile);
}

bool canRunAsNobody()
{
    // Running a trivial command as nobody finds out at once whether both runuser and the user
    // exist.
    return ::geteuid() == 0 && std::system("runuser -u nobody -- true 2>/dev/null") == 0;
}

ProgramRun runProgramAsNobody(const std::filesystem::path& dir, const std::string& arguments)
{
    TempDir bin;
    // Set outright because the umask may have taken away the right of others to enter the
    // directory.
    std::filesystem::permissions(bin.path, std::filesystem::perms(0755));
    const std::filesystem::path copy = bin / "talvoren";
    std::filesystem::copy_file(TALVOREN_BINARY, copy);
    return runBinaryUnder("runuser -u nobody --", copy.string(), dir, arguments, "/dev/null");
}

void rewriteWithTheStoreHere(const std::string& dataFileName, RewriteOptions options)
{
    const StoredResults stored = readStore(openResultsStore(), options.plainRoutes);
    StoreReader store = readerOf(stored);
    rewriteDataFile(dataFileName, options, store);
    releaseInterruptions();
}

std::string siteSevenData()
{
    return crlf("\"COL\" \"Serra\" 1 \"g\"\n"
                "\"SIT\" 7 1,1,1990 -10,0,0 20,0,0 0,0\n"
                "\"MED\" 10 -20 3 \"A,B\"\n");
}

std::size_t countOf(const std::string& text, const std::string& piece)
{
    std::size_t count = 0;
    // Moves on by one character, not by the length of piece: "aa" is found twice in "aaa".
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

std::string keyedCollectionData()
{
    return crlf("\"SIT\" 1200 1,1,1990 -29,30,0 -53,20,0 0,0\n"
                "\"COL\" \"Serra\" 1 \"g\"\n"
                "\"SIT\" 1201 1,1,1990 -29,30,0 -53,20,0 0,0\n"
                "\"MED\" 358.2 -46.2 7.1 \"1201A,1201B\"\n"
                "\"SIT\" 1300 1,1,1990 -29,30,0 -53,20,0 0,0\n");
}

std::string crlf(const std::string& linesWithLineFeeds)
{
    std::string out;
    for (char c : linesWithLineFeeds) {
        if (c == '\n')
            out += "\r\n";
        else
            out += c;
    }
    return out;
}

std::vector<std::string> everyTextOf(std::string_view alphabet, std::size_t longest)
{
    std::vector<std::string> texts = {""};
    // From from up to to lie the texts of the previous length, and each is extended by every
    // letter. For "ab" and longest 2, the empty text gives a and b, and these give aa, ab, ba and
    // bb: 7 texts in all.
    for (std::size_t from = 0, length = 1; length <= longest; ++length) {
        const std::size_t to = texts.size();
        for (std::size_t i = from; i < to; ++i) {
            for (const char c : alphabet)
                texts.push_back(texts[i] + c);
        }
        from = to;
    }
    return texts;
}

std::string crlfLines(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines)
        out += line + "\r\n";
    return out;
}

std::string variedLetters(std::size_t size)
{
    std::string text(size, 'a');
    // Steps of 7 pass through all 26 letters before repeating, and i / 4093 shifts the pattern by
    // one more letter after every 4093 places. So places 0 and 1 hold a and h, and place 4093
    // holds a where the plain pattern would have z.
    for (std::size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>('a' + (i * 7 + i / 4093) % 26);
    return text;
}

// Other exceptions pass through to the test. A call that returns is recorded as a failure without
// ending the test, so the caller then goes on with a default RunStop.
RunStop stopOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const RunStop& stop) {
        return stop;
    }
    ADD_FAILURE() << "the call did not stop the run";
    return RunStop{};
}

// Gives the same kind of set as smallTextPicture, so a drawn screen and an expected picture can be
// compared directly.
PixelSet litPixels(const Display& display)
{
    PixelSet lit;
    for (int y = 0; y < screenHeightPx; ++y)
        for (int x = 0; x < screenWidthPx; ++x)
            if (pixelAt(display, x, y))
                lit.insert({x, y});
    return lit;
}

void preloadFileCallHooks()
{
    ::setenv("LD_PRELOAD", TALVOREN_FILE_CALL_HOOKS, 1);
    // A sanitized program wants its own runtime loaded first; the hooks are
    // built without it.
    const char* asan = std::getenv("ASAN_OPTIONS");
    ::setenv("ASAN_OPTIONS", (std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0").c_str(), 1);
}

bool commandsInstalled(const std::vector<std::string>& commands)
{
    for (const std::string& command : commands) {
        // The lookup is done by the shell itself, so it needs no further program. The name goes in
        // unquoted and must be a plain word.
        const std::string lookUp = "command -v " + command + " >/dev/null 2>&1";
        if (std::system(lookUp.c_str()) != 0)
            return false;
    }
    return true;
}

std::string needsPackages(const std::vector<std::string>& packages)
{
    std::string reason = "needs the packages:";
    for (const std::string& package : packages)
        reason += " " + package;
    return reason;
}

std::string testDataPath(const std::string& relative) { return std::string(TALVOREN_TEST_DATA) + "/" + relative; }
std::string examplesPath(const std::string& relative) { return std::string(TALVOREN_EXAMPLES) + "/" + relative; }

} // namespace talvoren::testing
