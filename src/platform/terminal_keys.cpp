/*
 * Turns the raw bytes a terminal sends into keys: text characters, control keys and extended scan
 * codes. Bytes are taken off the front one key or sequence at a time, and an unfinished tail waits
 * in the decoder's pending text until the next read completes it. When no more bytes follow,
 * flushing settles that tail, so that a lone ESC becomes the Escape key. A separate search picks
 * the device attributes reply out of input and hands back the bytes around it.
 */
#include "platform/terminal_keys.h"

#include <cstddef>
#include <optional>

#include "platform/display.h"

namespace talvoren {

namespace {

constexpr char escape = '\x1b';
constexpr char controlC = '\x03';
// Limit in bytes, ESC and [ included, on how long an unfinished ESC [ sequence is kept waiting.
constexpr std::size_t longestSequence = 32;

// Extended scan codes of the keys outside the cursor block.
constexpr int scanInsert = 82, scanDelete = 83, scanShiftTab = 15;
// F1 to F10 run on from 59 to 68, so they can be computed; F11 and F12 lie apart and need their
// own cases.
constexpr int scanF1 = 59, scanF11 = 133, scanF12 = 134;

// What ESC [ params final means; 0 for a sequence with no key.
int controlSequenceScan(std::string_view parameters, char final)
{
    switch (final) {
    case 'A': return scanUp;
    case 'B': return scanDown;
    case 'C': return scanRight;
    case 'D': return scanLeft;
    case 'H': return scanHome;
    case 'F': return scanEnd;
    case 'Z': return scanShiftTab;
    case '~': break;
    default: return 0;
    }
    // Only the first number counts: "3;5" stops at the semicolon and gives 3, Delete, without its
    // modifier. No digits leave 0, which is no key.
    int first = 0;
    for (char c : parameters) {
        if (c < '0' || c > '9')
            break;
        first = first * 10 + (c - '0');
    }
    switch (first) {
    case 1: case 7: return scanHome;
    case 4: case 8: return scanEnd;
    case 2: return scanInsert;
    case 3: return scanDelete;
    case 5: return scanPageUp;
    case 6: return scanPageDown;
    case 11: case 12: case 13: case 14: case 15: return scanF1 + (first - 11);
    // The numbering skips 16, so F6 starts afresh at 17: 59 + 5 + 0 = 64.
    case 17: case 18: case 19: case 20: case 21: return scanF1 + 5 + (first - 17);
    case 23: return scanF11;
    case 24: return scanF12;
    default: return 0;
    }
}

// What ESC O final means (the keypad in application mode).
std::optional<std::string> singleShiftKey(char final)
{
    switch (final) {
    case 'A': return extendedKey(scanUp);
    case 'B': return extendedKey(scanDown);
    case 'C': return extendedKey(scanRight);
    case 'D': return extendedKey(scanLeft);
    case 'H': return extendedKey(scanHome);
    case 'F': return extendedKey(scanEnd);
    case 'P': case 'Q': case 'R': case 'S': return extendedKey(scanF1 + (final - 'P'));
    case 'M': return std::string("\r");
    default: return std::nullopt;
    }
}

// Never 0, so decoding always moves on; a stray continuation byte counts as a character of one
// byte.
std::size_t utf8Length(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// Done means used is set, though perhaps no key was added; NeedMore leaves the output and used
// untouched.
enum class Step { Done, NeedMore };

// Decodes one key or sequence at the front of text; sets used to the bytes taken.
Step decodeOne(std::string_view text, DecodedKeys& out, std::size_t& used)
{
    // The text must not be empty.
    const char first = text[0];
    if (first == controlC) {
        out.interrupt = true;
        used = 1;
        return Step::Done;
    }
    if (first == '\r' || first == '\n') {
        out.keys.emplace_back("\r");
        used = 1;
        return Step::Done;
    }
    if (first == escape) {
        // This may be the Escape key or the start of a sequence; only later bytes or a flush can
        // tell.
        if (text.size() < 2)
            return Step::NeedMore;
        if (text[1] == '[') {
            // Parameters and intermediates, then one final byte from @ to ~.
            std::size_t i = 2;
            while (i < text.size() && static_cast<unsigned char>(text[i]) >= 0x20 &&
                   static_cast<unsigned char>(text[i]) <= 0x3F)
                ++i;
            if (i == text.size()) {
                if (i < longestSequence)
                    return Step::NeedMore;
                used = i; // no terminal sends this much: drop it
                return Step::Done;
            }
            const char final = text[i];
            // For ESC [ 5 ~ the final byte is at 3, so 4 bytes are used and the parameters are
            // "5", Page Up.
            used = i + 1;
            const std::string_view parameters = text.substr(2, i - 2);
            // Private replies (device attributes and the like) carry no key.
            const bool privateReply = !parameters.empty() && (parameters[0] < '0' || parameters[0] > ';');
            const int scan = privateReply ? 0 : controlSequenceScan(parameters, final);
            if (scan != 0)
                out.keys.push_back(extendedKey(scan));
            return Step::Done;
        }
        if (text[1] == 'O') {
            if (text.size() < 3)
                return Step::NeedMore;
            used = 3;
            if (auto key = singleShiftKey(text[2]))
                out.keys.push_back(*key);
            return Step::Done;
        }
        // Only the ESC is taken; the byte after it is decoded in the next round, so ESC a gives
        // two keys.
        out.keys.emplace_back(1, escape);
        used = 1;
        return Step::Done;
    }
    const std::size_t length = utf8Length(static_cast<unsigned char>(first));
    if (text.size() < length)
        return Step::NeedMore;
    out.keys.emplace_back(text.substr(0, length));
    used = length;
    return Step::Done;
}

} // namespace

DecodedKeys decodeTerminalBytes(TerminalKeyDecoder& decoder, std::string_view bytes)
{
    std::string text = decoder.pending;
    text.append(bytes);
    decoder.pending.clear();
    DecodedKeys out;
    std::size_t at = 0;
    // Bytes after an interrupt are dropped, not kept as pending; the keys before it are still
    // returned.
    while (at < text.size() && !out.interrupt) {
        std::size_t used = 0;
        if (decodeOne(std::string_view(text).substr(at), out, used) == Step::NeedMore) {
            decoder.pending = text.substr(at);
            break;
        }
        at += used;
    }
    return out;
}

DecodedKeys flushPendingKeys(TerminalKeyDecoder& decoder)
{
    DecodedKeys out;
    while (!decoder.pending.empty() && !out.interrupt) {
        const std::string rest = decoder.pending;
        // Must be emptied before decoding again, which would otherwise put the old bytes in front
        // of the rest.
        decoder.pending.clear();
        if (rest[0] != escape)
            break; // a character cut short never completes: nothing was typed
        out.keys.emplace_back(1, escape);
        // Without its ESC the tail is plain text: a pending ESC [ gives Escape and then "[".
        DecodedKeys after = decodeTerminalBytes(decoder, std::string_view(rest).substr(1));
        out.keys.insert(out.keys.end(), after.keys.begin(), after.keys.end());
        out.interrupt = after.interrupt;
    }
    return out;
}

DeviceAttributes findDeviceAttributes(std::string_view bytes)
{
    DeviceAttributes result;
    const std::size_t start = bytes.find("\x1b[?");
    const std::size_t end = start == std::string_view::npos ? std::string_view::npos : bytes.find('c', start);
    // Covers a missing start as well as a reply without its final c; all bytes are then handed
    // back.
    if (end == std::string_view::npos) {
        result.otherBytes = std::string(bytes);
        return result;
    }
    result.answered = true;
    const std::string_view attributes = bytes.substr(start + 3, end - start - 3);
    std::size_t from = 0;
    while (from <= attributes.size()) {
        std::size_t semicolon = attributes.find(';', from);
        if (semicolon == std::string_view::npos)
            semicolon = attributes.size();
        // Whole items are compared, so "62;4" matches but "64" does not.
        if (attributes.substr(from, semicolon - from) == "4")
            result.sixel = true;
        from = semicolon + 1;
    }
    result.otherBytes = std::string(bytes.substr(0, start));
    result.otherBytes.append(bytes.substr(end + 1));
    return result;
}

} // namespace talvoren
