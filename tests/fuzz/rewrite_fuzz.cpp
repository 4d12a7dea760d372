// Arbitrary data files and results stores through the rewrite at the finish.
// The input is split at its first 0xFF byte: the store before, the data file
// after (all of it is the data file when there is none).

#include <cstddef>
#include <cstdint>
#include <string>

#include "run_in_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t split = input.find('\xff');
    std::string store = split == std::string::npos ? std::string(" 1  10.0  20.0   3.0  30.0  40.0   4.0  \"01\"\r\n")
                                                   : input.substr(0, split);
    std::string file = split == std::string::npos ? input : input.substr(split + 1);
    if (store.empty())
        store = " 0    0.0   0.0   0.0   0.0   0.0   0.0  \"\"\r\n";
    talvoren::fuzzing::runWithKeys(file, store, "F");
    return 0;
}
