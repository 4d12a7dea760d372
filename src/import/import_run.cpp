/*
 * Turns a table of site means into a new data file and reports the outcome on standard error as an
 * exit status. The target name is tested first, then the table is read, reduced to collections and
 * checked for an empty or oversized result. Nothing is written until those checks pass. A RunStop
 * from a step ends in the one handler, which prints it and returns its status.
 */
#include "import/import_run.h"

#include <sys/stat.h>

#include <cerrno>
#include <iostream>

#include "import/import_summary.h"
#include "import/imported_data_file.h"
#include "import/table_text.h"
#include "platform/file_errors.h"
#include "platform/file_system.h"
#include "platform/run_stop.h"

namespace talvoren {

namespace {

// A name that stands for anything at all, a link to nothing included.
bool nameTaken(const std::string& fileName)
{
    struct stat status {};
    if (::lstat(fileName.c_str(), &status) == 0)
        return true;
    // Only ENOENT proves the name free; after another error, such as a directory that cannot be
    // searched, the answer is unknown and the run stops.
    if (errno != ENOENT)
        stopOnFileError(errno, fileName);
    return false;
}

// The text goes to the replacement piece by piece and takes its name only at the commit, so a stop
// midway leaves no partial file under newFile.
void writeNewFile(const ImportedTable& imported, const std::string& tableName, const std::string& newFile,
                  bool plainRoutes)
{
    FileReplacement replacement = beginReplacement(newFile);
    replacement.mustBeNew = true; // nor may anything take its name while the table is read and written
    writeImportedDataFile(imported, tableName, plainRoutes,
                          [&replacement](std::string_view piece) { writeReplacement(replacement, piece); });
    commitReplacement(replacement, false);
}

} // namespace

int runImport(const ImportRequest& request)
{
    try {
        if (nameTaken(request.newFile)) {
            std::cerr << "talvoren: " << request.newFile
                      << " já existe; a importação só grava um arquivo de dados novo e não o substitui\n";
            return static_cast<int>(ExitStatus::Usage);
        }
        const std::string tableName = baseNameOf(request.tableFile);
        // The table's name becomes a quoted title, and quotes have no escape in a data file, so a
        // bad name is refused before the table is read.
        if (tableName.find_first_of("\"\r\n") != std::string::npos)
            stopRun("O nome da tabela contém aspas (\") ou um final de linha, que o título de uma coleção não pode "
                    "guardar; renomeie-a e importe de novo",
                    request.tableFile);
        const TableText table = readTableText(request.tableFile);
        const ImportedTable imported = chooseSiteMeans(table, request.tilt, request.plainRoutes);
        const long collections = static_cast<long>(imported.collections.size());
        if (imported.collections.empty()) {
            // The counts are printed before the stop, so the user sees them along with the
            // refusal.
            std::cerr << importSummary(imported.counts, collections, request.tableFile, {});
            stopRun("A tabela não dá nenhuma média de sítio; nada foi gravado", request.tableFile);
        }
        if (imported.collections.size() > mostImportedCollections)
            stopRun("A tabela dá " + std::to_string(collections) + " coleções, mais que as " +
                        std::to_string(mostImportedCollections) + " que os números dos sítios comportam; nada foi gravado",
                    request.tableFile);
        writeNewFile(imported, tableName, request.newFile, request.plainRoutes);
        std::cerr << importSummary(imported.counts, collections, request.tableFile, request.newFile);
    } catch (const RunStop& stop) {
        std::cerr << describeStop(stop) << "\n";
        return stop.exitStatus;
    }
    return static_cast<int>(ExitStatus::Success);
}

} // namespace talvoren
