#pragma once
// Runs the whole program in-process on fuzzed files, in a scratch directory
// of its own so that its temporary files stay there.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/driver.h"

namespace talvoren::fuzzing {

inline void enterScratchDirectory()
{
    static bool entered = false;
    if (entered)
        return;
    char pattern[] = "/tmp/talvoren-fuzz-XXXXXX";
    if (::mkdtemp(pattern) == nullptr || ::chdir(pattern) != 0)
        std::abort();
    entered = true;
}

inline void writeFile(const char* name, const std::string& bytes)
{
    std::FILE* file = std::fopen(name, "wb");
    if (file == nullptr)
        std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

inline int runWithKeys(const std::string& data, const std::string& store, const std::string& keys)
{
    enterScratchDirectory();
    writeFile("fuzz.dat", data);
    writeFile("keys.txt", keys);
    if (store.empty())
        std::remove("TALVOREN.$$1");
    else
        writeFile("TALVOREN.$$1", store);
    std::remove("TALVOREN.$$2");
    return runMain({"--no-backup", "--keys=keys.txt", "fuzz.dat"});
}

} // namespace talvoren::fuzzing
