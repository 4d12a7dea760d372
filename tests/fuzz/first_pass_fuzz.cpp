// Arbitrary data files through a whole first pass with a fixed key script
// that marks, averages, saves, pages, restarts and finishes.

#include <cstddef>
#include <cstdint>
#include <string>

#include "run_in_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    talvoren::fuzzing::runWithKeys(text, "", "ENTER DOWN ENTER M G P UP ENTER R T P P P F");
    return 0;
}
