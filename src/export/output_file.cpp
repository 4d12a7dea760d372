#include "export/output_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/file_errors.h"

namespace talvoren {

OutputFile::OutputFile(std::string finalPath) : path(std::move(finalPath))
{
    temporaryPath = path + ".tmp-" + std::to_string(::getpid());
    stream.open(temporaryPath, std::ios::binary | std::ios::trunc);
    if (!stream)
        stopOnFileError(errno != 0 ? errno : EACCES, path);
}

OutputFile::~OutputFile()
{
    if (!committed) {
        stream.close();
        std::remove(temporaryPath.c_str());
    }
}

void OutputFile::commit()
{
    stream.flush();
    bool written = static_cast<bool>(stream);
    stream.close();
    if (!written || stream.fail())
        stopOnFileError(errno != 0 ? errno : ENOSPC, path);
    if (std::rename(temporaryPath.c_str(), path.c_str()) != 0)
        stopOnFileError(errno, path);
    committed = true;
}

void writeOutputFile(const std::string& path, const std::string& content)
{
    OutputFile file(path);
    file.stream << content;
    file.commit();
}

} // namespace talvoren
