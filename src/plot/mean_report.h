#pragma once
// The report of the first mean of the marked entries on text rows 19 to 22
// under the plot, shown until a key comes.

#include <string>

namespace talvoren {

struct Display;
struct MeanPole;

// Shows the first mean, waits for a key, puts the prompt lines back and
// returns the key that closed the report.
std::string showMeanReport(Display& display, const MeanPole& mean);

} // namespace talvoren
