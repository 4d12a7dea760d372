#pragma once
// The one way a run ends early. Every failure the program meets (a read past
// the end of the data, a file that cannot be opened, a number beyond the
// double range, a failing file operation) is raised as a RunStop; the driver
// catches it once at the top, restores the display, prints the message with
// the place it happened, and ends the process with the status it carries.

#include <string>

namespace talvoren {

enum class ExitStatus : int {
    Success = 0,
    Stopped = 1,        // a failure of the run: message on standard error
    Usage = 2,          // nothing was done: no data file, bad option, no display
    KeyScriptEnded = 3, // a scripted run polled for more keys than it had
};

struct RunStop {
    std::string message;      // in the program's terms, e.g. "Input past end of file"
    std::string fileName;     // the file concerned, empty when none
    long line = 0;            // line number in that file, 0 when not known
    int exitStatus = static_cast<int>(ExitStatus::Stopped);
    std::string advice;       // a line of its own after the message: what became of the user's data, what to do
};

// Throws a RunStop; never returns.
[[noreturn]] void stopRun(std::string message, std::string fileName = {}, long line = 0);
[[noreturn]] void stopRunWithStatus(std::string message, int exitStatus);

// "message: file, line N" (the parts that are known), as printed on standard
// error, and the advice on a line of its own.
std::string describeStop(const RunStop& stop);

} // namespace talvoren
