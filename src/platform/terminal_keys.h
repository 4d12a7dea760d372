#pragma once
// Bytes typed at a terminal in raw mode, turned into keys as pollKey
// delivers them: the escape sequences of the cursor and editing keys become
// extended keys, Enter (CR or LF) becomes "\r", Ctrl-C asks to interrupt the
// run, and sequences the program has no key for are swallowed whole, so that
// their letters (F1 ends in "P", F3 in "R") never act as commands.

#include <string>
#include <string_view>
#include <vector>

namespace talvoren {

struct TerminalKeyDecoder {
    std::string pending; // the start of a sequence or character cut off at the end of a read
};

struct DecodedKeys {
    std::vector<std::string> keys;
    bool interrupt = false; // Ctrl-C was typed; keys after it are not decoded
};

DecodedKeys decodeTerminalBytes(TerminalKeyDecoder& decoder, std::string_view bytes);

// When nothing more has come after a cut-off sequence, what was pending was
// typed as it stands: a lone ESC is the Esc key.
DecodedKeys flushPendingKeys(TerminalKeyDecoder& decoder);

// The reply to the primary device-attributes query (ESC [ c), looked for in
// what the terminal sent; the bytes around it are typed keys.
struct DeviceAttributes {
    bool answered = false;
    bool sixel = false;     // attribute 4 among the attributes
    std::string otherBytes; // everything but the reply
};
DeviceAttributes findDeviceAttributes(std::string_view bytes);

} // namespace talvoren
