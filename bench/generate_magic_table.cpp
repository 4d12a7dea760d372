// Writes a MagIC 3.0 sites table of any number of rows to standard output,
// the same bytes for the same seed on every machine:
//
//   generate_magic_table --rows=1000000 --seed=1 > sites.txt
//
// The rows take the shapes of real tables: a site is written once (its
// direction with its position and VGP), twice (the direction, then the same
// direction again with its VGP, position and an empty component name) or
// three times (geographic and tilt-corrected directions, then the
// tilt-corrected one again with its VGP). Some rows carry no direction (an
// intensity result) and some are marked bad. Locations hold from 50 to
// 3,000 sites, so that large ones are split into collections. Every number
// is written from a whole number, so no library routine changes a byte.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

struct Rng {
    std::uint64_t state = 0;
};

std::uint64_t nextBits(Rng& rng)
{
    rng.state += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = rng.state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

long long between(Rng& rng, long long lo, long long hi)
{
    return lo + static_cast<long long>(nextBits(rng) % static_cast<std::uint64_t>(hi - lo + 1));
}

// A whole number of hundredths or tenths as a decimal text: "-12.34".
void appendFixed(std::string& out, long long units, int decimals)
{
    if (units < 0) {
        out += '-';
        units = -units;
    }
    long long scale = decimals == 2 ? 100 : 10;
    out += std::to_string(units / scale);
    out += '.';
    std::string fraction = std::to_string(units % scale);
    out.append(static_cast<std::size_t>(decimals) - fraction.size(), '0');
    out += fraction;
}

constexpr const char* columns = "site\tlocation\tsamples\tlat\tlon\tdir_dec\tdir_inc\tdir_alpha95\tdir_k\t"
                                "dir_n_samples\tdir_tilt_correction\tdir_comp_name\tresult_quality\tmethod_codes\t"
                                "citations\tvgp_lat\tvgp_lon\tdescription";

struct Site {
    std::string name, location, samples;
    long long lat = 0, lon = 0;         // hundredths of a degree
    long long dec = 0, inc = 0, a95 = 0; // tenths
    int sampleCount = 0;
};

// One row; cells left out are empty.
void appendRow(std::string& out, const Site& site, bool position, bool direction, int tilt, bool vgp,
               std::string_view component, bool bad, long long tiltShift)
{
    out += site.name;
    out += '\t';
    out += site.location;
    out += '\t';
    out += site.samples;
    out += '\t';
    if (position) {
        appendFixed(out, site.lat, 2);
        out += '\t';
        appendFixed(out, site.lon, 2);
    } else {
        out += '\t';
    }
    out += '\t';
    if (direction) {
        appendFixed(out, (site.dec + tiltShift) % 3600, 1);
        out += '\t';
        appendFixed(out, site.inc, 1);
        out += '\t';
        appendFixed(out, site.a95, 1);
        out += "\t";
        out += std::to_string(40 + site.a95 % 300);
        out += '\t';
        out += std::to_string(site.sampleCount);
        out += '\t';
        out += std::to_string(tilt);
    } else {
        out += "\t\t\t\t\t";
    }
    out += '\t';
    out += component;
    out += '\t';
    out += bad ? "b" : "g";
    out += "\tDE-FM:LP-DIR-AF:SO-SUN\tThis study\t";
    if (vgp) {
        appendFixed(out, site.inc * 10 % 9000, 2);
        out += '\t';
        appendFixed(out, (site.dec * 10 + 18000) % 36000, 2);
    } else {
        out += '\t';
    }
    out += "\tSite mean of a lava flow\n";
}

} // namespace

int main(int argc, char** argv)
{
    long long rows = 1000;
    long long seed = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.substr(0, 7) == "--rows=") {
            rows = std::stoll(std::string(argument.substr(7)));
        } else if (argument.substr(0, 7) == "--seed=") {
            seed = std::stoll(std::string(argument.substr(7)));
        } else {
            std::fputs("usage: generate_magic_table [--rows=N] [--seed=S]\n", argument == "--help" ? stdout : stderr);
            return argument == "--help" ? 0 : 2;
        }
    }
    Rng rng;
    rng.state = static_cast<std::uint64_t>(seed);
    std::string out = "tab\tsites\n";
    out += columns;
    out += '\n';
    long long written = 0;
    long long sites = 0;
    Site site;
    for (long long location = 1; written < rows; ++location) {
        site.location = "Location " + std::to_string(location);
        const long long locationLat = between(rng, -8000, 8000);
        const long long locationLon = between(rng, 0, 35999);
        for (long long n = between(rng, 50, 3000); n > 0 && written < rows; --n) {
            site.name = "s" + std::to_string(++sites);
            site.sampleCount = static_cast<int>(between(rng, 1, 8));
            site.samples.clear();
            for (int k = 0; k < site.sampleCount; ++k)
                site.samples += (k > 0 ? ":" : "") + site.name + static_cast<char>('a' + k) + "1";
            site.lat = locationLat + between(rng, -50, 50);
            site.lon = (locationLon + between(rng, 0, 100)) % 36000;
            site.dec = between(rng, 0, 3599);
            site.inc = between(rng, -850, 850);
            site.a95 = between(rng, 10, 250);
            const long long shape = between(rng, 0, 99);
            if (shape < 3) { // an intensity result: no direction
                appendRow(out, site, true, false, 0, false, "", false, 0);
                ++written;
            } else if (shape < 5) { // a direction marked bad
                appendRow(out, site, true, true, 0, true, "", true, 0);
                ++written;
            } else if (shape < 40) {
                appendRow(out, site, true, true, 0, true, "", false, 0);
                ++written;
            } else if (shape < 70) {
                appendRow(out, site, false, true, 0, false, "A", false, 0);
                appendRow(out, site, true, true, 0, true, "", false, 0);
                written += 2;
            } else {
                appendRow(out, site, false, true, 0, false, "", false, 0);
                appendRow(out, site, false, true, 100, false, "", false, 75);
                appendRow(out, site, true, true, 100, true, "", false, 75);
                written += 3;
            }
            if (out.size() >= (1u << 20)) {
                std::fwrite(out.data(), 1, out.size(), stdout);
                out.clear();
            }
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (std::fflush(stdout) != 0) {
        std::perror("generate_magic_table");
        return 1;
    }
    std::fprintf(stderr, "rows=%lld sites=%lld\n", written, sites);
    return 0;
}
