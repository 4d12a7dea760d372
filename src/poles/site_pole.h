#pragma once
// The virtual geomagnetic pole of a site-mean direction, for a geocentric
// axial dipole. Every named quantity is a binary32 value; each formula is
// evaluated in double and rounded to single once, when it is stored.

#include <cstdint>

namespace talvoren {

// The program's angle constants, single precision.
inline constexpr float PI = 3.1415927f;           // 0x40490FDB
inline constexpr float RAD = PI / 180.0f;          // 0x3C8EFA35
inline constexpr float DEG = 180.0f / PI;          // 0x42652EE0
inline constexpr float sitePoleGuard = 1E-10f;     // 0x2EDBE6FF

enum class PolarityFilter : int { All = 0, Normal = 1, Reversed = -1 };

struct LatLon {
    float lat = 0; // radians
    float lon = 0; // radians, 0 to 2 PI
};

struct VectorDirection {
    float lat = 0;   // radians
    float lon = 0;   // radians, 0 to 2 PI
    float usedX = 0; // x, or the guard when x was 0
};

// The pole is composed of terms that each depend on one input alone, so
// that a memo can hold them: the frame longitude phi = 3 PI / 2 - D RAD and
// the palaeolatitude lambda = atan(tan(I RAD) / 2) of the direction, and the
// rotation angles alpha = PI / 2 - latitude RAD and beta = PI / 2 -
// longitude RAD of the site.
struct DeclinationTerms {
    double cosPhi = 0;
    double sinPhi = 0;
};
struct InclinationTerms {
    double cosLambda = 0;
    float uz = 0; // sin lambda, stored
};
struct SiteRotation {
    double cosAlpha = 0;
    double sinAlpha = 0;
    double cosBeta = 0;
    double sinBeta = 0;
};
DeclinationTerms declinationTerms(float declination);
InclinationTerms inclinationTerms(float inclination);
SiteRotation siteRotation(float siteLat, float siteLon);

// The pole as a unit vector of the site frame (ux, uy, uz), turned about the
// x axis by alpha: every component stored in single precision.
struct SiteAxesVector {
    float vx = 0, vy = 0, vz = 0;
};
SiteAxesVector poleInSiteAxes(const DeclinationTerms& d, const InclinationTerms& i, const SiteRotation& r);
// The last rotation, about the z axis by beta, and the pole's latitude and
// longitude in radians: the one formula of the pole.
LatLon sitePoleOf(const DeclinationTerms& d, const InclinationTerms& i, const SiteRotation& r);

struct SitePoleMemo;

// Declination and inclination of a direction and the site position, all in
// degrees; the pole in radians.
LatLon sitePole(float declination, float inclination, float siteLat, float siteLon);
VectorDirection vectorLatLon(float x, float y, float z, float guard);
// Radians to degrees rounded to 0.1, an exact half upwards.
float roundToTenth(float angleRad);
// The same rounding on a degree value: floor(degrees x 10 + 0.5) / 10, in
// double, stored in single. roundToTenth(v) is this of v x DEG, a product
// that double holds exactly.
float roundDegreesToTenth(double degrees);

struct EntryPole {
    float poleLat = 0; // degrees, rounded to 0.1
    float poleLon = 0; // degrees, rounded to 0.1, 0 to 360
};
// The rounded pole of a site-mean direction (degrees in, degrees out), with
// its terms from the memo when one is given, worked out afresh without.
EntryPole entryPole(float declination, float inclination, float siteLat, float siteLon,
                    SitePoleMemo* memo = nullptr);
// Whether the filter keeps a pole of this rounded latitude: dropped when
// poleLat times the filter is below zero, so 0.0 passes every filter.
bool filterKeeps(PolarityFilter filter, float poleLat);

} // namespace talvoren
