#include "poles/mean_pole.h"

#include <cmath>

#include "poles/site_pole.h"

// Two means of the marked poles, formed from one pass over them:
//  - the first is the Fisher mean of the poles as unit vectors, with its
//    resultant length R, precision K and 95 % confidence radius;
//  - the second puts each pole's longitude and latitude through the
//    site-pole rotation as if they were a declination and an inclination at
//    the current site, sums the rotated vectors and takes their direction
//    and confidence radius the same way.
// As everywhere in the pole computations, every named quantity is a float and
// each formula is worked out in double and rounded once, when it is stored.
// The sums are stored after every addition, in table order.

namespace talvoren {

namespace {

double wide(float value) { return static_cast<double>(value); }

double wide(int value) { return static_cast<double>(value); }

// The length of a resultant, taken with the x that vectorLatLon used, so that
// an all-zero sum still has the length of the guard.
float resultantOf(float usedX, float y, float z)
{
    return static_cast<float>(std::sqrt(wide(usedX) * wide(usedX) + wide(y) * wide(y) + wide(z) * wide(z)));
}

} // namespace

MeanSums markedSums(const std::vector<MarkedPole>& marked, float siteLat, float siteLon)
{
    const double rad = wide(RAD);
    MeanSums s;
    for (const MarkedPole& pole : marked) {
        s.n += 1;
        s.lastAlpha95 = pole.siteAlpha95;

        const double lonRad = wide(pole.poleLon) * rad;
        const double latRad = wide(pole.poleLat) * rad;
        s.sx = static_cast<float>(std::cos(lonRad) * std::cos(latRad) + wide(s.sx));
        s.sy = static_cast<float>(std::sin(lonRad) * std::cos(latRad) + wide(s.sy));
        s.sz = static_cast<float>(std::sin(latRad) + wide(s.sz));

        // The last rotation of the site pole goes straight into the sums:
        // its components are never stored on their own.
        const SiteRotation r = siteRotation(siteLat, siteLon);
        const SiteAxesVector v = poleInSiteAxes(declinationTerms(pole.poleLon), inclinationTerms(pole.poleLat), r);
        s.tx = static_cast<float>((r.cosBeta * wide(v.vx) + wide(s.tx)) + r.sinBeta * wide(v.vy));
        s.ty = static_cast<float>((wide(s.ty) - r.sinBeta * wide(v.vx)) + r.cosBeta * wide(v.vy));
        s.tz = static_cast<float>(wide(s.tz) + wide(v.vz));
    }
    return s;
}

float alpha95Cosine(int n, float r)
{
    const double spread = std::exp(wide(alphaExponentNumerator) / (wide(n) - 1.0)) - 1.0;
    return static_cast<float>(1.0 - ((wide(n) - wide(r)) * spread) / wide(r));
}

float alpha95FromCosine(float cos95)
{
    if (cos95 < -1.0f) {
        cos95 = cosineFloor;
    }
    // The rule never gives a cosine above 1; should one come, it is the
    // zero radius rather than a value arccos has none for.
    if (cos95 > 1.0f) {
        cos95 = 1.0f;
    }
    return static_cast<float>(std::acos(wide(cos95)));
}

FisherStatistics vectorStatistics(int n, float r, float lastAlpha95)
{
    if (n == 1) {
        return FisherStatistics{singleEntryK, static_cast<float>(wide(lastAlpha95) * wide(RAD))};
    }
    if (n >= 2 && wide(r) >= wide(n)) {
        // Coincident poles: n - R is 0 or negative, so the ordinary formulas
        // have no finite value. Such a mean is as sure as a single entry.
        return FisherStatistics{singleEntryK, 0.0f};
    }
    FisherStatistics result;
    result.k = static_cast<float>((wide(n) - 1.0) / (wide(n) - wide(r)));
    result.alpha95 = alpha95FromCosine(alpha95Cosine(n, r));
    return result;
}

MeanPole computeMeanPole(const std::vector<MarkedPole>& marked, float siteLat, float siteLon)
{
    const MeanSums s = markedSums(marked, siteLat, siteLon);
    MeanPole mean;

    const VectorDirection second = vectorLatLon(s.tx, s.ty, s.tz, meanGuard);
    mean.secondLat = second.lat;
    mean.secondLon = second.lon;
    const float r2 = resultantOf(second.usedX, s.ty, s.tz);
    mean.secondA95 = vectorStatistics(s.n, r2, s.lastAlpha95).alpha95;

    const VectorDirection first = vectorLatLon(s.sx, s.sy, s.sz, meanGuard);
    mean.meanLat = first.lat;
    mean.meanLon = first.lon;
    mean.resultantLength = resultantOf(first.usedX, s.sy, s.sz);
    const FisherStatistics stats = vectorStatistics(s.n, mean.resultantLength, s.lastAlpha95);
    mean.fisherK = stats.k;
    mean.meanA95 = stats.alpha95;
    return mean;
}

} // namespace talvoren
