#pragma once
// The paleolatitude of a site-mean direction and the semi-axes dp and dm of
// the confidence oval of its pole (Butler 1992), in double precision from
// the inclination and alpha95 as the data file holds them. They are other
// software's figures, for the tables, not the program's single-precision
// model of the pole.

#include <array>
#include <cstdint>
#include <optional>

namespace talvoren {

struct PoleConfidence {
    double paleolat = 0; // degrees, from tan(paleolat) = tan(I) / 2
    double dp = 0;       // degrees, along the great circle from the site to the pole
    double dm = 0;       // degrees, across it
};

// What an inclination gives, |I| <= 90: dp and dm are alpha95 times these.
struct InclinationFigures {
    double paleolat = 0;
    double dpPerAlpha95 = 0;
    double dmPerAlpha95 = 0;
};
InclinationFigures inclinationFigures(float inclination);

// The figures of the inclinations met last, by their bits: a table of a
// million rows holds a few thousand inclinations, so that most rows need no
// tangent and arctangent of their own. Each is formed exactly as above.
struct PoleConfidenceMemo {
    static constexpr int slotBits = 12;
    std::array<std::uint32_t, std::size_t{1} << slotBits> keys;
    std::array<InclinationFigures, std::size_t{1} << slotBits> figures{};
    PoleConfidenceMemo() { keys.fill(0xFFFFFFFFu); } // no inclination within 90 has these bits
};

// Nothing where |I| > 90 or alpha95 lies outside 0 to 180 (NaN included).
// With a memo the inclination's figures come from it, worked out afresh
// without.
std::optional<PoleConfidence> poleConfidenceOf(float inclination, float alpha95, PoleConfidenceMemo* memo = nullptr);

// Degrees as a whole number of tenths, an exact half away from zero.
long tenthsAwayFromZero(double degrees);

} // namespace talvoren
