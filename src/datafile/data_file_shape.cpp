#include "datafile/data_file_shape.h"

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace talvoren {

namespace {

constexpr char ctrlZ = 26;

bool isPadding(char c) { return c == ctrlZ || c == '\0' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The walk over the bytes, a block at a time.
struct ShapeWalker {
    DataFileShape shape;
    ShapeWalk walk = ShapeWalk::Whole;
    bool sawCr = false;
    bool sawLineFeed = false;
    bool previousWasCr = false; // the last byte of the block before
    long crs = 0;
    long loneLineFeeds = 0;
    bool afterEndMark = false;
    std::uint64_t offset = 0;   // of the block's first byte in the file

    // True while the walk needs more bytes.
    bool wantsMore() const
    {
        if (afterEndMark)
            return !shape.keepsBytesAfterEndMark;
        return walk == ShapeWalk::Whole || !sawCr;
    }

    // The line ends of bytes before the end mark.
    void lineEndsOf(const char* p, std::size_t size)
    {
        std::size_t i = 0;
#if defined(__SSE2__)
        // Sixteen bytes at a time: a LF is lone when the byte before it is no CR.
        for (; i + 16 <= size; i += 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const auto cr = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\r'))));
            const auto lf = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n'))));
            if ((cr | lf) == 0) {
                previousWasCr = false;
                continue;
            }
            const unsigned lone = lf & ~((cr << 1 | (previousWasCr ? 1u : 0u)) & 0xFFFFu);
            sawCr = sawCr || cr != 0;
            sawLineFeed = sawLineFeed || lf != 0;
            if (lone != 0 && shape.firstLoneLineFeedLine == 0) {
                const unsigned before = (1u << __builtin_ctz(lone)) - 1;
                shape.firstLoneLineFeedLine = crs + __builtin_popcount(cr & before) + loneLineFeeds + 1;
            }
            crs += __builtin_popcount(cr);
            loneLineFeeds += __builtin_popcount(lone);
            previousWasCr = (cr >> 15 & 1u) != 0;
        }
#endif
        for (; i < size; ++i) {
            const char c = p[i];
            if (c == '\r') {
                sawCr = true;
                ++crs;
            } else if (c == '\n') {
                sawLineFeed = true;
                if (!previousWasCr) {
                    if (shape.firstLoneLineFeedLine == 0)
                        shape.firstLoneLineFeedLine = crs + loneLineFeeds + 1;
                    ++loneLineFeeds;
                }
            }
            previousWasCr = c == '\r';
        }
    }

    void take(const char* p, std::size_t size)
    {
        if (!afterEndMark) {
            const void* mark = std::memchr(p, ctrlZ, size);
            const std::size_t data = mark != nullptr ? static_cast<std::size_t>(static_cast<const char*>(mark) - p) : size;
            lineEndsOf(p, data);
            if (mark == nullptr) {
                offset += size;
                return;
            }
            afterEndMark = true;
            shape.hasEndMark = true;
            shape.endMarkOffset = offset + data;
            shape.endMarkLine = crs + loneLineFeeds + 1;
            p += data;
            size -= data;
        }
        for (std::size_t i = 0; i < size && !shape.keepsBytesAfterEndMark; ++i)
            shape.keepsBytesAfterEndMark = !isPadding(p[i]);
        offset += size;
    }

    DataFileShape finish()
    {
        if (sawCr)
            shape.lineEnds = loneLineFeeds > 0 ? LineEnds::Mixed : LineEnds::CarriageReturns;
        else if (sawLineFeed)
            shape.lineEnds = LineEnds::LineFeedsOnly;
        if (shape.lineEnds != LineEnds::Mixed)
            shape.firstLoneLineFeedLine = 0;
        return shape;
    }
};

} // namespace

DataFileShape shapeOfDataFile(const std::string& fileName, ShapeWalk walk)
{
    ShapeWalker walker;
    walker.walk = walk;
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return walker.finish();
    std::vector<char> block(std::size_t{1} << 16);
    while (walker.wantsMore()) {
        ssize_t got = ::read(fd, block.data(), block.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        walker.take(block.data(), static_cast<std::size_t>(got));
    }
    ::close(fd);
    return walker.finish();
}

DataFileShape shapeOfDataText(std::string_view text)
{
    ShapeWalker walker;
    walker.take(text.data(), text.size());
    return walker.finish();
}

FieldScanner openDataFileScanner(const std::string& fileName)
{
    if (shapeOfDataFile(fileName, ShapeWalk::LineFeedsOnly).lineEnds == LineEnds::LineFeedsOnly)
        return openLineFeedScanner(fileName);
    return openScanner(fileName);
}

FieldScanner dataTextScanner(std::string text, std::string fileName)
{
    if (shapeOfDataText(text).lineEnds == LineEnds::LineFeedsOnly)
        return lineFeedScannerOverText(std::move(text), std::move(fileName));
    return scannerOverText(std::move(text), std::move(fileName));
}

} // namespace talvoren
