#include "poles/site_pole.h"

#include <cmath>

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

SitePoleFrame sitePoleFrame(float declination, float inclination, float siteLat, float siteLon)
{
    const double pi = wide(PI);
    const double rad = wide(RAD);
    SitePoleFrame f;

    // 1. Frame longitude of the pole: 270 degrees minus the declination.
    f.phi = static_cast<float>((3.0 * pi) / 2.0 - wide(declination) * rad);
    // 2. Palaeolatitude from the dipole formula tan I = 2 tan(lambda).
    f.lambda = static_cast<float>(std::atan(std::tan(wide(inclination) * rad) * 0.5));
    // 3. The pole as a unit vector of the site frame.
    const double cosLambda = std::cos(wide(f.lambda)); // one call serves both
    f.ux = static_cast<float>(cosLambda * std::cos(wide(f.phi)));
    f.uy = static_cast<float>(cosLambda * std::sin(wide(f.phi)));
    f.uz = static_cast<float>(std::sin(wide(f.lambda)));
    // 4. Rotation angles: the site's colatitude and 90 degrees minus its longitude.
    f.alpha = static_cast<float>(pi / 2.0 - wide(siteLat) * rad);
    f.beta = static_cast<float>(pi / 2.0 - wide(siteLon) * rad);
    // 5. Rotation about the x axis by alpha.
    const double cosAlpha = std::cos(wide(f.alpha));
    const double sinAlpha = std::sin(wide(f.alpha));
    f.vx = f.ux;
    f.vy = static_cast<float>(cosAlpha * wide(f.uy) + sinAlpha * wide(f.uz));
    f.vz = static_cast<float>(-sinAlpha * wide(f.uy) + cosAlpha * wide(f.uz));
    return f;
}

LatLon sitePole(float declination, float inclination, float siteLat, float siteLon)
{
    const SitePoleFrame f = sitePoleFrame(declination, inclination, siteLat, siteLon);
    // 6. Rotation about the z axis by beta.
    const double cosBeta = std::cos(wide(f.beta));
    const double sinBeta = std::sin(wide(f.beta));
    const float px = static_cast<float>(cosBeta * wide(f.vx) + sinBeta * wide(f.vy));
    const float py = static_cast<float>(-sinBeta * wide(f.vx) + cosBeta * wide(f.vy));
    // 7. Back to latitude and longitude.
    const VectorDirection d = vectorLatLon(px, py, f.vz, sitePoleGuard);
    return LatLon{d.lat, d.lon};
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

EntryPole entryPole(float declination, float inclination, float siteLat, float siteLon)
{
    const LatLon pole = sitePole(declination, inclination, siteLat, siteLon);
    return EntryPole{roundToTenth(pole.lat), roundToTenth(pole.lon)};
}

bool filterKeeps(PolarityFilter filter, float poleLat)
{
    return wide(poleLat) * static_cast<double>(static_cast<int>(filter)) >= 0.0;
}

} // namespace talvoren
