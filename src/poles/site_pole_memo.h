#pragma once
// The terms of the pole (declinationTerms, inclinationTerms, siteRotation)
// remembered by their arguments. Declinations and inclinations are recorded
// to a tenth of a degree, so the same few thousand values come back again
// and again, and every site mean of one site shares its rotation. A
// remembered term is the very result of its function on the same argument,
// so every pole is the same to the last bit; only the calls that would
// repeat are spared. This saves 4 % of the instructions of the benchmark's
// first pass (callgrind, its 10 MB file).

#include <array>
#include <cstddef>
#include <cstdint>

#include "poles/site_pole.h"

namespace talvoren {

// A slot remembers the terms of one argument, named by its exact bits with a
// presence bit above them: a zero key is an empty slot, which no argument
// matches, so a table of zeros is an empty table.
struct DeclinationSlot {
    std::uint64_t key = 0;
    DeclinationTerms terms{};
};

struct InclinationSlot {
    std::uint64_t key = 0;
    InclinationTerms terms{};
};

// Twice the 1801 tenths of a degree an inclination can take: the values of
// one collection seldom meet in a slot. A value that meets another in its
// slot takes the slot over.
inline constexpr std::size_t directionMemoSlots = 4096;

// The slot of an argument in a table of directionMemoSlots, and its key
// there: its bits and the presence bit.
std::size_t directionSlotOf(float argument);
std::uint64_t directionMemoKeyOf(float argument);

// The memo of one run, held by the run and handed to entryPole. Its
// contents are values of pure functions of their keys, so a memo can be
// shared by any number of computations, kept for the whole run, or started
// afresh, without a change in any result.
struct SitePoleMemo {
    std::array<DeclinationSlot, directionMemoSlots> declinations{};
    std::array<InclinationSlot, directionMemoSlots> inclinations{};
    // The rotation of the last site position asked for: every site mean of
    // one site asks for the same one.
    bool siteKnown = false;
    std::uint32_t siteLatBits = 0;
    std::uint32_t siteLonBits = 0;
    SiteRotation site{};
};

// sitePoleOf the terms of the arguments, those seen before taken from the
// memo and the new ones left there.
LatLon memoisedSitePole(SitePoleMemo& memo, float declination, float inclination, float siteLat, float siteLon);

} // namespace talvoren
