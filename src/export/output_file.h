#pragma once
// The files written for other software (tables, figures). A regular file,
// or a name that does not exist yet, gets its content the way the data file
// does at the finish: written to a temporary file beside it, flushed to
// disk and renamed over it, its permission bits kept, a symbolic link
// followed to the file it points to. An output that exists and is not a
// regular file (a device, a named pipe) and standard output ("-") are
// written into as they are, never replaced. Every failed write or close
// stops the run with the output's name; an output that is one of the
// guarded files (the data file and the program's own) is refused before
// anything is written.

#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/output_guard.h"

namespace talvoren {

inline constexpr const char* standardOutputName = "-";

// Collects what the stream writes and hands it on a block at a time.
struct OutputBuffer : std::streambuf {
    std::optional<FileReplacement> replacement; // a file replaced whole at the commit
    TextFileWriter direct;                      // standard output, a device or a named pipe
    std::vector<char> bytes = std::vector<char>(std::size_t{1} << 16);

    OutputBuffer();
    void handOn();

protected:
    int_type overflow(int_type c) override;
    int sync() override;
};

struct OutputFile {
    std::string name; // as given, for messages
    OutputBuffer buffer;
    std::ostream stream{&buffer};

    OutputFile(std::string outputName, const GuardedFiles& guarded);
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Writes the rest, then puts a replaced file in place or closes the
    // output written into.
    void commit();
};

void writeOutputFile(const std::string& name, const std::string& content, const GuardedFiles& guarded);

} // namespace talvoren
