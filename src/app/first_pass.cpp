#include "app/first_pass.h"

#include <cerrno>
#include <cstdio>

#include "app/run_state.h"
#include "datafile/first_pass_records.h"
#include "datafile/record_kind.h"
#include "datafile/rewrite.h"
#include "platform/file_errors.h"
#include "plot/pole_plot.h"
#include "results/results_store.h"
#include "ui/selection_loop.h"

namespace talvoren {

namespace {

enum class PassEnd { CollectionComplete, EndOfData };

void openDataFile(Run& run)
{
    run.dataFile = openScanner(run.driver.dataFileName);
    run.dataFile->plainRoutes = run.switches.plainRoutes;
}

void closeDataFile(Run& run)
{
    if (run.dataFile) {
        closeScanner(*run.dataFile);
        run.dataFile.reset();
    }
}

void onCollectionRecord(Run& run)
{
    readCollectionRecord(*run.dataFile, run.header);
}

void onSiteMeanRecord(Run& run)
{
    if (run.driver.mode != CollectionMode::Showing)
        setUpPlotScreen(run.display, run.header.title1, run.header.title2);
    run.driver.mode = CollectionMode::Showing;
    readSiteMeanRecord(*run.dataFile, run.site, run.table, run.driver.polarity, &run.display);
}

// Reads records until the selection loop is due: a COL record while a
// collection is showing, or the end of the data.
PassEnd readUntilCollectionEnds(Run& run)
{
    FieldScanner& data = *run.dataFile;
    for (;;) {
        if (atEnd(data))
            return PassEnd::EndOfData;
        switch (readRecordKind(data)) {
        case RecordKind::Collection:
            onCollectionRecord(run);
            if (run.driver.mode == CollectionMode::Showing)
                return PassEnd::CollectionComplete;
            if (run.driver.mode == CollectionMode::Fresh)
                run.driver.resultKey = run.site.siteNumber;
            break;
        case RecordKind::Site:
            readSiteRecord(data, run.site);
            break;
        case RecordKind::Block:
            readBlockRecord(data);
            break;
        case RecordKind::Sample:
            readSampleRecord(data);
            break;
        case RecordKind::SiteMean:
            onSiteMeanRecord(run);
            break;
        case RecordKind::Empty:
            break;
        case RecordKind::Other:
            skipLine(data);
            break;
        }
    }
}

void deleteTemporaryFile(const char* name)
{
    if (std::remove(name) != 0 && errno != ENOENT)
        stopOnFileError(errno, name);
}

// Writes the saved results into the data file when there are any, then
// removes the temporary files. A failed rewrite stops the run before
// anything is deleted, so the saved results are never lost.
void finishRun(Run& run)
{
    closeDataFile(run);
    if (!isEmpty()) {
        rewriteDataFile(run.display, run.driver.dataFileName, RewriteOptions{run.options.keepBackup, run.switches.plainRoutes});
        deleteTemporaryFile(rewriteFileName);
    }
    removeStore();
    textMode(run.display);
}

void noticeLeftOutEntries(Run& run)
{
    if (run.table.leftOut > 0) {
        run.notices.push_back("Aviso: a coleção \"" + run.header.title1 + "\" tem mais de " +
                              std::to_string(entryCapacity) + " médias de sítio; " +
                              std::to_string(run.table.leftOut) + " ficaram de fora da lista e do gráfico.");
    }
}

} // namespace

void runCollections(Run& run)
{
    openDataFile(run);
    for (;;) {
        PassEnd end = readUntilCollectionEnds(run);
        if (end == PassEnd::EndOfData && run.driver.mode == CollectionMode::Fresh) {
            // No site mean since the start of this pass: there is no plot to
            // select from, so the run finishes as after F.
            run.notices.push_back("Nenhuma média de sítio (registro MED) foi encontrada em " +
                                  run.driver.dataFileName + "; nada a mostrar.");
            finishRun(run);
            return;
        }
        noticeLeftOutEntries(run);

        SelectionOutcome outcome = selectionLoop(
            {run.display, run.table, run.site, run.mean, run.driver.resultKey, *run.dataFile});
        run.table.count = 0;
        run.table.leftOut = 0;
        switch (outcome.kind) {
        case OutcomeKind::NextCollection:
            run.driver.mode = CollectionMode::Next;
            run.driver.resultKey = run.site.siteNumber;
            break;
        case OutcomeKind::Restart:
            run.driver.mode = CollectionMode::Fresh;
            run.driver.polarity = outcome.filter;
            closeDataFile(run);
            openDataFile(run);
            break;
        case OutcomeKind::Finish:
            finishRun(run);
            return;
        }
    }
}

} // namespace talvoren
