#include "export/export_run.h"

#include <cctype>
#include <filesystem>
#include <iostream>

#include "datafile/data_file_shape.h"
#include "export/mean_pole_table.h"
#include "export/output_file.h"
#include "export/site_pole_rows.h"
#include "export/svg_plots.h"
#include "export/table_export.h"
#include "platform/file_errors.h"
#include "platform/file_system.h"
#include "platform/run_stop.h"

namespace talvoren {

namespace {

bool endsWith(const std::string& text, const std::string& ending)
{
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// The file's ending decides; --format only where the name tells nothing
// (standard output, or another ending).
TableFormat tableFormatFor(const ExportRequest& request, const std::string& tableFile)
{
    if (endsWith(tableFile, ".txt"))
        return TableFormat::Magic;
    if (endsWith(tableFile, ".csv"))
        return TableFormat::Csv;
    return request.tableFormat == "magic" ? TableFormat::Magic : TableFormat::Csv;
}

// The site poles (writeSitePoleTable) or the saved mean poles
// (writeMeanPoleTable) as a table.
using TableWriter = void (*)(FieldScanner&, TableFormat, std::ostream&);

void exportTable(const ExportRequest& request, const std::string& tableFile, TableWriter writeTable)
{
    // The output is made sure of before the data file is opened: with
    // standard output closed, the data file would take its place.
    OutputFile out(tableFile, request.guarded);
    FieldScanner scanner = openDataFileScanner(request.dataFileName, request.plainRoutes);
    writeTable(scanner, tableFormatFor(request, tableFile), out.stream);
    out.commit();
    closeScanner(scanner);
}

// A guarded file in the figures' directory with a name of the figures' form
// ("01-serra.svg") could be written over by one of them.
bool aGuardedFileCouldBeAFigure(const ExportRequest& request)
{
    const FileIdentity directory = identityOf(request.plotsDirectory);
    for (const GuardedFile& file : request.guarded) {
        const std::string name = baseNameOf(file.name);
        const bool figureLike = name.size() > 6 && std::isdigit(static_cast<unsigned char>(name[0])) &&
                                std::isdigit(static_cast<unsigned char>(name[1])) && endsWith(name, ".svg");
        if (figureLike && sameFile(identityOf(directoryOf(file.name)), directory))
            return true;
    }
    return false;
}

// Every figure is made sure of before the first one is written. Only when a
// guarded file could be one are the names worked out beforehand, which
// takes a reading of the whole file.
void refuseGuardedFigures(const ExportRequest& request)
{
    if (!aGuardedFileCouldBeAFigure(request))
        return;
    FieldScanner scanner = openDataFileScanner(request.dataFileName, request.plainRoutes);
    int lastCollection = 0;
    readSitePoleRows(scanner, JoinInfo::Without, [&](const SitePoleRow& row) {
        if (row.collectionNumber == lastCollection)
            return;
        lastCollection = row.collectionNumber;
        refuseGuardedOutput(request.guarded, request.plotsDirectory + "/" +
                                                 collectionFileName(row.collectionNumber, row.collection));
    });
    closeScanner(scanner);
}

void exportPlots(const ExportRequest& request)
{
    // The directory is made when missing; its parent must exist.
    std::error_code error;
    std::filesystem::create_directory(request.plotsDirectory, error);
    if (error)
        stopOnFileError(error.value(), request.plotsDirectory);
    refuseGuardedFigures(request);
    FieldScanner scanner = openDataFileScanner(request.dataFileName, request.plainRoutes);
    writeCollectionPlots(scanner, request.plotsDirectory, request.guarded);
    closeScanner(scanner);
}

} // namespace

int runExports(const ExportRequest& request)
{
    if (request.dataFileName.empty()) {
        std::cerr << "talvoren: --export, --export-means e --plots precisam do nome do arquivo de dados\n";
        return static_cast<int>(ExitStatus::Usage);
    }
    try {
        for (const std::string* tableFile : {&request.tableFile, &request.meansFile}) {
            if (*tableFile == standardOutputName) {
                refuseGuardedStandardOutput(request.guarded, standardOutputDescription);
            } else if (!tableFile->empty()) {
                refuseGuardedOutput(request.guarded, *tableFile);
                refuseUnwritableOutput(*tableFile, OutputWriting::Beside);
            }
        }
        if (!request.plotsDirectory.empty())
            refuseUnwritableOutput(request.plotsDirectory, OutputWriting::Directory);
        // Read once from its start: standard input may be a pipe, a device
        // or directory will not do.
        requireReadableRegularFile(request.dataFileName, PipesAllowed::StandardInput);
        if (!request.tableFile.empty())
            exportTable(request, request.tableFile, writeSitePoleTable);
        if (!request.meansFile.empty())
            exportTable(request, request.meansFile, writeMeanPoleTable);
        if (!request.plotsDirectory.empty())
            exportPlots(request);
    } catch (const RunStop& stop) {
        std::cerr << describeStop(stop) << "\n";
        return stop.exitStatus;
    }
    return static_cast<int>(ExitStatus::Success);
}

} // namespace talvoren
