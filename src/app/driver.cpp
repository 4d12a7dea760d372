#include "app/driver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <iostream>
#include <memory>
#include <optional>

#include "app/first_pass.h"
#include "app/presenter_setup.h"
#include "app/run_state.h"
#include "app/startup_notices.h"
#include "export/export_run.h"
#include "import/import_run.h"
#include "platform/file_errors.h"
#include "platform/file_system.h"
#include "platform/interruption.h"
#include "platform/output_guard.h"
#include "platform/presenter.h"
#include "platform/png_writer.h"
#include "platform/run_stop.h"
#include "finish/rewrite.h"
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

// The files no output of the run may be written over. The backup is named
// after the file the data file's name stands for, as the rewrite makes it.
GuardedFiles guardedFilesOf(const std::string& dataFileName)
{
    GuardedFiles guarded;
    if (dataFileName.empty())
        return guarded;
    std::string file = dataFileName;
    try {
        file = resolvedFileName(dataFileName);
    } catch (const RunStop&) {
        // the data file's own check reports it
    }
    guardFile(guarded, dataFileName, "o arquivo de dados");
    guardFile(guarded, resultsStoreName, "o arquivo dos resultados salvos");
    guardFile(guarded, rewriteFileName, "o arquivo da reescrita");
    guardFile(guarded, file + ".bak", "a cópia de segurança do arquivo de dados");
    return guarded;
}

// The finish writes the new content beside the data file and renames it
// over the file, and a file its user may not write is not replaced: when
// either is not allowed the user is told at once, before any result is
// saved, that results cannot go in. Empty when they can.
std::string unwritableDataFileNotice(const std::string& dataFileName)
{
    const std::string file = resolvedFileName(dataFileName);
    std::string what;
    if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0) {
        what = dataFileName + " não pode ser escrito (" + fileErrorMessage(errno) + ")";
    } else if (replacementRefused(file)) {
        what = dataFileName + " não pode ser substituído (só aceita acréscimos, ou é imutável)";
    } else if (::faccessat(AT_FDCWD, directoryOf(file).c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        what = "a pasta " + directoryOf(file) + " de " + dataFileName + " não pode ser escrita (" +
               fileErrorMessage(errno) + ")";
    } else {
        return {};
    }
    return "Aviso: " + what + "; os resultados salvos (G) não poderão ser gravados em " + dataFileName +
           " ao terminar (F) e ficarão em " + resultsStoreName + ".";
}

// The finish puts a new file in place of the data file: its other names,
// made with ln, keep the old content. Empty for a file of one name.
std::string otherNamesNotice(const std::string& dataFileName)
{
    struct stat status {};
    if (::stat(dataFileName.c_str(), &status) != 0 || status.st_nlink < 2)
        return {};
    return "Aviso: " + dataFileName + " tem " + std::to_string(status.st_nlink) +
           " nomes (ligações físicas); ao terminar (F) com resultados salvos, só este nome recebe o arquivo"
           " regravado, e os outros continuam com o conteúdo de agora.";
}

void writeScreenshot(const Run& run)
{
    const auto& pixels = run.display.graphics ? run.display.pixels : run.display.lastGraphics;
    writeScreenPng(run.options.screenshotFile, pixels);
}

// A store this run made and saved nothing in goes however the run ends.
struct StoreLeftEmpty {
    Run& run;
    ~StoreLeftEmpty()
    {
        try {
            removeIfMadeEmpty(run.store);
        } catch (const RunStop& stop) {
            std::cerr << describeStop(stop) << "\n";
        }
    }
};

int runInteractive(Run& run, std::optional<KeyScript> script)
{
    // The store is only made sure of: a run that only shows its usage
    // leaves nothing behind.
    if (run.options.commandTail.empty()) {
        ensureExists();
        std::cout << usageMessage << "\n";
        return static_cast<int>(ExitStatus::Usage);
    }
    StoreLeftEmpty storeLeftEmpty{run};
    // Any run holds the store, locked, to its end: two runs in one directory
    // would write into each other's results.
    run.store = openResultsStore();
    run.store.plainRoutes = run.switches.plainRoutes;
    run.driver.dataFileName = run.options.commandTail;
    refuseTemporaryFileAsDataFile(run.driver.dataFileName);
    // The data file's own faults come before any display is looked for.
    requireReadableRegularFile(run.driver.dataFileName);
    // From here an interruption ends the run at once, whatever it is doing,
    // with the terminal put back; the data file is only ever replaced whole.
    installInterruptionHandlers();
    sayReady(run.switches);
    std::vector<std::string> notices = startupNotices(run.driver.dataFileName, run.store, run.switches.plainRoutes);
    for (std::string notice : {unwritableDataFileNotice(run.driver.dataFileName),
                               otherNamesNotice(run.driver.dataFileName)}) {
        if (!notice.empty())
            notices.push_back(std::move(notice));
    }
    for (const std::string& notice : notices)
        std::cerr << notice << "\n";

    std::unique_ptr<Presenter> presenter =
        presenterForRun(run.options, std::move(script), run.driver.dataFileName, notices);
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

// Help and version go to standard output; one that cannot take them (a
// full disk, a closed descriptor) is a failure like any other.
int writeToStandardOutput(const std::string& text)
{
    try {
        TextFileWriter out = standardOutputWriter();
        writeText(out, text);
        closeTextFile(out);
    } catch (const RunStop& stop) {
        std::cerr << "talvoren: " << describeStop(stop) << "\n";
        return stop.exitStatus;
    }
    return static_cast<int>(ExitStatus::Success);
}

// Every output named on the command line or in the key script is made sure
// of before anything is done: none may be one of the guarded files, and
// each must be writable where it is named, so that none can fail after the
// data file has been rewritten.
std::optional<KeyScript> checkedOutputs(const RunOptions& options, const GuardedFiles& guarded)
{
    if (!options.screenshotFile.empty()) {
        refuseGuardedOutput(guarded, options.screenshotFile);
        refuseUnwritableOutput(options.screenshotFile, OutputWriting::InPlace);
    }
    if (options.commandTail.empty())
        return std::nullopt; // the run only shows its usage
    return keyScriptForRun(options, guarded);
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
    if (parsed.options.showHelp)
        return writeToStandardOutput(helpText());
    if (parsed.options.showVersion)
        return writeToStandardOutput(versionText());

    if (!parsed.options.importTable.empty()) {
        if (parsed.options.commandTail.empty()) {
            std::cerr << "talvoren: --import precisa do nome do novo arquivo de dados\n";
            return static_cast<int>(ExitStatus::Usage);
        }
        const TiltChoice tilt = parsed.options.tilt == "0"     ? TiltChoice::Geographic
                                : parsed.options.tilt == "100" ? TiltChoice::TiltCorrected
                                                               : TiltChoice::EachSite;
        return runImport({parsed.options.importTable, parsed.options.commandTail, tilt, switches.plainRoutes});
    }
    const GuardedFiles guarded = guardedFilesOf(parsed.options.commandTail);
    if (!parsed.options.exportFile.empty() || !parsed.options.meansFile.empty() ||
        !parsed.options.plotsDirectory.empty())
        return runExports({parsed.options.commandTail, parsed.options.exportFile, parsed.options.exportFormat,
                           parsed.options.plotsDirectory, switches.plainRoutes, guarded, parsed.options.meansFile});

    auto run = std::make_unique<Run>();
    run->options = parsed.options;
    run->switches = switches;
    run->display.plainRoutes = switches.plainRoutes;
    if (!switches.plainRoutes) {
        run->poleMemo = std::make_unique<SitePoleMemo>();
        run->projectionMemo = std::make_unique<ProjectionMemo>();
        run->labelNumberTexts = std::make_unique<NumberTextCache>();
    }
    std::optional<KeyScript> script;
    try {
        script = checkedOutputs(run->options, guarded);
    } catch (const RunStop& stop) {
        std::cerr << describeStop(stop) << "\n";
        return stop.exitStatus;
    }
    int status = static_cast<int>(ExitStatus::Success);
    try {
        status = runInteractive(*run, std::move(script));
    } catch (const RunStop& stop) {
        std::cerr << describeStop(stop) << "\n";
        status = stop.exitStatus;
    }
    // Checked before the run, the screenshot can still fail now (a disk
    // that filled up): that is told, but changes nothing of how the run
    // ended, above all not a finish that wrote the results.
    if (!run->options.screenshotFile.empty()) {
        try {
            writeScreenshot(*run);
        } catch (const RunStop& stop) {
            std::cerr << describeStop(stop) << "\n";
        }
    }
    // An interruption held through the end of a rewrite that then stopped
    // is acted on now that the run has said why it stopped.
    releaseInterruptions();
    return status;
}

} // namespace talvoren
