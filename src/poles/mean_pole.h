#pragma once
// The two means of the marked entries (the Fisher mean of their poles, and
// the mean of their poles put through sitePole at the current site), with
// R, K and alpha95.

#include <vector>

namespace talvoren {

inline constexpr float meanGuard = 1E-7f;            // 0x33D6BF95
inline constexpr float alphaExponentNumerator = 2.9957f; // 0x403FB98C, ln 20
inline constexpr float singleEntryK = 100000.0f;     // 0x47C35000
inline constexpr float cosineFloor = -0.9999999f;    // 0xBF7FFFFE

// All angles in radians; all 0 at the start of a run.
struct MeanPole {
    float meanLon = 0, meanLat = 0, meanA95 = 0;
    float secondLon = 0, secondLat = 0, secondA95 = 0;
    float resultantLength = 0;
    float fisherK = 0;
};

// One marked entry as the mean reads it (degrees).
struct MarkedPole {
    float poleLon = 0;
    float poleLat = 0;
    float siteAlpha95 = 0;
};

// Both means of the given poles, in table order, at the site (degrees).
MeanPole computeMeanPole(const std::vector<MarkedPole>& marked, float siteLat, float siteLon);

// The running sums of the marked poles, each stored in single precision
// after every addition: S of the poles' unit vectors, T of the poles put
// through the site-pole rotation at the site.
struct MeanSums {
    int n = 0;
    float sx = 0, sy = 0, sz = 0;
    float tx = 0, ty = 0, tz = 0;
    float lastAlpha95 = 0; // degrees, own alpha95 of the last pole summed
};
MeanSums markedSums(const std::vector<MarkedPole>& marked, float siteLat, float siteLon);

struct FisherStatistics {
    float k = 0;
    float alpha95 = 0; // radians
};
// K and alpha95 for n vectors of resultant length r; lastAlpha95 (degrees) is
// the own alpha95 of the last marked entry, used when n is 1.
// n is 0 or more and r above 0 (the zero guard keeps every resultant
// there). When n is 2 or more and r reaches n (coincident poles, rounding),
// K is singleEntryK and alpha95 is 0, so nothing infinite is ever stored.
FisherStatistics vectorStatistics(int n, float r, float lastAlpha95);
// The cosine of alpha95 for n vectors (n not 1) of resultant length r,
// 1 - (n - r)(20^(1/(n-1)) - 1) / r, stored in single precision.
float alpha95Cosine(int n, float r);
// arccos of the cosine in radians; a cosine below -1 is first raised to
// cosineFloor, exactly -1 stays.
float alpha95FromCosine(float cos95);

} // namespace talvoren
