#pragma once
// The 8 by 8 font of the text grid: printable ASCII and, above it, the
// letters and signs of the DOS code page 850 in which users' data files were
// often written (ç, ã, é, õ and the rest of Portuguese). Codes 0 to 31 are
// blank.

#include <array>
#include <cstdint>

namespace talvoren {

// Eight rows from the top; in each row the high bit is the leftmost pixel.
using TextGlyph = std::array<std::uint8_t, 8>;

const TextGlyph& textGlyph(unsigned char code);

} // namespace talvoren
