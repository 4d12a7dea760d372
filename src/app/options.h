#pragma once
// The command line: `talvoren [options] DATAFILE`. Options come first and
// begin with "--"; "--" ends them. What remains, joined by single blanks with
// leading blanks removed, is the name of the data file.

#include <optional>
#include <string>
#include <vector>

#include "platform/presenter_choice.h"

namespace talvoren {

struct RunOptions {
    DisplayChoice display = DisplayChoice::Auto;
    std::string keyScriptFile;  // --keys=FILE: keys from a script (headless unless --display says otherwise)
    std::string screenshotFile; // --screenshot=FILE: the last graphics screen as PNG at the end
    bool keepBackup = true;     // --no-backup turns off DATAFILE.bak at the rewrite
    std::string exportFile;     // --export=FILE
    std::string meansFile;      // --export-means=FILE
    std::string exportFormat;   // --format=csv|magic
    std::string plotsDirectory; // --plots=DIR
    std::string importTable;    // --import=TABLE: the data file named is written from it
    std::string tilt;           // --tilt=0|100, with --import only
    bool showHelp = false;
    bool showVersion = false;
    std::string commandTail;    // the data file name
};

struct ParsedOptions {
    RunOptions options;
    std::string error; // not empty: what was wrong, for a message and exit status 2
};

ParsedOptions parseOptions(const std::vector<std::string>& arguments);

std::string helpText();
std::string versionText();

} // namespace talvoren
