#pragma once
// Key scripts: the keys of a run without a keyboard, one token per poll.
//
// A script is text of tokens separated by white space; '#' starts a comment
// to the end of its line (so '#' itself cannot be scripted as a key).
//   UP DOWN LEFT RIGHT       extended keys, scan codes 72 80 75 77
//   HOME END PGUP PGDN       extended keys, scan codes 71 79 73 81
//   ENTER  ESC               characters 13 and 27
//   IDLE                     one poll that finds no key
//   SNAP FILE, SNAPTEXT FILE the screen as PNG, the text record as text,
//                            as they stand at the poll that reaches them;
//                            they take no poll of their own
//   any one character        that character as a key ("M", "g", "+", "7")
// Keywords are upper case only, so that single letters stay letters.

#include <string>
#include <string_view>
#include <vector>

namespace talvoren {

enum class KeyStepKind { Key, Idle, Snap, SnapText };

struct KeyStep {
    KeyStepKind kind = KeyStepKind::Key;
    std::string key;      // the key delivered, for Key
    std::string fileName; // the file written, for Snap and SnapText
    int line = 0;         // line of the script where the step stands, from 1
};

struct KeyScript {
    std::string name; // the script's file name, or how it was given
    std::vector<KeyStep> steps;
};

// Parses a whole script before the run starts. An unknown token of more than
// one character, or a SNAP or SNAPTEXT without its file name, stops the run
// with exit status 2 and a message that names the line, such as
// key script line 3: unknown key "FOO"
KeyScript parseKeyScript(std::string_view text, const std::string& scriptName);

} // namespace talvoren
