/*
 * Turns a key script, from a file or standard input, into the steps that a run without a keyboard
 * replays. readKeyScript collects the whole text under a size limit; parseKeyScript then draws
 * tokens from nextToken and maps them through keyStep, so a malformed script stops the run before
 * any step is used. Snapshot names go to a list of their own, which a consumer must advance once
 * per snapshot step. keyOfStep later turns a step into the key string.
 */
#include "platform/key_script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/display.h"
#include "platform/descriptor.h"
#include "platform/file_errors.h"
#include "platform/run_stop.h"

namespace talvoren {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Walks the script's text a token at a time, counting its lines.
struct TokenReader {
    // A view, not a copy: the tokens point into this text, which must outlive them.
    std::string_view text;
    std::size_t at = 0;
    int line = 1; // the line of the last token read
};

// The next token, or an empty view when the text has no more.
std::string_view nextToken(TokenReader& reader)
{
    const std::string_view text = reader.text;
    std::size_t& i = reader.at;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            ++reader.line;
            ++i;
        } else if (isBlank(c)) {
            ++i;
        } else if (c == '#') {
            // Stops on the line end without taking it, so that the outer loop counts it.
            while (i < text.size() && text[i] != '\n')
                ++i;
        } else {
            const std::size_t start = i;
            // A '#' ends a token even without a blank before it: "UP#x" gives UP. The same holds
            // for file names, which can contain neither blanks nor '#'.
            while (i < text.size() && !isBlank(text[i]) && text[i] != '#')
                ++i;
            return text.substr(start, i - start);
        }
    }
    return {};
}

struct NamedKey {
    std::string_view name;
    KeyStep step;
};

constexpr KeyStep extendedStep(int scanCode) { return {KeyStepKind::ExtendedKey, static_cast<std::uint8_t>(scanCode)}; }

constexpr std::array<NamedKey, 11> namedKeys{{
    {"UP", extendedStep(scanUp)},
    {"DOWN", extendedStep(scanDown)},
    {"LEFT", extendedStep(scanLeft)},
    {"RIGHT", extendedStep(scanRight)},
    {"HOME", extendedStep(scanHome)},
    {"END", extendedStep(scanEnd)},
    {"PGUP", extendedStep(scanPageUp)},
    {"PGDN", extendedStep(scanPageDown)},
    {"ENTER", {KeyStepKind::Character, '\r'}},
    {"ESC", {KeyStepKind::Character, 0x1b}},
    {"IDLE", {KeyStepKind::Idle, 0}},
}};

// In the form of compilers' messages, so that editors can jump to the line.
[[noreturn]] void badScript(const std::string& scriptName, int line, const std::string& what)
{
    stopRunWithStatus(scriptName + ":" + std::to_string(line) + ": " + what, static_cast<int>(ExitStatus::Usage));
}

// Names are compared whole and case-sensitively before the one-byte rule applies, so "UP" is the
// arrow key, "U" a character and "up" an unknown key.
KeyStep keyStep(std::string_view token, const std::string& scriptName, int line)
{
    for (const NamedKey& named : namedKeys) {
        if (token == named.name)
            return named.step;
    }
    if (token.size() == 1)
        return {KeyStepKind::Character, static_cast<std::uint8_t>(token[0])};
    badScript(scriptName, line, "unknown key \"" + std::string(token) + "\"");
}

// For a refusal that concerns the script as a whole, so the message has no line number, unlike
// badScript's.
[[noreturn]] void refuseScript(const std::string& scriptName, const std::string& why)
{
    stopRunWithStatus(scriptName + ": " + why, static_cast<int>(ExitStatus::Usage));
}

// Shifting right by 20 undoes the shift in the limit's definition: 16 << 20 becomes "16 MiB". A
// limit that is not a whole number of MiB would be shown rounded down.
const std::string sizeLimitText = std::to_string(keyScriptSizeLimit >> 20) + " MiB";

// The whole text of the open script, never more than the limit.
std::string readScriptText(int fd, const std::string& scriptName)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        stopOnFileError(errno, scriptName);
    // A file too long is refused unread; anything else (a pipe, a terminal,
    // /dev/null, /dev/zero) is read as it comes until the limit.
    if (S_ISREG(status.st_mode) && static_cast<std::uint64_t>(status.st_size) > keyScriptSizeLimit)
        refuseScript(scriptName, "a key script must not be longer than " + sizeLimitText);
    std::string text;
    std::array<char, 1 << 16> block{};
    const int error = readAll(fd, atReadPosition, block, [&](std::string_view piece) {
        // Checked before appending, so the text never grows past the limit; a script of exactly
        // 16777216 bytes still passes.
        if (text.size() + piece.size() > keyScriptSizeLimit)
            refuseScript(scriptName, "a key script must not be longer than " + sizeLimitText);
        text.append(piece);
        return true;
    });
    if (error != 0)
        stopOnFileError(error, scriptName);
    return text;
}

} // namespace

std::string keyOfStep(KeyStep step)
{
    switch (step.kind) {
    case KeyStepKind::Character:
        return std::string(1, static_cast<char>(step.code));
    case KeyStepKind::ExtendedKey:
        return extendedKey(step.code);
    case KeyStepKind::Idle:
    case KeyStepKind::Snap:
    case KeyStepKind::SnapText:
        break;
    }
    return {};
}

KeyScript parseKeyScript(std::string_view text, const std::string& scriptName)
{
    KeyScript script;
    script.name = scriptName;
    TokenReader reader{text};
    for (std::string_view token = nextToken(reader); !token.empty(); token = nextToken(reader)) {
        const bool snap = token == "SNAP";
        if (snap || token == "SNAPTEXT") {
            const int line = reader.line;
            // Whatever token comes next is the name, even a keyword: "SNAP UP" writes to a file
            // called UP.
            const std::string_view fileName = nextToken(reader);
            if (fileName.empty())
                badScript(scriptName, line, std::string(token) + " needs a file name");
            script.steps.push_back({snap ? KeyStepKind::Snap : KeyStepKind::SnapText, 0});
            script.snapFiles.emplace_back(fileName);
        } else {
            script.steps.push_back(keyStep(token, scriptName, reader.line));
        }
    }
    // The steps stay for the whole run: give back what the growth left over.
    script.steps.shrink_to_fit();
    return script;
}

KeyScript readKeyScript(const std::string& fileName)
{
    // The temporary text lives until parseKeyScript returns, and the script holds copies of the
    // file names, so no view is left dangling.
    if (fileName.empty())
        return parseKeyScript(readScriptText(STDIN_FILENO, "<stdin>"), "<stdin>");
    const Descriptor script(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (!script.isOpen())
        stopOnFileError(errno, fileName);
    return parseKeyScript(readScriptText(script.fd, fileName), fileName);
}

} // namespace talvoren
