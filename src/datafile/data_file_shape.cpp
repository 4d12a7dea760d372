#include "datafile/data_file_shape.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif
// The C library's record of the processor; its header is written in C
// (_Bool), which GCC takes in C++ and clang does not.
#if defined(__x86_64__) && !defined(__clang__) && __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#endif

#include "platform/descriptor.h"
#include "platform/file_errors.h"

namespace talvoren {

namespace {

constexpr char ctrlZ = 26;
constexpr std::uint64_t nowhere = static_cast<std::uint64_t>(-1);

bool isPadding(char c) { return c == ctrlZ || c == '\0' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The bytes of a text held in memory, or of a file read a block at a time.
struct ByteSource {
    std::string_view mapped;
    int fd = -1;
    std::uint64_t size = 0;

    // Hands the bytes from `from` to `to` to take, a block at a time, for
    // as long as take returns true.
    template <typename Take>
    void walk(std::uint64_t from, std::uint64_t to, Take take) const
    {
        if (fd < 0) {
            to = std::min<std::uint64_t>(to, mapped.size());
            if (from < to)
                take(mapped.data() + from, static_cast<std::size_t>(to - from));
            return;
        }
        // No larger than the stretch walked, and not cleared first: pread
        // fills what is looked at, and a small file's walk should not cost
        // the clearing of a quarter of a megabyte.
        const auto blockBytes = static_cast<std::size_t>(std::min<std::uint64_t>(std::uint64_t{1} << 18, to - from));
        const auto block = std::make_unique_for_overwrite<char[]>(blockBytes);
        while (from < to) { // a file cut short while it is walked ends the walk
            const ssize_t got = readOnce(fd, block.get(), std::min<std::uint64_t>(blockBytes, to - from),
                                         static_cast<off_t>(from));
            if (got <= 0 || !take(block.get(), static_cast<std::size_t>(got)))
                return;
            from += static_cast<std::uint64_t>(got);
        }
    }
};

// The quick walks: from `from` (at least 1), sixty-four bytes at a time,
// the end of the stretch in which no byte is a Ctrl-Z and, while lone ones
// are looked for, no LF follows a byte other than CR. A CR in the stretch
// sets sawCr; the byte before each compare stands in for them, and the
// stretch's last byte is left to the caller. A LF in the stretch follows a
// CR, or a lone one was found before: either way it decides nothing sawCr
// does not. The same rule sixteen and thirty-two bytes at a compare.
#if defined(__SSE2__)
template <bool lookForLone>
std::size_t plainStretchEndBy16(const char* p, std::size_t from, std::size_t size, bool& sawCr)
{
    const __m128i crs = _mm_set1_epi8('\r');
    const __m128i lineFeeds = _mm_set1_epi8('\n');
    const __m128i ends = _mm_set1_epi8(ctrlZ);
    __m128i anyCr = _mm_setzero_si128();
    std::size_t i = from;
    for (; i + 64 <= size; i += 64) {
        __m128i found = _mm_setzero_si128();
        __m128i cr = _mm_setzero_si128();
        for (int part = 0; part < 4; ++part) {
            const char* at = p + i + 16 * part;
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            const __m128i crBefore = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at - 1)), crs);
            found = _mm_or_si128(found, _mm_cmpeq_epi8(bytes, ends));
            if constexpr (lookForLone)
                found = _mm_or_si128(found, _mm_andnot_si128(crBefore, _mm_cmpeq_epi8(bytes, lineFeeds)));
            cr = _mm_or_si128(cr, crBefore);
        }
        if (_mm_movemask_epi8(found) != 0)
            break; // these 64 go one by one
        anyCr = _mm_or_si128(anyCr, cr);
    }
    sawCr = sawCr || _mm_movemask_epi8(anyCr) != 0;
    return i;
}
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TALVOREN_SHAPE_BY_32 1
// Half the compares of the walk by sixteen, on processors that have them:
// by sixteen the walk was 3 % of the first pass's instructions and 6 % of
// the rewrite's, which walks the file at start-up and again as it reads it;
// by thirty-two it saves 2 % and 3 % of them.
template <bool lookForLone>
[[gnu::target("avx2")]] std::size_t plainStretchEndBy32(const char* p, std::size_t from, std::size_t size, bool& sawCr)
{
    const __m256i crs = _mm256_set1_epi8('\r');
    const __m256i lineFeeds = _mm256_set1_epi8('\n');
    const __m256i ends = _mm256_set1_epi8(ctrlZ);
    __m256i anyCr = _mm256_setzero_si256();
    std::size_t i = from;
    for (; i + 64 <= size; i += 64) {
        __m256i found = _mm256_setzero_si256();
        __m256i cr = _mm256_setzero_si256();
        for (int part = 0; part < 2; ++part) {
            const char* at = p + i + 32 * part;
            const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
            const __m256i crBefore =
                _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at - 1)), crs);
            found = _mm256_or_si256(found, _mm256_cmpeq_epi8(bytes, ends));
            if constexpr (lookForLone)
                found = _mm256_or_si256(found, _mm256_andnot_si256(crBefore, _mm256_cmpeq_epi8(bytes, lineFeeds)));
            cr = _mm256_or_si256(cr, crBefore);
        }
        if (_mm256_movemask_epi8(found) != 0)
            break; // these 64 go one by one
        anyCr = _mm256_or_si256(anyCr, cr);
    }
    sawCr = sawCr || _mm256_movemask_epi8(anyCr) != 0;
    return i;
}
#endif

ShapeRoute routeTaken(ShapeRoute route)
{
    if (route == ShapeRoute::Quickest)
        route = processorHasRoute(ShapeRoute::By32) ? ShapeRoute::By32 : ShapeRoute::By16;
    return processorHasRoute(route) ? route : ShapeRoute::Plain;
}

template <bool lookForLone>
std::size_t plainStretchEnd(ShapeRoute route, const char* p, std::size_t from, std::size_t size, bool& sawCr)
{
    switch (route) {
#if defined(TALVOREN_SHAPE_BY_32)
    case ShapeRoute::By32:
        return plainStretchEndBy32<lookForLone>(p, from, size, sawCr);
#endif
#if defined(__SSE2__)
    case ShapeRoute::By16:
        return plainStretchEndBy16<lookForLone>(p, from, size, sawCr);
#endif
    default:
        return from; // every byte one by one
    }
}

// The walk over the bytes, a block at a time. Lines are not counted on
// the way: the few shapes that name a line count them afterwards, up to it.
struct ShapeWalker {
    DataFileShape shape;
    ShapeWalk walk = ShapeWalk::Whole;
    ShapeRoute route = ShapeRoute::Plain;
    bool sawCr = false;
    bool sawLineFeed = false;
    bool previousWasCr = false; // the last byte of the block before
    std::uint64_t firstLoneLineFeed = nowhere;
    bool afterEndMark = false;
    std::uint64_t offset = 0;   // of the block's first byte in the file

    bool wantsMore() const
    {
        if (afterEndMark)
            return !shape.keepsBytesAfterEndMark;
        return walk == ShapeWalk::Whole || !sawCr;
    }

    void loneLineFeedAt(std::uint64_t at)
    {
        if (firstLoneLineFeed == nowhere)
            firstLoneLineFeed = at;
    }

    // The line ends of the bytes up to the first Ctrl-Z among them; returns
    // its place, or size when there is none. The bytes go one by one, but a
    // stretch with nothing to note goes sixty-four at a time.
    std::size_t lineEndsOf(const char* p, std::size_t size)
    {
        std::size_t i = 0;
        while (i < size) {
            if (i > 0) {
                const std::size_t plainEnd = firstLoneLineFeed == nowhere
                                                 ? plainStretchEnd<true>(route, p, i, size, sawCr)
                                                 : plainStretchEnd<false>(route, p, i, size, sawCr);
                if (plainEnd > i) {
                    i = plainEnd;
                    previousWasCr = p[i - 1] == '\r';
                    sawCr = sawCr || previousWasCr;
                }
            }
            for (const std::size_t stop = std::min(size, i + 64); i < stop; ++i) {
                const char c = p[i];
                if (c == ctrlZ)
                    return i;
                if (c == '\r') {
                    sawCr = true;
                } else if (c == '\n') {
                    sawLineFeed = true;
                    if (!previousWasCr)
                        loneLineFeedAt(offset + i);
                }
                previousWasCr = c == '\r';
            }
        }
        return size;
    }

    bool take(const char* p, std::size_t size)
    {
        if (!afterEndMark) {
            const std::size_t data = lineEndsOf(p, size);
            if (data == size) {
                offset += size;
                return wantsMore();
            }
            afterEndMark = true;
            shape.hasEndMark = true;
            shape.endMarkOffset = offset + data;
            offset += data;
            p += data;
            size -= data;
        }
        for (std::size_t i = 0; i < size && !shape.keepsBytesAfterEndMark; ++i)
            shape.keepsBytesAfterEndMark = !isPadding(p[i]);
        offset += size;
        return wantsMore();
    }
};

// The line that the byte at `at` stands on, as the scanner counts lines.
long lineAt(const ByteSource& bytes, std::uint64_t at)
{
    long lines = 1;
    bool previousWasCr = false;
    bytes.walk(0, at, [&](const char* p, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            if (p[i] == '\r' || (p[i] == '\n' && !previousWasCr))
                ++lines;
            previousWasCr = p[i] == '\r';
        }
        return true;
    });
    return lines;
}

// The shape the walker found, with the lines it names counted over the bytes.
DataFileShape shapeFound(const ShapeWalker& walker, const ByteSource& bytes)
{
    DataFileShape shape = walker.shape;
    if (walker.sawCr)
        shape.lineEnds = walker.firstLoneLineFeed != nowhere ? LineEnds::Mixed : LineEnds::CarriageReturns;
    else if (walker.sawLineFeed)
        shape.lineEnds = LineEnds::LineFeedsOnly;
    if (shape.lineEnds == LineEnds::Mixed)
        shape.firstLoneLineFeedLine = lineAt(bytes, walker.firstLoneLineFeed);
    if (shape.keepsBytesAfterEndMark)
        shape.endMarkLine = lineAt(bytes, shape.endMarkOffset);
    return shape;
}

ShapeWalker walkerFor(ShapeWalk walk, ShapeRoute route)
{
    ShapeWalker walker;
    walker.walk = walk;
    walker.route = routeTaken(route);
    return walker;
}

DataFileShape shapeOf(const ByteSource& bytes, ShapeWalk walk, ShapeRoute route)
{
    ShapeWalker walker = walkerFor(walk, route);
    bytes.walk(0, bytes.size, [&](const char* p, std::size_t size) { return walker.take(p, size); });
    return shapeFound(walker, bytes);
}

// The shape of the regular file open on fd, of the status given. It is
// read a block at a time with pread, so a scanner's own reading of the
// descriptor still starts at its first byte; not mapped: the pages of a
// mapping would count as the run's own memory, as large as the file.
DataFileShape shapeOfOpenFile(int fd, const struct stat& status, ShapeWalk walk, bool plainRoutes)
{
    ByteSource bytes;
    bytes.fd = fd;
    bytes.size = static_cast<std::uint64_t>(status.st_size);
    return shapeOf(bytes, walk, plainRoutes ? ShapeRoute::Plain : ShapeRoute::Quickest);
}

} // namespace

bool processorHasRoute(ShapeRoute route)
{
    switch (route) {
    case ShapeRoute::Plain:
    case ShapeRoute::Quickest:
        return true;
    case ShapeRoute::By16:
#if defined(__SSE2__)
        return true;
#else
        return false;
#endif
    case ShapeRoute::By32:
#if defined(TALVOREN_SHAPE_BY_32)
#if defined(CPU_FEATURE_ACTIVE)
        // What the C library learnt of the processor as it started: asking
        // the processor itself again costs a tenth of a millisecond in a
        // virtual machine, which traps every such question.
        return CPU_FEATURE_ACTIVE(AVX2);
#else
        return __builtin_cpu_supports("avx2") != 0;
#endif
#else
        return false;
#endif
    }
    return false;
}

DataFileShape shapeOfDataFile(const std::string& fileName, ShapeWalk walk, bool plainRoutes)
{
    // Only a regular file is walked: a pipe would lose its bytes to the walk
    // (and opening one could wait for a writer).
    struct stat named {};
    if (::stat(fileName.c_str(), &named) != 0 || !S_ISREG(named.st_mode))
        return DataFileShape{};
    const Descriptor file(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.isOpen())
        return DataFileShape{};
    struct stat status {};
    const bool regular = ::fstat(file.fd, &status) == 0 && S_ISREG(status.st_mode);
    return regular ? shapeOfOpenFile(file.fd, status, walk, plainRoutes) : DataFileShape{};
}

FieldScanner openScannerByLineEnds(const std::string& fileName, bool plainRoutes)
{
    FieldScanner scanner = openScanner(fileName);
    struct stat status {};
    if (::fstat(scanner.fd, &status) == 0 && S_ISREG(status.st_mode))
        scanner.lineFeedEnds =
            shapeOfOpenFile(scanner.fd, status, ShapeWalk::LineFeedsOnly, plainRoutes).lineEnds == LineEnds::LineFeedsOnly;
    return scanner;
}

DataFileShape shapeOfDataText(std::string_view text, ShapeRoute route)
{
    return shapeOf(ByteSource{text, -1, text.size()}, ShapeWalk::Whole, route);
}

namespace {

FieldScanner scannerOfDataFile(const std::string& fileName, bool plainRoutes)
{
    struct stat status {};
    if (::stat(fileName.c_str(), &status) == 0 && S_ISFIFO(status.st_mode)) {
        // A pipe can be read only once, and its line ends are known only at
        // its end: it is read whole, then scanned in memory.
        FieldScanner pipe = openScanner(fileName);
        std::string text;
        if (const int error = readAllInto(pipe.fd, atReadPosition, text); error != 0)
            stopOnFileError(error, fileName);
        closeScanner(pipe);
        return dataTextScanner(std::move(text), fileName);
    }
    return openScannerByLineEnds(fileName, plainRoutes);
}

} // namespace

FieldScanner openDataFileScanner(const std::string& fileName, bool plainRoutes)
{
    FieldScanner scanner = scannerOfDataFile(fileName, plainRoutes);
    scanner.plainRoutes = plainRoutes;
    return scanner;
}

struct ShapeWalkAlong {
    ShapeWalker walker;
    bool wantsMore = true;
};

void ShapeWalkAlongEnd::operator()(ShapeWalkAlong* walk) const { delete walk; }

ShapeWalkAlongHandle walkShapeAlong(bool plainRoutes)
{
    ShapeWalkAlongHandle walk(new ShapeWalkAlong);
    walk->walker = walkerFor(ShapeWalk::Whole, plainRoutes ? ShapeRoute::Plain : ShapeRoute::Quickest);
    return walk;
}

void walkShapeOver(ShapeWalkAlong& walk, const char* bytes, std::size_t size)
{
    if (walk.wantsMore)
        walk.wantsMore = walk.walker.take(bytes, size);
}

DataFileShape shapeWalkedAlong(ShapeWalkAlong& walk, int fd)
{
    struct stat status {};
    ByteSource bytes;
    bytes.fd = fd;
    bytes.size = ::fstat(fd, &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
    if (walk.wantsMore && walk.walker.offset < bytes.size)
        bytes.walk(walk.walker.offset, bytes.size, [&](const char* p, std::size_t size) {
            return walk.wantsMore = walk.walker.take(p, size);
        });
    return shapeFound(walk.walker, bytes);
}

FieldScanner dataTextScanner(std::string text, std::string fileName)
{
    if (shapeOfDataText(text).lineEnds == LineEnds::LineFeedsOnly)
        return lineFeedScannerOverText(std::move(text), std::move(fileName));
    return scannerOverText(std::move(text), std::move(fileName));
}

} // namespace talvoren
