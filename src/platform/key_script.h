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
//
// A script that walks a large data file holds tens of thousands of steps
// for the whole run, so a step is two bytes; the snapshot file names, few
// and long, stand apart in the order of their steps.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talvoren {

enum class KeyStepKind : std::uint8_t { Character, ExtendedKey, Idle, Snap, SnapText };

struct KeyStep {
    KeyStepKind kind = KeyStepKind::Character;
    std::uint8_t code = 0; // the character, or the extended key's scan code
};

struct KeyScript {
    std::string name; // the script's file name, or how it was given
    std::vector<KeyStep> steps;
    std::vector<std::string> snapFiles; // one per Snap or SnapText step, in step order
};

// The key a Character or ExtendedKey step delivers; empty for the others.
std::string keyOfStep(KeyStep step);

// Parses a whole script before the run starts. An unknown token of more than
// one character, or a SNAP or SNAPTEXT without its file name, stops the run
// with exit status 2 and a message that names the script and the line, such as
// keys.txt:3: unknown key "FOO"
KeyScript parseKeyScript(std::string_view text, const std::string& scriptName);

// The longest key script read: far more than any walk through a data file
// needs, and little enough memory that any file or stream can be tried.
inline constexpr std::size_t keyScriptSizeLimit = std::size_t{16} << 20;

// Reads and parses the script in fileName, or standard input when it is
// empty, as a stream: a script longer than keyScriptSizeLimit (a file, or
// a pipe or device that goes on, such as /dev/zero) stops the run with exit
// status 2 before more than that is read. A file that cannot be opened or
// read (a directory) stops with its file message.
KeyScript readKeyScript(const std::string& fileName);

} // namespace talvoren
