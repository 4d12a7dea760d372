#include "app/driver.h"

#include <sys/stat.h>

#include <iostream>
#include <memory>

#include "app/first_pass.h"
#include "app/presenter_setup.h"
#include "app/run_state.h"
#include "app/startup_notices.h"
#include "export/export_run.h"
#include "platform/interruption.h"
#include "platform/presenter.h"
#include "platform/png_writer.h"
#include "platform/run_stop.h"
#include "datafile/rewrite.h"
#include "results/results_store.h"

namespace talvoren {

namespace {

constexpr const char* usageMessage = "Uso:  TALVOREN  arquivo-dos-dados";

bool sameFile(const std::string& a, const char* b)
{
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// The results store and the rewrite file are written while the data file is
// read; a data file that is one of them would be destroyed by its own run.
void refuseTemporaryFileAsDataFile(const std::string& dataFileName)
{
    for (const char* temporary : {resultsStoreName, rewriteFileName}) {
        if (sameFile(dataFileName, temporary))
            stopRunWithStatus(std::string("O arquivo de dados não pode ser ") + temporary +
                                  ", que o programa usa para os resultados: " + dataFileName,
                              static_cast<int>(ExitStatus::Usage));
    }
}

void writeScreenshot(const Run& run)
{
    const auto& pixels = run.display.graphics ? run.display.pixels : run.display.lastGraphics;
    writeScreenPng(run.options.screenshotFile, pixels);
}

int runInteractive(Run& run)
{
    // Even a run that only shows its usage leaves the store in place. Any
    // other run holds it, locked, to its end: two runs in one directory
    // would write into each other's results.
    if (run.options.commandTail.empty()) {
        ensureExists();
        std::cout << usageMessage << "\n";
        return static_cast<int>(ExitStatus::Usage);
    }
    run.store = openResultsStore();
    run.driver.dataFileName = run.options.commandTail;
    refuseTemporaryFileAsDataFile(run.driver.dataFileName);
    // From here an interruption ends the run at once, whatever it is doing,
    // with the terminal put back; the data file is only ever replaced whole.
    installInterruptionHandlers();
    sayReady(run.switches);
    printStartupNotices(run.driver.dataFileName, run.store);

    std::unique_ptr<Presenter> presenter = presenterForRun(run.options, run.driver.dataFileName);
    run.display.presenter = presenter.get();
    int status = static_cast<int>(ExitStatus::Success);
    std::string message;
    try {
        runCollections(run);
    } catch (const RunStop& stop) {
        status = stop.exitStatus;
        message = describeStop(stop);
    }
    // The display goes back to the user before any message is printed.
    if (presenter)
        presenter->restore();
    run.display.presenter = nullptr;
    for (const std::string& notice : run.notices)
        std::cerr << notice << "\n";
    if (!message.empty())
        std::cerr << message << "\n";
    return status;
}

} // namespace

int runMain(const std::vector<std::string>& arguments)
{
    RunSwitches switches = runSwitchesFromEnvironment();
    ParsedOptions parsed = parseOptions(arguments);
    if (!parsed.error.empty()) {
        std::cerr << "talvoren: " << parsed.error << "\n" << "Veja: talvoren --help\n";
        return static_cast<int>(ExitStatus::Usage);
    }
    if (parsed.options.showHelp) {
        std::cout << helpText();
        return static_cast<int>(ExitStatus::Success);
    }
    if (parsed.options.showVersion) {
        std::cout << versionText();
        return static_cast<int>(ExitStatus::Success);
    }

    if (!parsed.options.exportFile.empty() || !parsed.options.plotsDirectory.empty())
        return runExports({parsed.options.commandTail, parsed.options.exportFile, parsed.options.exportFormat,
                           parsed.options.plotsDirectory, switches.plainRoutes});

    auto run = std::make_unique<Run>();
    run->options = parsed.options;
    run->switches = switches;
    run->display.plainRoutes = switches.plainRoutes;
    int status = static_cast<int>(ExitStatus::Success);
    try {
        status = runInteractive(*run);
    } catch (const RunStop& stop) {
        std::cerr << describeStop(stop) << "\n";
        status = stop.exitStatus;
    }
    if (!run->options.screenshotFile.empty()) {
        try {
            writeScreenshot(*run);
        } catch (const RunStop& stop) {
            std::cerr << describeStop(stop) << "\n";
            if (status == static_cast<int>(ExitStatus::Success))
                status = stop.exitStatus;
        }
    }
    return status;
}

} // namespace talvoren
