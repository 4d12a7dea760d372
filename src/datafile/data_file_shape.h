#pragma once
// How a data file ends its lines and its data, found by a walk over its
// bytes: the first pass reads a file whose lines end with a LF alone as if
// each LF were CR LF, and the rewrite keeps what follows an end mark and
// refuses a file whose line ends are mixed. The start-up walks the file
// before it is read; the finish walks the blocks its scanner reads.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "datafile/field_scanner.h"

namespace talvoren {

enum class LineEnds {
    None,            // no CR and no LF before the end of the data
    CarriageReturns, // a CR, and every LF follows a CR
    LineFeedsOnly,   // a LF and no CR
    Mixed,           // a CR, and a LF that does not follow a CR
};

struct DataFileShape {
    LineEnds lineEnds = LineEnds::None;
    long firstLoneLineFeedLine = 0; // Mixed: the first line that a LF alone ends
    bool hasEndMark = false;        // a Ctrl-Z ends the data before the end of the file
    std::uint64_t endMarkOffset = 0;
    long endMarkLine = 0;           // the line the Ctrl-Z stands on, known when bytes after it are kept
    // Something other than Ctrl-Z, NUL, blank, tab, CR and LF follows the
    // end mark: the rewrite keeps the file's bytes from the end mark on.
    bool keepsBytesAfterEndMark = false;
};

// How far a walk goes: far enough to tell a LF file from the others (it
// stops at the first CR, which in a CR LF file stands on the first line;
// the shape then tells only whether the file is a LF file), or over the
// whole file.
enum class ShapeWalk { LineFeedsOnly, Whole };

// How the bytes are looked at: the quick routes move sixteen or thirty-two
// bytes at a compare over stretches with nothing to note, the plain one
// looks at every byte; all give the same shape. Quickest is the widest this
// processor has; a route it lacks is taken as the plain one.
enum class ShapeRoute { Plain, By16, By32, Quickest };
bool processorHasRoute(ShapeRoute route);

// Lines are counted as the scanner counts them: a CR, or a LF that does not
// follow a CR, ends one. A file that cannot be opened gives the shape of an
// empty one (its reading says why it cannot be opened). Every call walks
// the file as it is then. The plain routes take the plain walk.
DataFileShape shapeOfDataFile(const std::string& fileName, ShapeWalk walk, bool plainRoutes);
DataFileShape shapeOfDataText(std::string_view text, ShapeRoute route = ShapeRoute::Quickest);

// The shape of the bytes a scanner reads, walked as it reads them: the
// finish learns the shape of the very bytes it rewrites, with no second
// reading of the file. Set shapeWalk of a scanner over a file, before its
// first read, to the walk; once the scanner is done, shapeWalkedAlong walks
// on, on the scanner's descriptor, over what the scanner left unread after
// the end mark, and gives the shape.
struct ShapeWalkAlongEnd {
    void operator()(ShapeWalkAlong* walk) const;
};
using ShapeWalkAlongHandle = std::unique_ptr<ShapeWalkAlong, ShapeWalkAlongEnd>;
ShapeWalkAlongHandle walkShapeAlong(bool plainRoutes);
void walkShapeOver(ShapeWalkAlong& walk, const char* bytes, std::size_t size); // the scanner's step
DataFileShape shapeWalkedAlong(ShapeWalkAlong& walk, int fd);

// A scanner over a file, reading each LF as CR LF when the lines end with a
// LF alone: judged by a walk over the descriptor the scanner reads, before
// its first read, so that the file judged is the file read even when
// another comes to stand under its name.
FieldScanner openScannerByLineEnds(const std::string& fileName, bool plainRoutes);
// A scanner over a data file (or its text), reading each LF as CR LF when
// the lines end with a LF alone, and taking its plain routes when asked.
FieldScanner openDataFileScanner(const std::string& fileName, bool plainRoutes);
FieldScanner dataTextScanner(std::string text, std::string fileName = {});

} // namespace talvoren
