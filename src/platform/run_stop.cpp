/*
 * Raises a RunStop as an exception and puts one into words for the user.
 */
#include "platform/run_stop.h"

#include <utility>

namespace talvoren {

void stopRun(std::string message, std::string fileName, long line)
{
    throw RunStop{std::move(message), std::move(fileName), line, static_cast<int>(ExitStatus::Stopped), {}};
}

void stopRunWithStatus(std::string message, int exitStatus)
{
    throw RunStop{std::move(message), {}, 0, exitStatus, {}};
}

std::string describeStop(const RunStop& stop)
{
    std::string text = stop.message;
    if (!stop.fileName.empty()) {
        text += ": " + stop.fileName;
        if (stop.line > 0)
            text += ", line " + std::to_string(stop.line);
    }
    if (!stop.advice.empty())
        text += "\n" + stop.advice;
    return text;
}

} // namespace talvoren
