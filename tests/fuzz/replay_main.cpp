// Replays the inputs kept in the directories given through a fuzz target's
// entry point, without libFuzzer, so that every build (the sanitizer build
// above all) runs the inputs that once failed. A fault ends the process as
// it would end the fuzzer; the name of the input it met is printed first.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv)
{
    std::vector<std::filesystem::path> inputs;
    for (int k = 1; k < argc; ++k) {
        // Absolute names: the targets change into a scratch directory.
        const std::filesystem::path dir = std::filesystem::absolute(argv[k]);
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.is_regular_file())
                inputs.push_back(entry.path());
    }
    std::sort(inputs.begin(), inputs.end());
    if (inputs.empty()) {
        std::cerr << "no inputs to replay\n";
        return 1;
    }
    for (const auto& input : inputs) {
        std::cerr << "replaying " << input.filename().string() << "\n";
        std::ifstream file(input, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::cerr << inputs.size() << " inputs replayed\n";
    return 0;
}
