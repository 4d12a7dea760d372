/*
 * Builds one complete random test case from a 64-bit seed: a data file, a script of keys, an
 * export format and, in some cases, a store of saved results. A single generator is handed down by
 * reference through all the steps, so adding, dropping or moving a draw changes what the same seed
 * gives from there on. The data file grows record by record in one text, and about half of the
 * files are then cut and spliced with no regard to record limits. The store is made after that
 * damage because it looks up its site number in the finished text.
 */
#include "random_cases.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace talvoren::differential {

namespace {

// The state is a counter stepped by an odd constant, so it passes through all 2^64 values before
// it repeats; the shifts and multiplications in next() only scramble the value handed out and are
// not fed back into the state.
struct Random {
    std::uint64_t state;

    std::uint64_t next()
    {
        state += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A whole number from lo to hi, both included.
    long long between(long long lo, long long hi)
    {
        // The remainder picks one of hi - lo + 1 values: between(-2, 1) takes next() % 4, which is
        // 0 to 3, and gives -2 to 1. hi must not be below lo, since hi == lo - 1 would divide by
        // zero.
        return lo + static_cast<long long>(next() % static_cast<std::uint64_t>(hi - lo + 1));
    }
    // Takes one draw whatever the percentage: chance(5) holds for 1 to 5 out of 1 to 100.
    bool chance(int percent) { return between(1, 100) <= percent; }
    template <typename T, std::size_t n>
    const T& pick(const std::array<T, n>& items)
    {
        // Entries are equally likely, so a list gives an item more weight by repeating it, as the
        // keys of keyScript do. The array must not be empty.
        return items[static_cast<std::size_t>(between(0, static_cast<long long>(n) - 1))];
    }
};

// A decimal number as people write them: a whole part (perhaps none, as in
// ".9289"), up to four decimals, now and then an exponent.
std::string decimalText(Random& random, long long lo, long long hi)
{
    // lo and hi bound the whole part only. The decimals and the exponent come on top, so a limit
    // of 359 can give 359.75, and an exponent can take the value further out.
    const long long whole = random.between(lo, hi);
    std::string text;
    // Zero sometimes gets a sign too, giving texts such as "-0" or "-.25"; this can happen even
    // where lo is not negative.
    if (whole < 0 || (whole == 0 && random.chance(10)))
        text += '-';
    // The sign is already in the text, so the digits must come from the magnitude or a negative
    // number would get two signs.
    const long long magnitude = whole < 0 ? -whole : whole;
    const int decimals = static_cast<int>(random.between(0, 4));
    // The zero before the point is dropped only when decimals follow, so the text holds at least
    // one digit.
    if (!(magnitude == 0 && decimals > 0 && random.chance(50)))
        text += std::to_string(magnitude);
    if (decimals > 0) {
        text += '.';
        for (int k = 0; k < decimals; ++k)
            text += static_cast<char>('0' + random.between(0, 9));
    }
    // The exponent runs from -2 to 1, as in "12.5E-2" or "3e1", so it scales the number by 0.01 to
    // 10.
    if (random.chance(4))
        text += (random.chance(50) ? "E" : "e") + std::to_string(random.between(-2, 1));
    return text;
}

std::string wholeText(Random& random, long long lo, long long hi) { return std::to_string(random.between(lo, hi)); }

// Degrees, minutes and seconds, the sign on the degrees; minutes of 60,
// which are out of range, when odd.
std::string placeText(Random& random, int limit, std::string_view separator, bool odd = false)
{
    std::string text = wholeText(random, -limit, limit);
    text += separator;
    // Even in an odd file 60 is rare: one time in twenty the upper limit becomes 60, and then it
    // is one of 61 equally likely values.
    text += wholeText(random, 0, odd && random.chance(5) ? 60 : 59);
    text += separator;
    text += random.chance(80) ? wholeText(random, 0, 59) : decimalText(random, 0, 59);
    return text;
}

// One title holds quotes and a comma, and both forms of the COL record write it without escaping,
// so the reader meets separators inside a text.
constexpr std::array<std::string_view, 8> titles{
    "Serra Geral - Rio Grande do Sul", "Diques de Ponta Grossa", "Formacao Botucatu", "Grupo Bauru",
    "Basaltos toleiticos", "Derrames, \"quoted\" e virgulas", "Lavas almofadadas", "Soleiras e diques"};
constexpr std::array<std::string_view, 4> blockTags{"BLO", "BPB", "CIL", "BPC"};

// Writes the records of a file either as people and other tools write them
// (unquoted tags, comma-separated items, some spread over lines) or in the
// form the program's own rewrite gives a file: quoted tags and texts, items
// in blank-separated groups, the rest of a MED record as it stood, and the
// mean-pole lines of saved results.
struct FileWriter {
    // realisticFile fills random, text, lineEnd and odd by position, so a field added or moved
    // among these four must be matched there.
    Random& random;
    std::string text;
    std::string lineEnd = "\r\n";
    // Values out of their range and number texts that are not plain, now
    // and then; the others hold none.
    bool odd = false;
    // A file that is not odd takes no draw here, because the test of the flag comes first.
    bool oddNow() { return odd && random.chance(5); }
    // Must be set before the first record is written, since each record method looks at it to
    // choose its form.
    bool normalised = false;

    void line(const std::string& content) { text += content + lineEnd; }

    // What may stand before a degrees text after its comma: blanks, tabs
    // or a line end, which the sign and the rewrite pass over.
    std::string degreesLead()
    {
        static constexpr std::array<std::string_view, 4> leads{"\t", " \t", "\t\t", ""};
        if (random.chance(4))
            return lineEnd;
        return random.chance(6) ? std::string(random.pick(leads)) : std::string();
    }

    void siteRecord(long long number, bool reference)
    {
        // Days stop at 28 so that the date exists in every month.
        const std::string date = wholeText(random, 1, 28) + "," + wholeText(random, 1, 12) + "," + wholeText(random, 1950, 2024);
        // Whole degrees stop at 89 to leave room for the minutes below 90; only an odd file now
        // and then goes up to 200.
        const std::string lat = degreesLead() + placeText(random, oddNow() ? 200 : 89, ",", odd);
        const std::string lon = degreesLead() + placeText(random, 179, ",", odd);
        const std::string tilt = reference ? "0,0" : decimalText(random, 0, 359) + "," + decimalText(random, 0, 30);
        if (normalised) {
            line("\"SIT\" " + std::to_string(number) + " " + date + " " + lat + " " + lon + " " + tilt);
            return;
        }
        // Half of these records stand on one line, a quarter are spread over four lines, and a
        // quarter have a quoted tag with blanks between the groups.
        switch (random.between(0, 3)) {
        case 0:
        case 1: line("SIT," + std::to_string(number) + "," + date + "," + lat + "," + lon + "," + tilt); break;
        case 2:
            line("SIT," + std::to_string(number) + "," + date);
            line(lat);
            line(lon);
            line(tilt);
            break;
        default: {
            std::string spaced = "\"SIT\" " + std::to_string(number) + " " + date + " " + lat + " " + lon + " " + tilt;
            // The first 6 characters are the quoted tag and its blank. Replacing a comma by a
            // comma leaves the record as it is, so half of these keep "12,5,1987" and the other
            // half get "12 5 1987".
            std::replace(spaced.begin() + 6, spaced.end(), ',', random.chance(50) ? ',' : ' ');
            line(spaced);
        }
        }
    }

    std::string sampleList(int count, long long site)
    {
        std::string list;
        for (int k = 0; k < count; ++k) {
            if (k > 0)
                list += ',';
            // Names are the site number and a letter: site 12 with three samples gives
            // 12A,12B,12C. The letters would start again at A after 26 samples.
            list += std::to_string(site) + static_cast<char>('A' + k % 26);
        }
        return list;
    }

    // The line the finish writes after a reference SIT record for a saved mean.
    void meanPoleLine()
    {
        // The list is either a single number with a comma after the closing quote, or several
        // numbers with the commas inside the quotes.
        const std::string list = random.chance(50) ? "\"01\"," : "\"01,02,05\"";
        line("\"MED\" " + decimalText(random, 0, 359) + "," + decimalText(random, -90, 90) + " " + decimalText(random, 0, 40)
             + " " + decimalText(random, 0, 359) + "," + decimalText(random, -90, 90) + " " + decimalText(random, 0, 40) + " "
             + list);
    }

    void normalisedSite(long long number, int samples)
    {
        for (long long k = random.between(0, 2); k > 0; --k)
            line("\"" + std::string(random.pick(blockTags)) + "\" \"" + std::to_string(number) + "-I\" " + wholeText(random, 1, 9)
                 + " " + decimalText(random, 0, 359) + "," + decimalText(random, 0, 89) + " " + wholeText(random, 1, 30) + " "
                 + decimalText(random, 0, 359) + "," + decimalText(random, -89, 89) + " " + wholeText(random, 1, 20) + " ");
        // At most four samples get measurements, although the MED record lists all of them: with
        // 12 samples there are AMO records for A to D and a list from A to L.
        for (int k = 0; k < std::min(samples, 4); ++k) {
            // Drawn once and written twice, so both steps of the sample carry the same direction.
            const std::string tail = decimalText(random, 0, 359) + "," + decimalText(random, -89, 89);
            line("\"AMO\" \"" + std::to_string(number) + static_cast<char>('A' + k) + "\" 2.35 " + decimalText(random, 0, 9)
                 + "E-3 \"AF\" \"20 mT\"," + tail + " \"TH 350C\"," + tail);
        }
    }

    void site(long long number)
    {
        siteRecord(number, false);
        // Drawn here so that the measurements and the sample list of the means agree on the count.
        const int samples = static_cast<int>(random.between(1, 12));
        if (normalised)
            normalisedSite(number, samples);
        else
            plainSite(number, samples);
        siteMeans(number, samples);
        if (random.chance(5))
            line("");
    }

    void plainSite(long long number, int samples)
    {
        for (long long k = random.between(0, 2); k > 0; --k)
            line(std::string(random.pick(blockTags)) + "," + std::to_string(number) + "-I," + wholeText(random, 1, 9) + ","
                 + decimalText(random, 0, 359) + "," + decimalText(random, 0, 89) + "," + wholeText(random, 1, 30) + ","
                 + decimalText(random, 0, 359) + "," + decimalText(random, -89, 89) + "," + wholeText(random, 1, 20));
        for (int k = 0; k < std::min(samples, 4); ++k) {
            const std::string tail = decimalText(random, 0, 359) + "," + decimalText(random, -89, 89);
            // One sample in five has its steps on lines of their own below the AMO line, starting
            // with AF and TH.
            if (random.chance(80))
                line("AMO," + std::to_string(number) + static_cast<char>('A' + k) + ",2.35,1.07E-3,AF,20 mT," + tail
                     + ",TH 350C," + tail);
            else {
                line("AMO," + std::to_string(number) + static_cast<char>('A' + k) + ",0.84,0.55E-3");
                line("AF,30 mT," + tail);
                line("TH 450C," + tail);
            }
        }
    }

    void siteMeans(long long number, int samples)
    {
        // Now and then a value out of its range, or a text the rules read
        // as 0 or in part.
        static constexpr std::array<std::string_view, 6> oddTexts{"nan", "inf", "0x10", "", "1.2.3", "-"};
        // One site in five gets two means, both listing the same samples.
        for (long long k = random.chance(80) ? 1 : 2; k > 0; --k) {
            std::string alpha = random.chance(30) ? "." + wholeText(random, 1000, 9999) : decimalText(random, 0, 40);
            if (oddNow())
                alpha = decimalText(random, -10, 200);
            const std::string declination =
                oddNow() ? std::string(random.pick(oddTexts)) : decimalText(random, 0, 359);
            const long long inclinationLimit = oddNow() ? 720 : 90;
            std::string record = "MED," + declination + "," + decimalText(random, -inclinationLimit, inclinationLimit)
                                 + "," + alpha + ",\"" + sampleList(samples, number) + "\"";
            // This also changes the commas inside the quoted sample list, so "12A,12B" becomes
            // "12A 12B".
            if (random.chance(10))
                std::replace(record.begin(), record.end(), ',', ' ');
            if (random.chance(5))
                record.replace(0, 3, "med");
            // Has to come after the two changes above: it cuts the first four characters, which
            // are the tag in either case and its comma or blank, and puts the quoted tag in their
            // place.
            if (normalised)
                record = "\"MED\" " + std::string(random.chance(30) ? " " : "") + record.substr(4);
            line(record);
        }
    }
};

std::string realisticFile(Random& random)
{
    FileWriter writer{random, {}, random.chance(15) ? "\n" : "\r\n", random.chance(40)};
    writer.normalised = random.chance(50);
    const std::string remark = writer.normalised ? "\"REM\" " : "REM, ";
    if (random.chance(60))
        writer.line(remark + "campanha " + wholeText(random, 1950, 2024));
    const long long collections = random.between(1, 4);
    // Now and then site numbers of eight digits, of which only some have a
    // seven-digit text that reads back as the same number.
    long long siteNumber = random.chance(5) ? random.between(12345600, 16777300) : random.between(1, 9000);
    for (long long c = 0; c < collections; ++c) {
        // The number goes up after each SIT record, reference or not, so none repeats before the
        // damage: starting at 100 with three sites, the reference is 100, the sites are 101 to 103
        // and the next reference is 104.
        writer.siteRecord(siteNumber++, true);
        // The mean-pole line has to follow the reference record directly, before the COL record.
        if (writer.normalised && random.chance(40))
            writer.meanPoleLine();
        if (writer.normalised)
            writer.line("\"COL\" \"" + std::string(random.pick(titles)) + "\" " + wholeText(random, 1950, 2024) + " \""
                        + std::string(random.pick(titles)) + "\"");
        else
            writer.line("COL," + std::string(random.pick(titles)) + "," + wholeText(random, 1950, 2024) + ","
                        + std::string(random.pick(titles)));
        const long long sites = random.chance(5) ? random.between(90, 110) : random.between(1, 30);
        for (long long s = 0; s < sites; ++s)
            writer.site(siteNumber++);
        if (random.chance(30))
            writer.line(remark + "fim da colecao");
    }
    // A single Ctrl-Z byte, the DOS end-of-file mark, after the last line end.
    if (random.chance(5))
        writer.text += '\x1a';
    return writer.text;
}

// Damage of the kinds the reading rules treat apart.
std::string damaged(Random& random, std::string text)
{
    // The NUL needs its length given, because a string_view made from the bare literal would end
    // before it and be empty.
    static constexpr std::array<std::string_view, 24> pieces{
        std::string_view("\0", 1), "\r", "\n", "\r\n", "\n\r", "\x1a", "\"", ",", " ", "\t", "&H", "&O7", "&",
        "E", "D+", "-", ".", "1E40", "99999999999999999999", "1E-50", "\xff", "\x80", "SIT,", "MED,1,2,3,\"A\"\r\n"};
    const long long changes = random.between(1, 12);
    // Stops early once a cut has left nothing, so the result may be an empty file.
    for (long long k = 0; k < changes && !text.empty(); ++k) {
        // The position may equal the size, which insert, erase and substr accept as the end of the
        // text; one beyond it would make them throw.
        const auto at = static_cast<std::size_t>(random.between(0, static_cast<long long>(text.size())));
        switch (random.between(0, 4)) {
        case 0:
        case 1: text.insert(at, random.pick(pieces)); break;
        case 2: text.erase(at, static_cast<std::size_t>(random.between(1, 20))); break;
        case 3: text.resize(at); break;
        default: {
            const auto length = static_cast<std::size_t>(random.between(1, 200));
            // Doubles a stretch of the text in place: "ABCD" at 1 with length 2 becomes "ABCBCD".
            // Near the end substr takes only what is left.
            text.insert(at, text.substr(at, length));
        }
        }
    }
    return text;
}

std::string keyScript(Random& random)
{
    static constexpr std::array<std::string_view, 24> keys{
        "DOWN", "DOWN", "DOWN", "UP", "LEFT", "RIGHT", "HOME", "END", "PGUP", "PGDN", "ENTER", "ENTER",
        "ENTER", "M",   "M",    "G",  "P",    "P",     "N",    "R",   "T",    "ESC",  "IDLE",  "x"};
    std::string script;
    const long long steps = random.between(3, 60);
    int snaps = 0;
    for (long long k = 0; k < steps; ++k) {
        if (random.chance(12)) {
            const bool text = random.chance(50);
            // Both kinds of snapshot share one counter, as in s1.png and then t2.txt, so no file
            // name comes twice in a script.
            script += std::string(text ? "SNAPTEXT t" : "SNAP s") + std::to_string(++snaps) + (text ? ".txt\n" : ".png\n");
        }
        script += std::string(random.pick(keys)) + "\n";
    }
    // Each script ends with both kinds of snapshot, so there is a last screen to compare even if
    // none was drawn above. F is not among the random keys and can only come after them.
    script += "SNAPTEXT last.txt\nSNAP last.png\n";
    if (random.chance(85))
        script += "F\n";
    return script;
}

// The first number of the store is the reference site the saved means
// belong to; mostly it is one of the file's, so that the finish rewrites.
std::string resultStore(Random& random, const std::string& dataFile)
{
    std::string key = wholeText(random, 1, 9000);
    // The form is judged from the text, not from the writer's flag, so a plain file holding a
    // quoted tag followed by a blank counts as normalised here.
    const bool normalised = dataFile.find("\"SIT\" ") != std::string::npos;
    const std::string_view tag = normalised ? "\"SIT\" " : "SIT,";
    // Takes what stands between the first such tag and the next separator: in "SIT,1203,12" the
    // tag ends at 4 and the comma is at 8, giving "1203". If damage left no separator, the rest of
    // the file becomes the key. Without a tag the random key stays.
    if (const auto at = dataFile.find(tag); at != std::string::npos && random.chance(80))
        key = dataFile.substr(at + tag.size(), dataFile.find(normalised ? ' ' : ',', at + tag.size()) - at - tag.size());
    return " " + key + "  123.4 -45.6   3.2 120.1 -44.9   3.5  \"01,02\"\r\n";
}

} // namespace

WholeRunCase randomCase(std::uint64_t seed)
{
    // Multiplying by an odd constant keeps different seeds on different states and sets
    // neighbouring ones, as a run over S, S+1 and so on uses, far apart. The 1 keeps seed 0 from
    // starting at state 0.
    Random random{seed * 0xD1B54A32D192ED03ull + 1};
    WholeRunCase run;
    run.dataFile = realisticFile(random);
    if (random.chance(50))
        run.dataFile = damaged(random, std::move(run.dataFile));
    run.keyScript = keyScript(random);
    if (random.chance(30))
        run.resultStore = resultStore(random, run.dataFile);
    run.exportFormat = random.chance(50) ? "csv" : "magic";
    return run;
}

} // namespace talvoren::differential
