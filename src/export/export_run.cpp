#include "export/export_run.h"

#include <filesystem>
#include <iostream>

#include "datafile/field_scanner.h"
#include "export/output_file.h"
#include "export/svg_plots.h"
#include "export/table_export.h"
#include "platform/file_errors.h"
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
    FieldScanner scanner = openScanner(request.dataFileName);
    scanner.plainRoutes = request.plainRoutes;
    TableFormat format = tableFormatFor(request);
    if (request.tableFile == "-") {
        writeSitePoleTable(scanner, format, std::cout);
        std::cout.flush();
    } else {
        OutputFile out(request.tableFile);
        writeSitePoleTable(scanner, format, out.stream);
        out.commit();
    }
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
    scanner.plainRoutes = request.plainRoutes;
    writeCollectionPlots(scanner, request.plotsDirectory);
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
