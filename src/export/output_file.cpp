#include "export/output_file.h"

#include <sys/stat.h>

#include <cerrno>

namespace talvoren {

namespace {

// A name that stands for something other than a regular file is written
// into; a missing one, or a regular file, is replaced.
bool writtenInto(const std::string& name)
{
    if (name == standardOutputName)
        return true;
    struct stat status {};
    return ::stat(name.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
}

} // namespace

OutputBuffer::OutputBuffer()
{
    setp(bytes.data(), bytes.data() + bytes.size());
}

void OutputBuffer::handOn()
{
    const std::string_view text(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(bytes.data(), bytes.data() + bytes.size());
    if (replacement)
        writeReplacement(*replacement, text);
    else
        writeText(direct, text);
}

// A failure stops the run from here: the stream, told to let it through,
// passes it on to whoever writes.
OutputBuffer::int_type OutputBuffer::overflow(int_type c)
{
    handOn();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int OutputBuffer::sync()
{
    handOn();
    return 0;
}

OutputFile::OutputFile(std::string outputName, const GuardedFiles& guarded) : name(std::move(outputName))
{
    stream.exceptions(std::ios::badbit);
    if (name == standardOutputName) {
        refuseGuardedStandardOutput(guarded, standardOutputDescription);
        buffer.direct = standardOutputWriter();
        return;
    }
    refuseGuardedOutput(guarded, name);
    if (writtenInto(name))
        buffer.direct = writeIntoFile(name);
    else
        buffer.replacement.emplace(beginReplacement(name));
}

void OutputFile::commit()
{
    stream.flush();
    if (buffer.replacement)
        commitReplacement(*buffer.replacement, false);
    else
        closeTextFile(buffer.direct);
}

void writeOutputFile(const std::string& name, const std::string& content, const GuardedFiles& guarded)
{
    OutputFile file(name, guarded);
    file.stream << content;
    file.commit();
}

} // namespace talvoren
