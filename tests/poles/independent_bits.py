#!/usr/bin/env python3
"""Expected bit patterns of the site pole, the mean pole and the screen
projection for chosen inputs, worked out apart from the program: Python's
own double arithmetic (every operation rounded once, as written: no
compiler, no fused multiply-add, no vectoriser) and struct for each rounding
to single precision. Prints the C++ tables of independent_bits_test.cpp:

    python3 tests/poles/independent_bits.py
"""
import math
import struct


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


def bits(x):
    return '0x%08X' % struct.unpack('<I', struct.pack('<f', x))[0]


def from_bits(b):
    return struct.unpack('<f', struct.pack('<I', b))[0]


PI = from_bits(0x40490FDB)
RAD = from_bits(0x3C8EFA35)
DEG = from_bits(0x42652EE0)
SITE_GUARD = from_bits(0x2EDBE6FF)
MEAN_GUARD = from_bits(0x33D6BF95)
ALPHA_NUMERATOR = from_bits(0x403FB98C)
SINGLE_K = from_bits(0x47C35000)
COSINE_FLOOR = from_bits(0xBF7FFFFE)
assert PI == f32(3.1415927) and SITE_GUARD == f32(1e-10) and MEAN_GUARD == f32(1e-7)


def frame(dec, inc, lat, lon):
    f = {}
    f['phi'] = f32((3.0 * PI) / 2.0 - dec * RAD)
    f['lam'] = f32(math.atan(math.tan(inc * RAD) * 0.5))
    cl = math.cos(f['lam'])
    f['ux'] = f32(cl * math.cos(f['phi']))
    f['uy'] = f32(cl * math.sin(f['phi']))
    f['uz'] = f32(math.sin(f['lam']))
    f['alpha'] = f32(PI / 2.0 - lat * RAD)
    f['beta'] = f32(PI / 2.0 - lon * RAD)
    ca, sa = math.cos(f['alpha']), math.sin(f['alpha'])
    f['vx'] = f['ux']
    f['vy'] = f32(ca * f['uy'] + sa * f['uz'])
    f['vz'] = f32(-sa * f['uy'] + ca * f['uz'])
    return f


def direction(x, y, z, guard):
    h = f32(math.sqrt(x * x + y * y))
    if h == 0.0:
        h = guard
    lat = f32(math.atan(z / h))
    if x == 0.0:
        x = guard
    a = f32(math.atan(abs(y / x)))
    if x > 0.0 and y >= 0.0:
        lon = a
    elif x < 0.0 and y >= 0.0:
        lon = f32(PI - a)
    elif x < 0.0:
        lon = f32(PI + a)
    else:
        lon = f32((2.0 * PI) - a)
    return lat, lon, x


def site_pole(dec, inc, lat, lon):
    f = frame(dec, inc, lat, lon)
    cb, sb = math.cos(f['beta']), math.sin(f['beta'])
    px = f32(cb * f['vx'] + sb * f['vy'])
    py = f32(-sb * f['vx'] + cb * f['vy'])
    plat, plon, _ = direction(px, py, f['vz'], SITE_GUARD)
    return plat, plon


def tenth(rad):
    return f32(math.floor(rad * DEG * 10.0 + 0.5) / 10.0)


def statistics(n, r, last_alpha):
    if n == 1:
        return SINGLE_K, f32(last_alpha * RAD)
    if n >= 2 and r >= n:
        return SINGLE_K, 0.0
    k = f32((n - 1.0) / (n - r))
    spread = math.exp(ALPHA_NUMERATOR / (n - 1.0)) - 1.0
    c = f32(1.0 - ((n - r) * spread) / r)
    if c < -1.0:
        c = COSINE_FLOOR
    if c > 1.0:
        c = 1.0
    return k, f32(math.acos(c))


def mean_pole(marked, lat, lon):
    sx = sy = sz = tx = ty = tz = 0.0
    last = 0.0
    for plon, plat, alpha in marked:
        last = alpha
        lr, ar = plon * RAD, plat * RAD
        sx = f32(math.cos(lr) * math.cos(ar) + sx)
        sy = f32(math.sin(lr) * math.cos(ar) + sy)
        sz = f32(math.sin(ar) + sz)
        f = frame(plon, plat, lat, lon)
        cb, sb = math.cos(f['beta']), math.sin(f['beta'])
        tx = f32((cb * f['vx'] + tx) + sb * f['vy'])
        ty = f32((ty - sb * f['vx']) + cb * f['vy'])
        tz = f32(tz + f['vz'])
    n = len(marked)
    slat, slon, sux = direction(tx, ty, tz, MEAN_GUARD)
    r2 = f32(math.sqrt(sux * sux + ty * ty + tz * tz))
    second_a95 = statistics(n, r2, last)[1]
    mlat, mlon, mux = direction(sx, sy, sz, MEAN_GUARD)
    r = f32(math.sqrt(mux * mux + sy * sy + sz * sz))
    k, a95 = statistics(n, r, last)
    return [mlon, mlat, a95, slon, slat, second_a95, r, k]


def screen_point(lon, lat):
    r = f32(math.tan(((90.0 - abs(lat)) * RAD) / 2))
    lr = lon * RAD
    u = f32(r * math.sin(lr))
    v = f32(r * math.cos(lr))
    return f32(152.0 * u + 180.0), f32(-64.0 * v + 76.0)


# declination, inclination, site latitude, site longitude (degrees)
SITE_POLES = [
    (358.2, -46.2, -29.686667, -53.808333),
    (187.8, 46.0, -29.647222, -53.851389),
    (7.8, -46.3, -29.370833, -53.177778),
    (0.0, 0.0, 0.0, 0.0),
    (90.0, 0.0, 0.0, 0.0),
    (180.0, -89.9, 89.9, 179.9),
    (359.9, 89.9, -89.9, -179.9),
    (45.5, 60.25, 12.5, 300.75),
    (271.3, -10.1, -45.0, 135.0),
    (123.4, -45.6, 64.3, -21.9),
]

# The same as bit patterns: inputs where the z component of the pole in the
# site frame nearly cancels (-sin(alpha) uy + cos(alpha) uz), so that a fused
# multiply-add, whichever product it keeps unrounded, changes the pole's
# latitude in its last bits.
SITE_POLE_BITS = [
    (0x4123A4C8, 0x4245D986, 0xC26D24D0, 0xC31CF085),
    (0x433E1DAB, 0xC2706E72, 0xC2422719, 0xC1A48D25),
    (0x43375ED2, 0x4238ACBC, 0x4279CA76, 0x42EA22C4),
    (0x439B4A59, 0xC23D1100, 0x4248F66E, 0xC228895F),
]

# site latitude, longitude, then the marked poles (longitude, latitude, alpha95)
MEANS = [
    (-29.5, -53.5, [(330.5, 80.2, 7.1), (150.3, -82.4, 5.1), (10.0, 75.5, 2.8)]),
    (12.0, 45.0, [(200.0, -60.0, 3.5)]),
    (0.0, 0.0, [(10.0, 20.0, 1.0), (10.0, 20.0, 2.0)]),
    (-89.0, 179.0, [(0.0, 90.0, 4.0), (120.0, 89.0, 3.0), (240.0, 88.0, 2.0), (359.9, -1.5, 9.9)]),
]

# pole longitude, latitude (degrees)
POINTS = [(0.0, 90.0), (0.0, 0.0), (90.0, 45.0), (180.7, -60.3), (359.9, 0.1), (123.4, -89.9), (271.3, 10.1),
          (45.0, 30.0), (300.2, -75.6)]


def main():
    print('// Produced by independent_bits.py: declination, inclination, site latitude and')
    print('// longitude as given, then the pole latitude and longitude (radians) and the')
    print('// pole rounded to tenths (degrees).')
    print('const SitePoleBits sitePoleBits[] = {')
    inputs = [tuple(f32(x) for x in case) for case in SITE_POLES]
    inputs += [tuple(from_bits(x) for x in case) for case in SITE_POLE_BITS]
    for d, i, a, o in inputs:
        plat, plon = site_pole(d, i, a, o)
        print('    {%s, %s, %s, %s, %s, %s, %s, %s},' % (
            bits(d), bits(i), bits(a), bits(o), bits(plat), bits(plon), bits(tenth(plat)), bits(tenth(plon))))
    print('};')
    print('// Site latitude and longitude, the marked poles, then meanLon, meanLat,')
    print('// meanA95, secondLon, secondLat, secondA95, R and K.')
    print('const MeanPoleBits meanPoleBits[] = {')
    for lat, lon, marked in MEANS:
        poles = [(f32(a), f32(b), f32(c)) for a, b, c in marked]
        result = mean_pole(poles, f32(lat), f32(lon))
        pole_text = ', '.join('{%s, %s, %s}' % (bits(a), bits(b), bits(c)) for a, b, c in poles)
        print('    {%s, %s, {%s}, {%s}},' % (bits(f32(lat)), bits(f32(lon)), pole_text,
                                           ', '.join(bits(x) for x in result)))
    print('};')
    print('// Pole longitude and latitude (degrees), then the screen x and y.')
    print('const ProjectionBits projectionBits[] = {')
    for lon, lat in POINTS:
        x, y = screen_point(f32(lon), f32(lat))
        print('    {%s, %s, %s, %s},' % (bits(f32(lon)), bits(f32(lat)), bits(x), bits(y)))
    print('};')


if __name__ == '__main__':
    main()
