#pragma once
// The values of short number items already converted, known by their bytes.
// The numbers of a data file repeat so often (angles to a tenth,
// intensities, counts) that the rewrite finds most of its block and sample
// numbers here: without it the rewrite of a 100 MB file takes 13 % longer
// (499 against 563 ms) and counts 21 % more instructions. The first pass
// gains about 1 % and takes none. With half its slots (16,384), and the
// number text cache of the rewrite at half its size too, the values of the
// generated files (intensities to the hundred-thousandth, angles to a
// tenth) pushed one another out so often that the rewrite of the
// normalised 100 MB file took 2.5 % longer. The memo belongs to the reading that
// hands it to its scanner; a value is a pure function of its key, so a memo
// could be shared, kept or dropped without changing any result.

#include <cstdint>
#include <vector>

namespace talvoren {

// An item of at most seven bytes, known by them and its length in the top
// byte (an item holds no NUL, so no two share a key), and its value.
struct NumberMemoSlot {
    std::uint64_t key = 0; // 0: empty (no item of length 0 enters)
    float value = 0;
};

inline constexpr int numberMemoSlotBits = 15;

struct NumberMemo {
    std::vector<NumberMemoSlot> slots = std::vector<NumberMemoSlot>(std::size_t{1} << numberMemoSlotBits);
};

} // namespace talvoren
