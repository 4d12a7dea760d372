#include "platform/key_script.h"

#include <array>
#include <utility>

#include "platform/display.h"
#include "platform/run_stop.h"

namespace talvoren {

namespace {

struct Token {
    std::string_view text;
    int line = 0;
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::vector<Token> tokensOf(std::string_view text)
{
    std::vector<Token> tokens;
    int line = 1;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (isBlank(c)) {
            ++i;
        } else if (c == '#') {
            while (i < text.size() && text[i] != '\n')
                ++i;
        } else {
            const std::size_t start = i;
            while (i < text.size() && !isBlank(text[i]) && text[i] != '#')
                ++i;
            tokens.push_back({text.substr(start, i - start), line});
        }
    }
    return tokens;
}

struct NamedKey {
    std::string_view name;
    std::string key;
};

const std::array<NamedKey, 10>& namedKeys()
{
    static const std::array<NamedKey, 10> keys{{
        {"UP", extendedKey(scanUp)},
        {"DOWN", extendedKey(scanDown)},
        {"LEFT", extendedKey(scanLeft)},
        {"RIGHT", extendedKey(scanRight)},
        {"HOME", extendedKey(scanHome)},
        {"END", extendedKey(scanEnd)},
        {"PGUP", extendedKey(scanPageUp)},
        {"PGDN", extendedKey(scanPageDown)},
        {"ENTER", "\r"},
        {"ESC", "\x1b"},
    }};
    return keys;
}

[[noreturn]] void badScript(const std::string& scriptName, int line, const std::string& what)
{
    throw RunStop{"key script line " + std::to_string(line) + ": " + what, scriptName, 0,
                  static_cast<int>(ExitStatus::Usage)};
}

KeyStep keyStep(const Token& token, const std::string& scriptName)
{
    if (token.text == "IDLE")
        return {KeyStepKind::Idle, {}, {}, token.line};
    for (const NamedKey& named : namedKeys()) {
        if (token.text == named.name)
            return {KeyStepKind::Key, named.key, {}, token.line};
    }
    if (token.text.size() == 1)
        return {KeyStepKind::Key, std::string(token.text), {}, token.line};
    badScript(scriptName, token.line, "unknown key \"" + std::string(token.text) + "\"");
}

} // namespace

KeyScript parseKeyScript(std::string_view text, const std::string& scriptName)
{
    KeyScript script;
    script.name = scriptName;
    const std::vector<Token> tokens = tokensOf(text);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        const bool snap = token.text == "SNAP";
        if (snap || token.text == "SNAPTEXT") {
            if (i + 1 == tokens.size())
                badScript(scriptName, token.line, std::string(token.text) + " needs a file name");
            ++i;
            script.steps.push_back({snap ? KeyStepKind::Snap : KeyStepKind::SnapText, {},
                                    std::string(tokens[i].text), token.line});
        } else {
            script.steps.push_back(keyStep(token, scriptName));
        }
    }
    return script;
}

} // namespace talvoren
