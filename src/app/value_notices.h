#pragma once
// What the first pass finds in SIT and MED records that it reads by the
// rules, though the values are likely not what was meant: number texts that
// are not plain decimal numbers, values outside their range, and site
// numbers that the rewrite cannot write back. Each kind is told once per
// run, by the first record that has it and a count; a restart reads the
// records again without counting them twice.

#include <string>
#include <vector>

#include "datafile/first_pass_records.h"

namespace talvoren {

// One kind of finding: how many, and where the first one stood.
struct FindingTally {
    int count = 0;
    long firstLine = 0;
    const char* firstTag = ""; // "SIT" or "MED"
    ItemValue first;

    void add(int found, long line, const char* tag, ItemValue item);
};

struct ValueFindings {
    FindingTally notPlain;         // items of SIT and MED records
    FindingTally outOfRange;       // values of SIT and MED records
    FindingTally unwritableNumber; // SIT records
    // Records of the data file looked at so far, counted from its start: a
    // pass after a restart looks only at the records after these.
    long recordsLookedAt = 0;
};

void tallySiteFindings(ValueFindings& findings, const SiteFindings& site, long line);
void tallySiteMeanFindings(ValueFindings& findings, const RecordFindings& siteMean, long line);

// One notice for each kind found, each one line without its line end; their
// number texts by the plain route when plainRoutes is set.
std::vector<std::string> valueNotices(const ValueFindings& findings, const std::string& dataFileName,
                                      bool plainRoutes);

} // namespace talvoren
