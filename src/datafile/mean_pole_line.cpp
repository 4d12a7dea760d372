/*
 * Matches one line left to right against a fixed form, without backtracking: each accepted piece
 * moves the reader's position on, and the first mismatch gives nullopt. The pieces come back as
 * views, so the caller's bytes must outlive the result.
 */
#include "datafile/mean_pole_line.h"

#include <cstddef>

namespace talvoren {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a line from its start, one piece of the form at a time.
struct LineReader {
    std::string_view line;
    std::size_t pos = 0;

    bool take(char c)
    {
        if (pos < line.size() && line[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    bool take(std::string_view text)
    {
        if (line.substr(pos).starts_with(text)) {
            pos += text.size();
            return true;
        }
        return false;
    }
    std::size_t takeDigits()
    {
        const std::size_t start = pos;
        while (pos < line.size() && isDigit(line[pos]))
            ++pos;
        return pos - start;
    }
    // A number text as the rewrite writes it, into text.
    bool number(std::string_view& text)
    {
        // A failure can leave pos inside the number, so the caller must then give up the line.
        const std::size_t start = pos;
        take('-');
        const std::size_t whole = takeDigits();
        if (take('.')) {
            // One side of the point needs a digit: "5." and ".5" pass, "." fails.
            if (takeDigits() == 0 && whole == 0)
                return false;
        } else if (whole == 0) {
            return false;
        }
        if (take('E')) {
            if (!take('+'))
                take('-');
            // Once E is taken, digits must follow: "2E" fails instead of ending as 2.
            if (takeDigits() == 0)
                return false;
        }
        text = line.substr(start, pos - start);
        return true;
    }
};

} // namespace

std::optional<MeanPoleLine> parseMeanPoleLine(std::string_view lineBytes)
{
    LineReader r{lineBytes};
    MeanPoleLine pole;
    // The && chain keeps the pieces in line order; its last one takes the opening quote, leaving
    // r.pos at the list's first byte.
    const bool numbers = r.take("\"MED\" ") && r.number(pole.meanLon) && r.take(',') && r.number(pole.meanLat) &&
                         r.take(' ') && r.number(pole.meanA95) && r.take(' ') && r.number(pole.secondLon) &&
                         r.take(',') && r.number(pole.secondLat) && r.take(' ') && r.number(pole.secondA95) &&
                         r.take(" \"");
    if (!numbers)
        return std::nullopt;
    const std::size_t close = lineBytes.find('"', r.pos);
    if (close == std::string_view::npos)
        return std::nullopt;
    pole.list = lineBytes.substr(r.pos, close - r.pos);
    r.pos = close + 1;
    r.take(',');
    // Even a trailing blank makes it another kind of line.
    if (r.pos != lineBytes.size())
        return std::nullopt;
    return pole;
}

} // namespace talvoren
