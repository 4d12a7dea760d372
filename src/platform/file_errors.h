#pragma once
// File-system failures in the program's terms.

#include <string>

namespace talvoren {

// The message for a failed file operation, from its errno value:
// "File not found", "Permission denied", "Disk full", "Path/File access error", ...
std::string fileErrorMessage(int errnoValue);

// Stops the run with the message for errnoValue and the file concerned.
[[noreturn]] void stopOnFileError(int errnoValue, const std::string& fileName);

} // namespace talvoren
