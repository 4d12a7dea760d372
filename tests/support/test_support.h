#pragma once
// Helpers shared by the test programs.

#include <filesystem>
#include <string>

namespace talvoren::testing {

// A fresh empty directory under the system's temporary directory, removed
// when the object goes out of scope.
struct TempDir {
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::filesystem::path path;
    std::filesystem::path operator/(const std::string& name) const { return path / name; }
};

std::string readFileBytes(const std::filesystem::path& file);
void writeFileBytes(const std::filesystem::path& file, const std::string& bytes);

// Runs the built talvoren program in directory dir with the given arguments
// (each one shell-quoted), standard input from /dev/null unless stdinFile is
// given; returns the exit status and fills the captured outputs.
struct ProgramRun {
    int exitStatus = -1;
    std::string standardOutput;
    std::string standardError;
};
ProgramRun runProgram(const std::filesystem::path& dir, const std::string& arguments,
                      const std::string& stdinFile = "/dev/null");

std::string testDataPath(const std::string& relative);
std::string examplesPath(const std::string& relative);

} // namespace talvoren::testing
