#include "export/export_run.h"

#include <filesystem>
#include <iostream>

#include "datafile/field_scanner.h"
#include "export/output_file.h"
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

TableFormat tableFormatFor(const ExportRequest& request)
{
    if (request.tableFormat == "magic")
        return TableFormat::Magic;
    if (request.tableFormat == "csv")
        return TableFormat::Csv;
    return endsWith(request.tableFile, ".txt") ? TableFormat::Magic : TableFormat::Csv;
}

void exportTable(const ExportRequest& request)
{
    // The output is made sure of before the data file is opened: with
    // standard output closed, the data file would take its place.
    OutputFile out(request.tableFile, request.guarded);
    FieldScanner scanner = openScanner(request.dataFileName);
    writeSitePoleTable(scanner, tableFormatFor(request), out.stream);
    out.commit();
    closeScanner(scanner);
}

void exportPlots(const ExportRequest& request)
{
    // The directory is made when missing; its parent must exist.
    std::error_code error;
    std::filesystem::create_directory(request.plotsDirectory, error);
    if (error)
        stopOnFileError(error.value(), request.plotsDirectory);
    FieldScanner scanner = openScanner(request.dataFileName);
    writeCollectionPlots(scanner, request.plotsDirectory, request.guarded);
    closeScanner(scanner);
}

} // namespace

int runExports(const ExportRequest& request)
{
    if (request.dataFileName.empty()) {
        std::cerr << "talvoren: --export e --plots precisam do nome do arquivo de dados\n";
        return static_cast<int>(ExitStatus::Usage);
    }
    try {
        if (request.tableFile == standardOutputName)
            refuseGuardedStandardOutput(request.guarded, standardOutputDescription);
        else if (!request.tableFile.empty())
            refuseGuardedOutput(request.guarded, request.tableFile);
        // Read once from its start: a pipe will do, a device or directory not.
        requireReadableRegularFile(request.dataFileName, PipesAllowed::Yes);
        if (!request.tableFile.empty())
            exportTable(request);
        if (!request.plotsDirectory.empty())
            exportPlots(request);
    } catch (const RunStop& stop) {
        std::cerr << describeStop(stop) << "\n";
        return stop.exitStatus;
    }
    return static_cast<int>(ExitStatus::Success);
}

} // namespace talvoren
