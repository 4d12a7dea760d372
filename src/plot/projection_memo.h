#pragma once
// The terms of the projection remembered by the rounded pole position they
// come from. Poles are rounded to a tenth of a degree, so a collection's
// poles take a few thousand positions at most, and the radius of a latitude
// and the sine and cosine of a longitude come back again and again. A
// remembered term is the very result of the same formula on the same
// argument, so every point is the same to the last bit. Without it the
// benchmark's first pass of a 100 MB file takes 3.7 % longer (the median of
// 20 pairs of runs taken in turn on one processor, 265.8 against 255.3 ms).

#include <array>
#include <cstddef>
#include <cstdint>

#include "poles/site_pole_memo.h"

namespace talvoren {

// The projected radius tan(colatitude / 2) of an absolute latitude.
struct RadiusSlot {
    std::uint64_t key = 0; // as a direction memo's key: the bits and a presence bit
    float radius = 0;
};

// The sine and cosine of a longitude, in double as the projection uses them.
struct LongitudeSlot {
    std::uint64_t key = 0;
    double sinLon = 0;
    double cosLon = 0;
};

// The memo of one run, held by the run and handed to the projection; none
// when the plain routes are asked for. Like the pole memo, its contents
// are values of pure functions of their keys.
struct ProjectionMemo {
    std::array<RadiusSlot, directionMemoSlots> radii{};
    std::array<LongitudeSlot, directionMemoSlots> longitudes{};
};

} // namespace talvoren
