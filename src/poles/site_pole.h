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

// The intermediate quantities of sitePole, steps 1 to 6, each stored in
// single precision; the mean of marked entries sums them in its own order.
struct SitePoleFrame {
    float phi = 0, lambda = 0;
    float ux = 0, uy = 0, uz = 0;
    float alpha = 0, beta = 0;
    float vx = 0, vy = 0, vz = 0;
};

// Declination and inclination of a direction and the site position, all in
// degrees, to the frame quantities of the pole computation.
SitePoleFrame sitePoleFrame(float declination, float inclination, float siteLat, float siteLon);
// The pole in radians.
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
// The rounded pole of a site-mean direction (degrees in, degrees out).
EntryPole entryPole(float declination, float inclination, float siteLat, float siteLon);
// Whether the filter keeps a pole of this rounded latitude: dropped when
// poleLat times the filter is below zero, so 0.0 passes every filter.
bool filterKeeps(PolarityFilter filter, float poleLat);

} // namespace talvoren
