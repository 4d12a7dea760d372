#pragma once
// Random whole runs for the differential check: a data file, a key script
// and perhaps a results store of an earlier run, the same for the same seed
// on every machine. Half of the cases are realistic files of collections,
// sites, blocks, samples and site means written in every layout the format
// allows, half of those in the form the program's rewrite writes (quoted
// tags, blank-separated items, mean-pole lines); the other half are such
// files damaged by cuts, insertions of the bytes the reading rules treat
// apart, and out-of-range numbers.

#include <cstdint>
#include <string>

namespace talvoren::differential {

struct WholeRunCase {
    std::string dataFile;
    std::string keyScript;   // SNAP and SNAPTEXT steps name files in the run's directory
    std::string resultStore; // empty: no store before the run
    std::string exportFormat; // "csv" or "magic": the table the export run writes
};

WholeRunCase randomCase(std::uint64_t seed);

} // namespace talvoren::differential
