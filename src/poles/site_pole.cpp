#include "poles/site_pole.h"

#include <cmath>

#include "poles/site_pole_memo.h"

// The pole of a geocentric axial dipole lies 90 degrees minus the
// palaeolatitude away from the site, where tan I = 2 tan(palaeolatitude), on
// the great circle that leaves the site in the azimuth of the declination.
// It is formed in a frame that has the site at its north pole and then turned
// into geographic axes by two rotations.
//
// Every quantity given a name below is a float. Its formula is worked out in
// double, on the stored floats promoted exactly, and rounded to single once,
// by the static_cast of the store. The final rounding to a tenth of a degree
// shows the last bit of these stores, so none of them may be merged or
// skipped.

namespace talvoren {

namespace {

double wide(float value) { return static_cast<double>(value); }

} // namespace

DeclinationTerms declinationTerms(float declination)
{
    // 1. Frame longitude of the pole: 270 degrees minus the declination.
    const float phi = static_cast<float>((3.0 * wide(PI)) / 2.0 - wide(declination) * wide(RAD));
    return DeclinationTerms{std::cos(wide(phi)), std::sin(wide(phi))};
}

InclinationTerms inclinationTerms(float inclination)
{
    // 2. Palaeolatitude from the dipole formula tan I = 2 tan(lambda).
    const float lambda = static_cast<float>(std::atan(std::tan(wide(inclination) * wide(RAD)) * 0.5));
    return InclinationTerms{std::cos(wide(lambda)), static_cast<float>(std::sin(wide(lambda)))};
}

SiteRotation siteRotation(float siteLat, float siteLon)
{
    // 4. Rotation angles: the site's colatitude and 90 degrees minus its longitude.
    const float alpha = static_cast<float>(wide(PI) / 2.0 - wide(siteLat) * wide(RAD));
    const float beta = static_cast<float>(wide(PI) / 2.0 - wide(siteLon) * wide(RAD));
    return SiteRotation{std::cos(wide(alpha)), std::sin(wide(alpha)), std::cos(wide(beta)), std::sin(wide(beta))};
}

SiteAxesVector poleInSiteAxes(const DeclinationTerms& d, const InclinationTerms& i, const SiteRotation& r)
{
    // 3. The pole as a unit vector of the site frame.
    const float ux = static_cast<float>(i.cosLambda * d.cosPhi);
    const float uy = static_cast<float>(i.cosLambda * d.sinPhi);
    const float uz = i.uz;
    // 5. Rotation about the x axis by alpha.
    SiteAxesVector v;
    v.vx = ux;
    v.vy = static_cast<float>(r.cosAlpha * wide(uy) + r.sinAlpha * wide(uz));
    v.vz = static_cast<float>(-r.sinAlpha * wide(uy) + r.cosAlpha * wide(uz));
    return v;
}

LatLon sitePoleOf(const DeclinationTerms& d, const InclinationTerms& i, const SiteRotation& r)
{
    const SiteAxesVector v = poleInSiteAxes(d, i, r);
    // 6. Rotation about the z axis by beta.
    const float px = static_cast<float>(r.cosBeta * wide(v.vx) + r.sinBeta * wide(v.vy));
    const float py = static_cast<float>(-r.sinBeta * wide(v.vx) + r.cosBeta * wide(v.vy));
    // 7. Back to latitude and longitude.
    const VectorDirection pole = vectorLatLon(px, py, v.vz, sitePoleGuard);
    return LatLon{pole.lat, pole.lon};
}

LatLon sitePole(float declination, float inclination, float siteLat, float siteLon)
{
    return sitePoleOf(declinationTerms(declination), inclinationTerms(inclination), siteRotation(siteLat, siteLon));
}

VectorDirection vectorLatLon(float x, float y, float z, float guard)
{
    const double pi = wide(PI);
    VectorDirection d;

    // The guard stands in for a zero length or a zero x before either divides.
    float h = static_cast<float>(std::sqrt(wide(x) * wide(x) + wide(y) * wide(y)));
    if (h == 0.0f) {
        h = guard;
    }
    d.lat = static_cast<float>(std::atan(wide(z) / wide(h)));
    if (x == 0.0f) {
        x = guard;
    }
    d.usedX = x;
    const float a = static_cast<float>(std::atan(std::fabs(wide(y) / wide(x))));

    // The quadrant follows the signs of x and y; a longitude stays in 0 to 2 PI.
    if (x > 0.0f && y >= 0.0f) {
        d.lon = a;
    } else if (x < 0.0f && y >= 0.0f) {
        d.lon = static_cast<float>(pi - wide(a));
    } else if (x < 0.0f) {
        d.lon = static_cast<float>(pi + wide(a));
    } else {
        d.lon = static_cast<float>((2.0 * pi) - wide(a));
    }
    return d;
}

float roundDegreesToTenth(double degrees)
{
    // floor rounds towards minus infinity, so an exact half goes upwards:
    // 0.25 gives 0.3 and -0.25 gives -0.2.
    const double t = degrees * 10.0 + 0.5;
    return static_cast<float>(std::floor(t) / 10.0);
}

float roundToTenth(float angleRad)
{
    // The product of two floats is exact in double, so the whole of
    // v x DEG x 10 + 0.5 is evaluated as one double formula.
    return roundDegreesToTenth(wide(angleRad) * wide(DEG));
}

EntryPole entryPole(float declination, float inclination, float siteLat, float siteLon, SitePoleMemo* memo)
{
    const LatLon pole = memo != nullptr ? memoisedSitePole(*memo, declination, inclination, siteLat, siteLon)
                                        : sitePole(declination, inclination, siteLat, siteLon);
    return EntryPole{roundToTenth(pole.lat), roundToTenth(pole.lon)};
}

bool filterKeeps(PolarityFilter filter, float poleLat)
{
    return wide(poleLat) * static_cast<double>(static_cast<int>(filter)) >= 0.0;
}

} // namespace talvoren
