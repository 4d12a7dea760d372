// Built and run when the project is configured with GCC: exit status 1 when
// the compiler, at the optimisation of a Release build, drops the rounding
// to single precision of two neighbouring products, as GCC 12's basic-block
// vectoriser does. It then computes point() below as
//     unpcklpd; cvtss2sd; mulpd; mulpd; addpd; cvtpd2ps
// keeping r * s and r * c in double through the scaling, where u and v must
// be rounded to float first (cvtpd2ps, cvtps2pd). The screen positions of
// the poles are made this way.
#include <cstdint>
#include <cstring>

struct Point {
    float x, y;
};

__attribute__((noinline)) Point point(float r, double s, double c)
{
    const float u = static_cast<float>(static_cast<double>(r) * s);
    const float v = static_cast<float>(static_cast<double>(r) * c);
    return {static_cast<float>(152.0 * static_cast<double>(u) + 180.0),
            static_cast<float>(-64.0 * static_cast<double>(v) + 76.0)};
}

int main()
{
    // r = 0x1.45064cp+0, s = -0x1.3e1475ad1999dp-1: x must be 0x1.e0df7cp+5;
    // without the rounding of u it comes out 0x1.e0df7ap+5.
    volatile float r = 0x1.45064cp+0f; // not known when compiling
    volatile double s = -0x1.3e1475ad1999dp-1;
    volatile double c = -0x1.9135aa0f297ffp-1;
    const Point p = point(r, s, c);
    const float expected = 0x1.e0df7cp+5f;
    return std::memcmp(&p.x, &expected, sizeof expected) == 0 ? 0 : 1;
}
