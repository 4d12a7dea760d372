#include "app/startup_notices.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <iostream>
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

void printStartupNotices(const std::string& dataFileName, const ResultsStore& store)
{
    if (!isEmpty(store)) {
        std::size_t count = readStore(store).results.size();
        std::cerr << "Aviso: " << resultsStoreName << " já contém " << count
                  << (count == 1 ? " resultado salvo" : " resultados salvos")
                  << " por uma execução anterior que não chegou ao fim; ao terminar (F), "
                  << (count == 1 ? "ele será gravado" : "eles serão gravados") << " em " << dataFileName
                  << " só depois dos registros SIT com o número da sua chave; "
                  << (count == 1 ? "se não houver nenhum, ele fica" : "os que não tiverem nenhum ficam") << " em "
                  << resultsStoreName << ".\n";
    }
    if (lineEndsOf(dataFileName) == LineEnds::LineFeedsOnly) {
        std::cerr << "Aviso: as linhas de " << dataFileName
                  << " terminam só com LF (arquivo de editor Linux); neste formato o LF não encerra"
                     " o item, que continua na linha seguinte. Para converter: unix2dos "
                  << dataFileName << "\n";
    }
}

} // namespace talvoren
