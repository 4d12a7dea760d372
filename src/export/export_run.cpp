#include "export/export_run.h"

#include <filesystem>
#include <iostream>

#include "app/options.h"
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

TableFormat tableFormatFor(const RunOptions& options)
{
    if (options.exportFormat == "magic")
        return TableFormat::Magic;
    if (options.exportFormat == "csv")
        return TableFormat::Csv;
    return endsWith(options.exportFile, ".txt") ? TableFormat::Magic : TableFormat::Csv;
}

void exportTable(const RunOptions& options)
{
    FieldScanner scanner = openScanner(options.commandTail);
    TableFormat format = tableFormatFor(options);
    if (options.exportFile == "-") {
        writeSitePoleTable(scanner, format, std::cout);
        std::cout.flush();
    } else {
        OutputFile out(options.exportFile);
        writeSitePoleTable(scanner, format, out.stream);
        out.commit();
    }
    closeScanner(scanner);
}

void exportPlots(const RunOptions& options)
{
    // The directory is made when missing; its parent must exist.
    std::error_code error;
    std::filesystem::create_directory(options.plotsDirectory, error);
    if (error)
        stopOnFileError(error.value(), options.plotsDirectory);
    FieldScanner scanner = openScanner(options.commandTail);
    writeCollectionPlots(scanner, options.plotsDirectory);
    closeScanner(scanner);
}

} // namespace

int runExports(const RunOptions& options)
{
    if (options.commandTail.empty()) {
        std::cerr << "talvoren: --export e --plots precisam do nome do arquivo de dados\n";
        return static_cast<int>(ExitStatus::Usage);
    }
    try {
        if (!options.exportFile.empty())
            exportTable(options);
        if (!options.plotsDirectory.empty())
            exportPlots(options);
    } catch (const RunStop& stop) {
        std::cerr << describeStop(stop) << "\n";
        return stop.exitStatus;
    }
    return static_cast<int>(ExitStatus::Success);
}

} // namespace talvoren
