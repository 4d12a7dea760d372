#pragma once
// The paleolatitude of a site-mean direction and the semi-axes dp and dm of
// the confidence oval of its pole (Butler 1992), in double precision from
// the inclination and alpha95 as the data file holds them. They are other
// software's figures, for the tables, not the program's single-precision
// model of the pole.

#include <optional>

namespace talvoren {

struct PoleConfidence {
    double paleolat = 0; // degrees, from tan(paleolat) = tan(I) / 2
    double dp = 0;       // degrees, along the great circle from the site to the pole
    double dm = 0;       // degrees, across it
};

// Nothing where |I| > 90 or alpha95 lies outside 0 to 180 (NaN included).
std::optional<PoleConfidence> poleConfidenceOf(float inclination, float alpha95);

// Degrees as a whole number of tenths, an exact half away from zero.
long tenthsAwayFromZero(double degrees);

} // namespace talvoren
