#include "app/first_pass.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "app/run_state.h"
#include "app/site_mean_entry.h"
#include "app/value_notices.h"
#include "datafile/data_file_shape.h"
#include "datafile/first_pass_records.h"
#include "finish/rewrite.h"
#include "platform/file_errors.h"
#include "platform/interruption.h"
#include "platform/run_stop.h"
#include "plot/pole_plot.h"
#include "plot/record_walk.h"
#include "text/number_text.h"
#include "results/results_store.h"
#include "ui/selection_loop.h"

namespace talvoren {

namespace {

enum class PassEnd { CollectionComplete, EndOfData };

void openDataFile(Run& run)
{
    run.dataFile = openDataFileScanner(run.driver.dataFileName, run.switches.plainRoutes);
    run.recordsThisPass = 0;
}

void closeDataFile(Run& run)
{
    if (run.dataFile) {
        closeScanner(*run.dataFile);
        run.dataFile.reset();
    }
}

// Told once, the first time it is read: the finish would stop at that line.
void noticeUnwritableSite(Run& run, const ItemValue& unwritable, long line)
{
    if (run.unwritableSiteNoticed)
        return;
    run.unwritableSiteNoticed = true;
    run.notices.push_back("Aviso: o registro SIT da linha " + std::to_string(line) + " de " +
                          run.driver.dataFileName + " tem o valor " + trimmedNumberText(unwritable.value, run.switches.plainRoutes) +
                          " (item " + std::to_string(unwritable.item) +
                          "), que não pode ser reescrito (décimos além de 16 bits); ao terminar (F) com resultados"
                          " salvos, a reescrita vai parar nessa linha e os resultados ficarão em " +
                          resultsStoreName + ".");
}

// The first pass's handlers of the record walk.
struct FirstPassRecords {
    static constexpr bool readsTags = false;
    Run& run;
    SitePoleMemo* memo;
    // A pass after a restart reads the records of the passes before it
    // again; what they hold has been counted once already.
    bool lookedAtBefore = false;

    void beforeRecord(FieldScanner&, long)
    {
        lookedAtBefore = run.recordsThisPass++ < run.findings.recordsLookedAt;
        if (!lookedAtBefore)
            run.findings.recordsLookedAt = run.recordsThisPass;
    }

    // The COL record after a collection shown ends it.
    WalkStep onCollection()
    {
        if (run.driver.mode == CollectionMode::Showing)
            return WalkStep::Stop;
        if (run.driver.mode == CollectionMode::Fresh)
            run.driver.resultKey = run.site.siteNumber;
        return WalkStep::Go;
    }

    void onSite(const SiteFindings& findings, long line)
    {
        if (findings.unwritableTenths)
            noticeUnwritableSite(run, *findings.unwritableTenths, line);
        if (!lookedAtBefore)
            tallySiteFindings(run.findings, findings, line);
    }

    // Once a collection: kept out of the walk, where it took the room of
    // the inlining of the site means' own steps.
    [[gnu::noinline]] void showCollection()
    {
        setUpPlotScreen(run.display, run.header.title1, run.header.title2);
        run.driver.mode = CollectionMode::Showing;
    }

    SiteMeanItems siteMeanItems(FieldScanner& data)
    {
        if (run.driver.mode != CollectionMode::Showing)
            showCollection();
        return readSiteMeanRecord(data, run.table);
    }

    // Drawn at once when it is kept.
    void onSiteMean(SiteMeanItems& items, EntryPole pole, long line)
    {
        if (!lookedAtBefore)
            tallySiteMeanFindings(run.findings, findingsOf(items), line);
        if (enterSiteMean(std::move(items), pole, run.site, run.trail, run.table, run.driver.polarity) ==
            EntryOutcome::Kept)
            plotEntry(run.display, run.trail, run.table, run.table.count, run.projectionMemo.get(),
                      run.labelNumberTexts.get());
    }
};

// Reads records until the selection loop is due: a COL record while a
// collection is showing, or the end of the data.
PassEnd readUntilCollectionEnds(Run& run)
{
    FirstPassRecords handlers{run, run.poleMemo.get()};
    return walkRecords(*run.dataFile, WalkedState{run.header, run.site, run.trail}, handlers) == WalkEnd::Stopped
               ? PassEnd::CollectionComplete
               : PassEnd::EndOfData;
}

void deleteTemporaryFile(const char* name)
{
    if (std::remove(name) != 0 && errno != ENOENT)
        stopOnFileError(errno, name);
}

// The keys named in a notice; a store left from another data file may hold
// thousands, of which the first few tell the story.
constexpr std::size_t keysNamed = 10;

std::string keyList(const std::vector<float>& keys, bool plainRoutes)
{
    std::string list;
    for (std::size_t k = 0; k < keys.size() && k < keysNamed; ++k) {
        if (!list.empty())
            list += ", ";
        list += trimmedNumberText(keys[k], plainRoutes);
    }
    if (keys.size() > keysNamed)
        list += " e outras " + std::to_string(keys.size() - keysNamed);
    return list;
}

// The results that found no SIT record of their number were written
// nowhere, and a later run on the right data file can still write them.
void noticeResultsNotInserted(Run& run, const StoreReader& results, bool dataFileChanged)
{
    const std::vector<float> keys = keysNotInserted(results);
    const auto count = static_cast<std::size_t>(std::count(results.inserted.begin(), results.inserted.end(), false));
    run.notices.push_back("Aviso: " + std::to_string(count) +
                          (count == 1 ? " resultado salvo não foi gravado" : " resultados salvos não foram gravados") +
                          " em " + run.driver.dataFileName + ", porque nenhum registro SIT tem o número " +
                          (keys.size() == 1 ? "da chave " : "das chaves ") + keyList(keys, run.switches.plainRoutes) + "; " +
                          (count == 1 ? "ele continua guardado" : "eles continuam guardados") + " em " +
                          resultsStoreName + "." +
                          (dataFileChanged ? "" : " Como nenhum resultado seria gravado, " + run.driver.dataFileName +
                                                      " e sua cópia de segurança ficaram como estavam."));
}

// A key that several SIT records have puts its result in after each of
// them; the user is shown where, to remove the copies that do not belong.
void noticeResultsInsertedMoreThanOnce(Run& run, const StoreReader& results)
{
    for (std::size_t k = 0; k < results.insertedLines.size(); ++k) {
        const std::vector<long>& lines = results.insertedLines[k];
        if (lines.size() < 2)
            continue;
        std::string where;
        for (std::size_t n = 0; n < lines.size(); ++n) {
            where += n == 0 ? "" : (n + 1 == lines.size() ? " e " : ", ");
            where += std::to_string(lines[n]);
        }
        run.notices.push_back("Aviso: o resultado salvo com a chave " +
                              trimmedNumberText(results.stored->results[k].key, run.switches.plainRoutes) + " foi gravado " +
                              std::to_string(lines.size()) + " vezes em " + run.driver.dataFileName + ", porque " +
                              std::to_string(lines.size()) + " registros SIT têm esse número: nas linhas " + where +
                              "; apague as cópias que não são da coleção em que ele foi salvo.");
    }
}

// Once the data file holds the new content, the store keeps only the
// results that found no SIT record of their number.
void keepResultsNotInserted(Run& run, const StoreReader& results)
{
    const std::string kept = bytesNotInserted(results);
    if (kept.empty()) {
        removeStore(run.store);
        return;
    }
    replaceStore(run.store, kept);
    noticeResultsNotInserted(run, results, true);
}

// A rewrite that stops leaves the data file as it was and the store whole;
// its message says so, so that nobody goes looking for lost results.
RewriteOutcome rewriteOrKeepResults(Run& run, StoreReader& results)
{
    try {
        showRewriteProgress(run.display);
        return rewriteDataFile(run.driver.dataFileName,
                               RewriteOptions{run.options.keepBackup, run.switches.plainRoutes}, results);
    } catch (RunStop& stop) {
        stop.advice = run.driver.dataFileName + " não foi alterado; os resultados salvos continuam em " +
                      resultsStoreName + " e serão gravados quando uma próxima execução terminar (F).";
        throw;
    }
}

// Writes the saved results into the data file when there are any, then
// removes the rewrite file and the results that were written. A failed
// rewrite stops the run before anything is deleted, so the saved results
// are never lost.
void finishRun(Run& run)
{
    closeDataFile(run);
    if (isEmpty(run.store)) {
        removeStore(run.store);
    } else {
        const StoredResults stored = readStore(run.store, run.switches.plainRoutes);
        StoreReader results = readerOf(stored);
        const RewriteOutcome outcome = rewriteOrKeepResults(run, results);
        if (outcome.replaced) {
            // The results written go from the store before anything else can
            // stop the run: a store that still held them would have a later
            // finish write them a second time.
            keepResultsNotInserted(run, results);
            noticeResultsInsertedMoreThanOnce(run, results);
            if (!outcome.backupTrouble.empty())
                run.notices.push_back(outcome.backupTrouble);
        } else {
            noticeResultsNotInserted(run, results, false);
        }
        deleteTemporaryFile(rewriteFileName);
    }
    releaseInterruptions(); // held from the rename of the rewrite on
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

// Said however the run ends, the finish or a stop.
struct UnsavedSavesNotice {
    Run& run;
    ~UnsavedSavesNotice()
    {
        if (run.unsavedSaves == 0)
            return;
        run.notices.push_back(
            "Aviso: G não salvou nada " +
            (run.unsavedSaves == 1 ? std::string("uma vez") : std::to_string(run.unsavedSaves) + " vezes") +
            ". G só salva a média que M mostrou enquanto as marcas na tela forem as dessa média: marque ao menos"
            " uma entrada e aperte M antes de G, e de novo depois de marcar ou desmarcar uma entrada ou de mudar"
            " de coleção (P, N, R, T).");
    }
};

} // namespace

// Said however the run ends, before the notice of unsaved saves.
struct ValueFindingsNotices {
    Run& run;
    ~ValueFindingsNotices()
    {
        for (std::string& notice : valueNotices(run.findings, run.driver.dataFileName, run.switches.plainRoutes))
            run.notices.push_back(std::move(notice));
    }
};

void runCollections(Run& run)
{
    UnsavedSavesNotice unsavedNotice{run};
    ValueFindingsNotices findingsNotices{run};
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

        SelectionOutcome outcome = selectionLoop({run.display, run.table, run.site, run.mean, run.driver.resultKey,
                                                  *run.dataFile, run.store, run.unsavedSaves});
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
