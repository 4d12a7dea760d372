#include "app/startup_notices.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <sstream>
#include <vector>

#include "results/results_store.h"

namespace talvoren {

namespace {

enum class LineEnds { HasCarriageReturn, LineFeedsOnly, Neither };

// Reads until the first carriage return, which in a file of the format comes
// within the first line, so only files without any read to their end.
LineEnds lineEndsOf(const std::string& fileName)
{
    int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return LineEnds::Neither; // the first pass reports why it cannot be opened
    std::vector<char> block(1 << 16);
    bool sawLineFeed = false;
    LineEnds result = LineEnds::Neither;
    for (;;) {
        ssize_t got = ::read(fd, block.data(), block.size());
        if (got <= 0)
            break;
        auto size = static_cast<std::size_t>(got);
        if (std::memchr(block.data(), '\r', size) != nullptr) {
            result = LineEnds::HasCarriageReturn;
            break;
        }
        sawLineFeed = sawLineFeed || std::memchr(block.data(), '\n', size) != nullptr;
    }
    ::close(fd);
    if (result == LineEnds::Neither && sawLineFeed)
        result = LineEnds::LineFeedsOnly;
    return result;
}

} // namespace

std::vector<std::string> startupNotices(const std::string& dataFileName)
{
    std::vector<std::string> notices;
    if (!isEmpty()) {
        std::size_t count = readResults().size();
        std::ostringstream notice;
        notice << "Aviso: " << resultsStoreName << " já contém " << count
               << (count == 1 ? " resultado salvo" : " resultados salvos")
               << " por uma execução anterior que não chegou ao fim; ao terminar (F), "
               << (count == 1 ? "ele será gravado" : "eles serão gravados") << " em " << dataFileName << ".";
        notices.push_back(notice.str());
    }
    if (lineEndsOf(dataFileName) == LineEnds::LineFeedsOnly) {
        notices.push_back("Aviso: as linhas de " + dataFileName +
                          " terminam só com LF (arquivo de editor Linux); neste formato o LF não encerra"
                          " o item, que continua na linha seguinte. Para converter: unix2dos " +
                          dataFileName);
    }
    return notices;
}

} // namespace talvoren
