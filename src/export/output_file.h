#pragma once
// An output file that appears under its name only when it is complete: it is
// written under a temporary name in the same directory and renamed at the end.

#include <fstream>
#include <string>

namespace talvoren {

struct OutputFile {
    std::string path;          // the final name
    std::string temporaryPath; // where it is written until commit
    std::ofstream stream;
    bool committed = false;

    explicit OutputFile(std::string finalPath);
    ~OutputFile(); // removes the temporary file unless committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Flushes, closes and renames; stops the run with a file message on failure.
    void commit();
};

void writeOutputFile(const std::string& path, const std::string& content);

} // namespace talvoren
