// Writes a realistic data file of any size to standard output, the same bytes
// for the same seed on every machine:
//
//   generate_data --size-mb=100 --seed=1 --key-script=keys.txt > big.dat
//   generate_data --med-records=5000 > small.dat
//
// Each collection is a reference SIT record (its number keys the saved
// means of the collection), a COL header and 10 to 90 site means: every site
// has its SIT record, one or two block-family records, two to six AMO
// records and one or two MED records. Collections lie anywhere on the globe,
// so positions come in both hemispheres of latitude and longitude; each site
// is normal or reversed, with directions scattered about those of a
// geocentric axial dipole, so that the poles gather near the geographic
// poles. Some records run over several lines, some are written with quoted
// tags and blanks, a few carry lower-case tags, and REM lines and blank lines
// stand between collections. Lines end with CR LF.
//
// The random numbers come from our own splitmix64 generator and the only
// floating-point operations are +, -, *, / and sqrt, which IEEE 754 defines
// exactly; every number is written from a rounded integer. So no library
// routine of the machine can change a byte of the output.
//
// On standard error: one summary line. With --key-script=FILE, FILE receives
// a key script that presses P through every collection and then F.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

struct Rng {
    std::uint64_t state = 0;
};

std::uint64_t nextBits(Rng& rng) {
    rng.state += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = rng.state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Uniform in [0, 1), 53 bits.
double uniform(Rng& rng) {
    return static_cast<double>(nextBits(rng) >> 11) * (1.0 / 9007199254740992.0);
}

double uniformBetween(Rng& rng, double lo, double hi) { return lo + (hi - lo) * uniform(rng); }

// Whole number from lo to hi inclusive.
int between(Rng& rng, int lo, int hi) {
    const auto span = static_cast<std::uint64_t>(hi - lo + 1);
    return lo + static_cast<int>(nextBits(rng) % span);
}

bool chance(Rng& rng, double p) { return uniform(rng) < p; }

// Close to a standard normal deviate: the sum of twelve uniforms less six.
// Needs no logarithm, so it is exact on every machine.
double normalish(Rng& rng) {
    double sum = 0;
    for (int i = 0; i < 12; ++i) sum += uniform(rng);
    return sum - 6.0;
}

constexpr double pi = 3.14159265358979323846;

// tan for |x| < pi / 2 from the sine and cosine series.
double portableTan(double x) {
    double term = x, sine = 0;
    for (int k = 1; k < 40; k += 2) {
        sine += term;
        term *= -x * x / ((k + 1) * (k + 2));
    }
    double cterm = 1, cosine = 0;
    for (int k = 0; k < 40; k += 2) {
        cosine += cterm;
        cterm *= -x * x / ((k + 1) * (k + 2));
    }
    return sine / cosine;
}

// atan by halving the argument twice and the power series.
double portableAtan(double t) {
    if (t < 0) return -portableAtan(-t);
    if (t > 1) return pi / 2 - portableAtan(1 / t);
    for (int i = 0; i < 2; ++i) t = t / (1 + std::sqrt(1 + t * t)); // atan(t) = 2 atan(t / (1 + sqrt(1 + t^2)))
    double sum = 0, power = t;
    for (int k = 1; k < 60; k += 2) {
        sum += ((k / 2) % 2 == 0 ? power : -power) / k;
        power *= t * t;
    }
    return 4 * sum;
}

long long roundedScaled(double x, int decimals) {
    double scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    const double scaled = x * scale;
    return scaled < 0 ? -static_cast<long long>(-scaled + 0.5) : static_cast<long long>(scaled + 0.5);
}

// x with the given number of decimals, "-" in front of negatives.
void appendFixed(std::string& out, double x, int decimals) {
    long long value = roundedScaled(x, decimals);
    if (value < 0) {
        out += '-';
        value = -value;
    }
    long long scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    out += std::to_string(value / scale);
    if (decimals > 0) {
        std::string fraction = std::to_string(value % scale);
        out += '.';
        out.append(static_cast<std::size_t>(decimals) - fraction.size(), '0');
        out += fraction;
    }
}

void appendInt(std::string& out, long long x) { out += std::to_string(x); }

struct Dms {
    bool negative = false;
    int degrees = 0;
    int minutes = 0;
    int seconds = 0;
};

Dms dmsOf(double angle) {
    Dms dms;
    dms.negative = angle < 0;
    const long long seconds = static_cast<long long>((angle < 0 ? -angle : angle) * 3600 + 0.5);
    dms.degrees = static_cast<int>(seconds / 3600);
    dms.minutes = static_cast<int>(seconds / 60 % 60);
    dms.seconds = static_cast<int>(seconds % 60);
    return dms;
}

// The degrees text keeps its sign even below one degree ("-0,").
void appendDegrees(std::string& out, const Dms& dms) {
    if (dms.negative) out += '-';
    appendInt(out, dms.degrees);
    out += ',';
    appendInt(out, dms.minutes);
    out += ',';
    appendInt(out, dms.seconds);
}

double dmsValue(const Dms& dms) {
    const double v = dms.degrees + dms.minutes / 60.0 + dms.seconds / 3600.0;
    return dms.negative ? -v : v;
}

constexpr std::string_view crlf = "\r\n";

const char* const formations[] = {
    "Serra Geral", "Diques de Ponta Grossa", "Formacao Botucatu", "Grupo Bauru", "Diques da Serra do Mar",
    "Basaltos de Etendeka", "Traps do Deccan", "Derrames de Karoo", "Basaltos de Columbia", "Soleiras de Newark",
    "Vulcanicas de Tacaratu", "Formacao Anari", "Diques de Rio Ceara-Mirim", "Lavas de Hawaii", "Basaltos da Islandia",
    "Riolitos de Chapeco", "Granitos de Itu", "Sills de Tasmania", "Derrames de Kerguelen", "Andesitos de Copiapo"};
const char* const descriptions[] = {
    "Derrames basalticos", "Diques de diabasio", "Soleiras e diques", "Riolitos e dacitos", "Arenitos vermelhos",
    "Basaltos toleiticos", "Andesitos e brechas", "Gabros e noritos", "Tufos soldados", "Lavas almofadadas"};
const char* const blockTags[] = {"BLO", "BPB", "CIL", "BPC"};

struct Counts {
    long long collections = 0;
    long long sites = 0;
    long long medRecords = 0;
    long long bytes = 0;
};

struct SiteDirection {
    double declination = 0;
    double inclination = 0;
};

SiteDirection siteDirection(Rng& rng, double latitude, bool reversed) {
    const double expected = portableAtan(2 * portableTan(latitude * pi / 180)) * 180 / pi;
    SiteDirection d;
    d.declination = normalish(rng) * 7;
    d.inclination = expected + normalish(rng) * 5;
    if (d.inclination > 89) d.inclination = 89;
    if (d.inclination < -89) d.inclination = -89;
    if (reversed) {
        d.declination += 180;
        d.inclination = -d.inclination;
    }
    while (d.declination < 0) d.declination += 360;
    while (d.declination >= 360) d.declination -= 360;
    return d;
}

void writeSiteRecord(std::string& out, Rng& rng, long long number, int day, int month, int year, const Dms& lat,
                     const Dms& lon, bool reference) {
    const double dipDirection = reference ? 0 : uniformBetween(rng, 0, 359.9);
    const double dip = reference ? 0 : uniformBetween(rng, 0, 25);
    const double style = uniform(rng);
    const char* tag = chance(rng, 0.03) ? "Sitio" : "SIT";
    if (style < 0.7) {
        out += tag;
        out += ',';
        appendInt(out, number);
        out += ',';
        appendInt(out, day);
        out += ',';
        appendInt(out, month);
        out += ',';
        appendInt(out, year);
        out += ',';
        appendDegrees(out, lat);
        out += ',';
        appendDegrees(out, lon);
        out += ',';
    } else if (style < 0.85) {
        // The form the program writes: quoted tag, blanks between groups.
        out += "\"SIT\" ";
        appendInt(out, number);
        out += ' ';
        appendInt(out, day);
        out += ',';
        appendInt(out, month);
        out += ',';
        appendInt(out, year);
        out += ' ';
        appendDegrees(out, lat);
        out += ' ';
        appendDegrees(out, lon);
        out += ' ';
    } else {
        // One group a line; a degrees text may begin a line because the item
        // before it ends its line without a comma.
        out += tag;
        out += ',';
        appendInt(out, number);
        out += ',';
        appendInt(out, day);
        out += ',';
        appendInt(out, month);
        out += ',';
        appendInt(out, year);
        out += crlf;
        appendDegrees(out, lat);
        out += crlf;
        appendDegrees(out, lon);
        out += crlf;
    }
    appendFixed(out, dipDirection, 1);
    out += ',';
    appendFixed(out, dip, 1);
    out += crlf;
}

void writeBlockRecord(std::string& out, Rng& rng, const std::string& name) {
    out += blockTags[between(rng, 0, 3)];
    out += ',';
    out += name;
    out += ',';
    appendInt(out, between(rng, 1, 6));
    out += ',';
    appendInt(out, between(rng, 0, 359));
    out += ',';
    appendInt(out, between(rng, 0, 59));
    out += ',';
    appendInt(out, between(rng, 0, 40));
    out += chance(rng, 0.15) ? crlf : std::string_view(",");
    appendFixed(out, uniformBetween(rng, 0, 359.9), 1);
    out += ',';
    appendFixed(out, uniformBetween(rng, -20, 20), 1);
    out += ',';
    appendInt(out, between(rng, 2, 12));
    out += crlf;
}

void writeSampleRecord(std::string& out, Rng& rng, const std::string& name, const SiteDirection& mean, int afStep,
                       int thermalStep) {
    const bool spread = chance(rng, 0.15);
    out += chance(rng, 0.03) ? "amo," : "AMO,";
    out += name;
    out += ',';
    appendFixed(out, uniformBetween(rng, 0.2, 5.0), 2);
    out += ',';
    appendFixed(out, uniformBetween(rng, 0.2, 2.0), 2);
    out += "E-3";
    out += spread ? crlf : std::string_view(",");
    out += "AF,";
    appendInt(out, afStep);
    out += " mT,";
    for (int step = 0; step < 2; ++step) {
        double dec = mean.declination + normalish(rng) * 2.5;
        if (dec < 0) dec += 360;
        if (dec >= 360) dec -= 360;
        appendFixed(out, dec, 1);
        out += ',';
        appendFixed(out, mean.inclination + normalish(rng) * 2, 1);
        if (step == 0) {
            out += spread ? crlf : std::string_view(",");
            out += "TH ";
            appendInt(out, thermalStep);
            out += "C,";
        }
    }
    out += crlf;
}

void writeMeanRecord(std::string& out, Rng& rng, const SiteDirection& d, const std::string& samples) {
    const bool blanks = chance(rng, 0.1);
    const std::string_view sep = blanks ? ", " : ",";
    out += "MED";
    out += sep;
    appendFixed(out, d.declination, 1);
    out += sep;
    appendFixed(out, d.inclination, 1);
    out += sep;
    appendFixed(out, uniformBetween(rng, 2, 12), 1);
    out += sep;
    out += '"';
    out += samples;
    out += '"';
    out += crlf;
}

double wrappedLongitude(double lon) {
    while (lon < -180) lon += 360;
    while (lon >= 180) lon -= 360;
    return lon;
}

// One collection; returns the number of MED records written.
long long writeCollection(std::string& out, Rng& rng, long long index, long long medLimit, Counts& counts) {
    const long long collectionNumber = 10 + index % 160000; // site numbers stay exact in single precision
    const int year = between(rng, 1960, 2020);
    const int month = between(rng, 1, 12);
    const double centreLat = uniformBetween(rng, -65, 65);
    const double centreLon = uniformBetween(rng, -180, 180);
    const double reversedShare = uniformBetween(rng, 0.1, 0.9);
    long long medTarget = between(rng, 10, 90);
    if (medLimit >= 0 && medTarget > medLimit) medTarget = medLimit;

    if (chance(rng, 0.3)) {
        out += "REM, campanha ";
        appendInt(out, year);
        out += crlf;
    }
    const Dms refLat = dmsOf(centreLat);
    const Dms refLon = dmsOf(centreLon);
    writeSiteRecord(out, rng, collectionNumber * 100, 1, month, year, refLat, refLon, true);
    out += "COL,";
    out += formations[between(rng, 0, 19)];
    out += " - coleta ";
    appendInt(out, index + 1);
    out += ',';
    appendInt(out, year);
    out += chance(rng, 0.2) ? crlf : std::string_view(",");
    out += descriptions[between(rng, 0, 9)];
    out += crlf;

    long long written = 0;
    int site = 0;
    while (written < medTarget) {
        ++site;
        const long long siteNumber = collectionNumber * 100 + site;
        const std::string siteText = std::to_string(siteNumber);
        double lat = centreLat + uniformBetween(rng, -1.5, 1.5);
        if (lat > 89) lat = 89;
        if (lat < -89) lat = -89;
        const Dms siteLat = dmsOf(lat);
        const Dms siteLon = dmsOf(wrappedLongitude(centreLon + uniformBetween(rng, -1.5, 1.5)));
        const int day = between(rng, 1, 28);
        writeSiteRecord(out, rng, siteNumber, day, month, year, siteLat, siteLon, false);
        ++counts.sites;

        const int blocks = between(rng, 1, 2);
        for (int b = 0; b < blocks; ++b) writeBlockRecord(out, rng, siteText + (b == 0 ? "-I" : "-II"));

        const bool reversed = chance(rng, reversedShare);
        const SiteDirection mean = siteDirection(rng, dmsValue(siteLat), reversed);
        const int samples = between(rng, 2, 6);
        const int afStep = 5 * between(rng, 2, 10);
        const int thermalStep = 50 * between(rng, 5, 11);
        std::string list;
        for (int s = 0; s < samples; ++s) {
            const std::string name = siteText + static_cast<char>('A' + s);
            writeSampleRecord(out, rng, name, mean, afStep, thermalStep);
            if (s > 0) list += ',';
            list += name;
        }
        writeMeanRecord(out, rng, mean, list);
        ++written;
        if (written < medTarget && chance(rng, 0.25)) {
            // A second cleaning of the same samples gives a second site mean.
            SiteDirection second = mean;
            second.declination += normalish(rng) * 3;
            if (second.declination < 0) second.declination += 360;
            if (second.declination >= 360) second.declination -= 360;
            second.inclination += normalish(rng) * 2;
            writeMeanRecord(out, rng, second, list);
            ++written;
        }
    }
    out += crlf;
    ++counts.collections;
    counts.medRecords += written;
    return written;
}

bool takeValue(std::string_view argument, std::string_view name, long long& value) {
    if (argument.substr(0, name.size()) != name || argument.size() <= name.size() || argument[name.size()] != '=')
        return false;
    const std::string text(argument.substr(name.size() + 1));
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || value < 0) {
        std::fprintf(stderr, "generate_data: bad value in %s\n", text.c_str());
        std::exit(2);
    }
    return true;
}

const char* const usage =
    "usage: generate_data [--size-mb=N | --med-records=N] [--seed=S] [--key-script=FILE]\n"
    "Writes a data file of about N MB (default 1), or with exactly N MED records,\n"
    "to standard output; the same seed gives the same bytes.\n";

} // namespace

int main(int argc, char** argv) {
    long long sizeMb = 1;
    long long medRecords = -1;
    long long seed = 1;
    std::string keyScript;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (takeValue(argument, "--size-mb", sizeMb) || takeValue(argument, "--med-records", medRecords) ||
            takeValue(argument, "--seed", seed))
            continue;
        if (argument.substr(0, 13) == "--key-script=") {
            keyScript = std::string(argument.substr(13));
            continue;
        }
        std::fputs(usage, argument == "--help" ? stdout : stderr);
        return argument == "--help" ? 0 : 2;
    }

    Rng rng;
    rng.state = static_cast<std::uint64_t>(seed);
    Counts counts;
    const long long targetBytes = sizeMb * 1024 * 1024;
    std::string out;
    out.reserve(1 << 21);
    out += "REM, arquivo de dados gerado para medidas de desempenho, semente ";
    appendInt(out, seed);
    out += crlf;
    long long index = 0;
    while (true) {
        const long long medLeft = medRecords >= 0 ? medRecords - counts.medRecords : -1;
        if (medRecords >= 0 ? medLeft <= 0 : counts.bytes + static_cast<long long>(out.size()) >= targetBytes) break;
        writeCollection(out, rng, index++, medLeft, counts);
        if (out.size() >= (1u << 20)) {
            counts.bytes += static_cast<long long>(std::fwrite(out.data(), 1, out.size(), stdout));
            out.clear();
        }
    }
    counts.bytes += static_cast<long long>(std::fwrite(out.data(), 1, out.size(), stdout));
    if (std::fflush(stdout) != 0) {
        std::perror("generate_data");
        return 1;
    }

    if (!keyScript.empty()) {
        std::FILE* keys = std::fopen(keyScript.c_str(), "wb");
        if (keys == nullptr) {
            std::perror(keyScript.c_str());
            return 1;
        }
        // P moves on from every collection but the last, where F finishes
        // (as a P would, the data being at its end); no key is left over.
        std::fputs("# P through every collection, then F\n", keys);
        for (long long c = 1; c < counts.collections; ++c) std::fputs(c % 40 == 0 ? "P\n" : "P ", keys);
        std::fputs("F\n", keys);
        std::fclose(keys);
    }
    std::fprintf(stderr, "collections=%lld sites=%lld med_records=%lld bytes=%lld\n", counts.collections,
                 counts.sites, counts.medRecords, counts.bytes);
    return 0;
}
