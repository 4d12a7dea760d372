#pragma once
// The first pass over the data file and the collection state machine: reads
// records until a collection is complete (the next COL record or the end of
// the data), runs the selection loop on it, and acts on the outcome.

namespace talvoren {

struct Run;

// From opening the data file to the end of the finish.
void runCollections(Run& run);

} // namespace talvoren
